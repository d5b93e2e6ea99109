/*
 * Collects from tree-sitter query matches what names and this/self fields are bound to (a type, a
 * factory, a method result, or spread sources), keyed by enclosing function scope, and later
 * resolves call receivers against that table. BindingCollector runs each match through
 * read_binding_match and holds alias matches aside until finish() can look up their targets.
 * ReceiverResolver then walks outward from a receiver's scope to file level and caches each walk.
 * ScopeFinder supplies the scopes on both sides, so collecting and resolving build the same keys.
 */
#include "outline/bindings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "js/patterns.h"
#include "js/text.h"
#include "ts_handles.h"

namespace tarnid {
namespace {

// Node kinds that open a scope for bindings.
constexpr std::array<std::string_view, 7> kScopeKinds = {
    "function",
    "arrow_function",
    "method_definition",
    "function_expression",
    "function_definition",
    "function_declaration",
    "generator_function_declaration",
};

// Receiver kinds that are literal values of the script and Python grammars.
constexpr std::array<std::string_view, 15> kLiteralKinds = {
    "set", "list", "array", "regex", "float", "tuple", "string", "number", "object", "integer",
    "dictionary", "template_string", "list_comprehension", "concatenated_string",
    "dictionary_comprehension",
};

template <std::size_t N>
bool kind_in(std::string_view kind, const std::array<std::string_view, N>& kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::optional<TSNode> optional_node(TSNode node) {
    if (ts_node_is_null(node)) return std::nullopt;
    return node;
}

// Decimal code-unit offset of the scope, "-1" for file level.
void append_scope_key(std::string& out, std::optional<TSNode> scope) {
    if (scope) {
        // Halving the start byte gives that offset at two bytes per code unit: a scope starting at
        // byte 40 gives "20".
        out += std::to_string(ts_node_start_byte(*scope) / 2);
    } else {
        out += "-1";
    }
}

// Keys read "SCOPE:NAME", such as "-1:app" at file level or "20:app" inside the scope at unit 20;
// walk_out rebuilds keys in this same form.
std::string binding_key(ScopeFinder& scopes, TSNode node, std::string_view name) {
    std::string key;
    append_scope_key(key, scopes.enclosing_scope(node));
    key += ':';
    key += name;
    return key;
}

// kNone equals kRoleCount, one past the last role, and marks captures that no role claims; it is
// checked before any indexing of `first`.
enum BindingRole : std::size_t {
    kBind, kField, kType, kTypeText, kFactory, kMethod, kSpread, kSelfObj, kAlias,
    kRoleCount,
    kNone = kRoleCount,
};

BindingRole role_of(std::string_view capture) {
    static constexpr std::array<std::pair<std::string_view, BindingRole>, kRoleCount> kNames = {{
        {"bind", kBind}, {"field", kField}, {"type", kType}, {"typetext", kTypeText}, {"factory", kFactory},
        {"method", kMethod}, {"spread", kSpread}, {"selfobj", kSelfObj}, {"alias", kAlias},
    }};
    for (const auto& [name, role] : kNames) {
        if (name == capture) return role;
    }
    return kNone;
}

// The base name of a Python annotation: through one quote and one typing wrapper.
std::optional<std::string_view> annotation_base(std::string_view annotation) {
    const std::string_view trimmed = js_trim(annotation);
    const auto groups = PY_ANNOTATION_BASE_RE().captures(trimmed);
    if (!groups || groups->size() < 2 || !(*groups)[1]) return std::nullopt;
    return (*groups)[1]->in(trimmed);
}

void read_binding_match(const TSQueryMatch& match, const std::vector<unsigned char>& roles, const TextIndex& index,
                        ScopeFinder& scopes, BindingTable& table,
                        std::vector<BindingCollector::PendingAlias>& pending) {
    // Only the first capture of each role counts; later captures with the same role in one match
    // are skipped.
    std::array<std::optional<TSNode>, kRoleCount> first{};
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        const TSQueryCapture& capture = match.captures[i];
        const auto role = static_cast<BindingRole>(roles[capture.index]);
        if (role != kNone && !first[role]) first[role] = capture.node;
    }
    auto text_of = [&](BindingRole role) -> std::string_view {
        return first[role] ? node_text(index, *first[role]) : std::string_view{};
    };

    // A selfobj capture limits the match to fields of this or self; any other object drops the
    // whole match.
    if (first[kSelfObj]) {
        const std::string_view obj = text_of(kSelfObj);
        if (obj != "this" && obj != "self") return;
    }

    const std::string_view field = text_of(kField);
    // An alias binds a field to another name's binding, which a later match may still record, so
    // it waits for finish().
    if (first[kAlias] && !field.empty()) {
        pending.push_back({std::string(field), binding_key(scopes, *first[kAlias], text_of(kAlias))});
        return;
    }

    std::optional<std::string> key;
    if (first[kBind]) key = binding_key(scopes, *first[kBind], text_of(kBind));

    const std::string_view spread = text_of(kSpread);
    // A spread records its source names per key in first-seen order without repeats, and binds no
    // value.
    if (key && !spread.empty()) {
        auto& names = table.spread_sources[*key];
        if (std::find(names.begin(), names.end(), spread) == names.end()) names.emplace_back(spread);
        return;
    }

    std::string_view type_name;
    if (first[kType]) {
        type_name = text_of(kType);
    } else if (first[kTypeText]) {
        type_name = annotation_base(text_of(kTypeText)).value_or(std::string_view{});
    }
    std::string value;
    // The value is tagged by its source, type first: ":Widget" from a type, else "=make" from a
    // factory, else "=.build" from a method; with none of them nothing is bound.
    if (!type_name.empty()) {
        value.append(":").append(type_name);
    } else if (const std::string_view factory = text_of(kFactory); !factory.empty()) {
        value.append("=").append(factory);
    } else if (const std::string_view method = text_of(kMethod); !method.empty()) {
        value.append("=.").append(method);
    } else {
        return;
    }

    // The same value goes under the scoped name and under the bare field name, so this.field
    // lookups need no scope.
    if (key) insert_binding(table.bindings, *key, value);
    if (!field.empty()) insert_binding(table.field_bindings, field, value);
}

}  // namespace

std::optional<TSNode> ScopeFinder::enclosing_scope(TSNode node) {
    // Starts at the parent, so a function node is never its own scope; nullopt means file level.
    for (TSNode at = links_.parent(node); !ts_node_is_null(at); at = links_.parent(at)) {
        if (kind_in(ts_node_type(at), kScopeKinds)) return at;
    }
    return std::nullopt;
}

// The first value is kept; a different later value clears it to nullopt, and a cleared entry stays
// cleared, so conflicting bindings resolve to neither. Repeating the same value changes nothing.
void insert_binding(BindingMap& map, std::string_view key, std::string_view value) {
    const auto it = map.find(key);
    if (it == map.end()) {
        map.emplace(std::string(key), std::string(value));
    } else if (it->second && *it->second != value) {
        it->second.reset();
    }
}

BindingCollector::BindingCollector(const TSQuery* query, NodeLinks& links)
    : roles_(ts_query_capture_count(query)), scopes_(links) {
    // Maps each capture id to its role once, so matches look roles up by capture index instead of
    // comparing names.
    for (std::uint32_t id = 0; id < roles_.size(); ++id) {
        std::uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, id, &length);
        roles_[id] = static_cast<unsigned char>(role_of(std::string_view(name, length)));
    }
}

