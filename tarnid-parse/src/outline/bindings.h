#pragma once
// What local names and `this`/`self` fields hold in one file (an instance of a named type, a
// factory's result, an own method's result, an object spread from other names), learned from the
// binding query and used to describe the receivers of member calls.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tree_sitter/api.h>

#include "analysis/node_links.h"
#include "textutil/text_index.h"
#include "tables.h"

namespace tarnid {

// A key bound in conflicting ways holds nullopt, for good.
using BindingMap = std::unordered_map<std::string, std::optional<std::string>, StringHash, std::equal_to<>>;

struct BindingTable {
    BindingMap bindings;        // "<scope key>:<name>" -> ":Type", "=factory" or "=.method"
    BindingMap field_bindings;  // bare field name -> the same forms
    // "<scope key>:<name>" -> distinct names spread into the bound object, in first-seen order
    std::unordered_map<std::string, std::vector<std::string>, StringHash, std::equal_to<>> spread_sources;
};

// The nearest proper ancestor that opens a function scope, for the nodes of one tree.
class ScopeFinder {
public:
    explicit ScopeFinder(NodeLinks& links) noexcept : links_(links) {}
    std::optional<TSNode> enclosing_scope(TSNode node);

private:
    NodeLinks& links_;
};

// A first value sticks; a later different value makes the key conflicting for good.
void insert_binding(BindingMap& map, std::string_view key, std::string_view value);

// Reads the binding query's matches in match order, then copies aliased bindings onto their
// fields.
class BindingCollector {
public:
    // `query` holds the binding patterns (and may hold others: only their matches are added).
    BindingCollector(const TSQuery* query, NodeLinks& links);
    void add(const TSQueryMatch& match, const TextIndex& index);
    BindingTable finish();

    struct PendingAlias {
        std::string field;
        std::string key;
    };

private:
    std::vector<unsigned char> roles_;  // the role of each capture id
    ScopeFinder scopes_;
    BindingTable table_;
    std::vector<PendingAlias> pending_;
};

// Describes the receivers of one file's member calls through its binding table. The outward walk
// from a receiver's scope stops at the first scope that binds its name: a name no scope binds
// needs no walk, and what the walk from a scope found is kept for later receivers, whose walks
// (from scopes nested in it) stop there.
class ReceiverResolver {
public:
    ReceiverResolver(const BindingTable& table, NodeLinks& links);
    std::string describe(TSNode receiver, const TextIndex& index);

private:
    std::string walk_out(std::optional<TSNode> scope, const std::string& described);

    const BindingTable& table_;
    ScopeFinder scopes_;
    std::unordered_set<std::string_view> bound_names_;  // the names in the table's keys
    std::unordered_map<std::string, std::string> walks_;  // a walk's first key: what it found
};

}  // namespace tarnid
