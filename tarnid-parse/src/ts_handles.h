#pragma once
// Owning handles for tree-sitter objects, so no path can leak or double-free them.
#include <memory>

#include <tree_sitter/api.h>

namespace tarnid {

struct ParserDeleter {
    void operator()(TSParser* p) const noexcept { ts_parser_delete(p); }
};
struct TreeDeleter {
    void operator()(TSTree* t) const noexcept { ts_tree_delete(t); }
};
struct QueryDeleter {
    void operator()(TSQuery* q) const noexcept { ts_query_delete(q); }
};
struct QueryCursorDeleter {
    void operator()(TSQueryCursor* c) const noexcept { ts_query_cursor_delete(c); }
};
struct LanguageDeleter {
    void operator()(const TSLanguage* l) const noexcept { ts_language_delete(l); }
};

using ParserHandle = std::unique_ptr<TSParser, ParserDeleter>;
using TreeHandle = std::unique_ptr<TSTree, TreeDeleter>;
using QueryHandle = std::unique_ptr<TSQuery, QueryDeleter>;
using QueryCursorHandle = std::unique_ptr<TSQueryCursor, QueryCursorDeleter>;
using LanguageHandle = std::unique_ptr<const TSLanguage, LanguageDeleter>;

// A tree cursor (a value type in the runtime's interface) deleted with its scope.
class CursorHandle {
public:
    explicit CursorHandle(TSNode node) : cursor_(ts_tree_cursor_new(node)) {}
    ~CursorHandle() { ts_tree_cursor_delete(&cursor_); }
    CursorHandle(const CursorHandle&) = delete;
    CursorHandle& operator=(const CursorHandle&) = delete;
    TSTreeCursor* get() noexcept { return &cursor_; }

private:
    TSTreeCursor cursor_;
};

}  // namespace tarnid