void BindingCollector::add(const TSQueryMatch& match, const TextIndex& index) {
    read_binding_match(match, roles_, index, scopes_, table_, pending_);
}

// Resolves the deferred aliases, then moves the table out, so it runs once after the last add().
BindingTable BindingCollector::finish() {
    // Only the exact key counts: a field aliases a name bound in the assignment's own scope.
    for (const PendingAlias& alias : pending_) {
        const auto it = table_.bindings.find(alias.key);
        if (it != table_.bindings.end() && it->second && !it->second->empty()) {
            insert_binding(table_.field_bindings, alias.field, *it->second);
        }
    }
    pending_.clear();
    return std::move(table_);
}

ReceiverResolver::ReceiverResolver(const BindingTable& table, NodeLinks& links) : table_(table), scopes_(links) {
    // A key is the scope's key, a colon and the name; the scope's key holds no colon.
    for (const auto& [key, value] : table.bindings) bound_names_.insert(std::string_view(key).substr(key.find(':') + 1));
    for (const auto& [key, value] : table.spread_sources)
        bound_names_.insert(std::string_view(key).substr(key.find(':') + 1));
}

std::string ReceiverResolver::describe(TSNode receiver, const TextIndex& index) {
    const std::string_view kind = ts_node_type(receiver);
    const std::string_view text = node_text(index, receiver);

    std::string described;
    // Literal receivers resolve at once to "#literal", and shapes not handled here to "?"; neither
    // is looked up.
    if (kind_in(kind, kLiteralKinds)) {
        return "#literal";
    } else if (kind == "this" || text == "this" || text == "self") {
        described = "this";
    } else if (kind == "attribute" || kind == "member_expression") {
        const auto object = optional_node(ts_node_child_by_field_name(receiver, "object", 6));
        auto property = optional_node(ts_node_child_by_field_name(receiver, "property", 8));
        if (!property) property = optional_node(ts_node_child_by_field_name(receiver, "attribute", 9));
        std::string_view object_text;
        if (object) object_text = node_text(index, *object);
        if (object && property &&
            (std::strcmp(ts_node_type(*object), "this") == 0 || object_text == "this" || object_text == "self")) {
            described.append("this.").append(node_text(index, *property));
        } else if (DOTTED_NAME_RE().is_match(text)) {
            described = text;
        } else {
            return "?";
        }
    } else if (kind == "identifier") {
        described = text;
    } else {
        return "?";
    }

    // Fields resolve through field_bindings alone, with no scope walk; an absent or conflicted
    // field returns "this.name" itself.
    if (described.starts_with("this.")) {
        const auto it = table_.field_bindings.find(std::string_view(described).substr(5));
        if (it != table_.field_bindings.end() && it->second) return *it->second;
        return described;
    }
    if (!bound_names_.contains(described)) return described;
    return walk_out(scopes_.enclosing_scope(receiver), described);
}

