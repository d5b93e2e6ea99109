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

}  // namespace tarnid