// Tries keys from the innermost scope outward, e.g. "20:app", then "5:app", then "-1:app"; the
// first hit in the cache, bindings or spread_sources decides.
std::string ReceiverResolver::walk_out(std::optional<TSNode> scope, const std::string& described) {
    std::string first_key;
    std::string key;
    std::string found;
    for (;; scope = scopes_.enclosing_scope(*scope)) {
        key.clear();
        append_scope_key(key, scope);
        key += ':';
        key += described;
        if (first_key.empty()) first_key = key;
        if (const auto it = walks_.find(key); it != walks_.end()) {
            found = it->second;
            break;
        }
        if (const auto it = table_.bindings.find(key); it != table_.bindings.end()) {
            found = it->second ? *it->second : described;
            break;
        }
        if (const auto it = table_.spread_sources.find(key); it != table_.spread_sources.end()) {
            found = "{";
            for (std::size_t i = 0; i < it->second.size(); ++i) {
                if (i) found += ',';
                found += it->second[i];
            }
            found += '}';
            break;
        }
        // Checked after the file-level lookups, so the loop never dereferences an empty scope;
        // with no entry the name resolves to itself.
        if (!scope) {
            found = described;
            break;
        }
    }
    // Only the walk's starting key is cached, so a later receiver with the same scope and name
    // stops at its first step; the outer keys tried are not cached.
    walks_.emplace(std::move(first_key), found);
    return found;
}

}  // namespace tarnid
