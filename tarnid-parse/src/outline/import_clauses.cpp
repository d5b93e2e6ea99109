/*
 * Collects the names an import statement brings in, with one set of rules per language family.
 * collect_imports maps the language to a family, then a Walk moves a tree-sitter cursor depth
 * first over the statement's named nodes and calls apply at each one. A rule that returns true
 * appends zero or more names to the caller's specifiers and keeps the walk out of that node's
 * children. False lets the walk continue below. Script import specifiers that match TYPE_PREFIX_RE
 * also go to type_only. Parents come from the walk itself, except the statement's own parent,
 * which comes from NodeLinks.
 */
#include "outline/import_clauses.h"

#include <cstring>
#include <initializer_list>
#include <optional>

#include "js/patterns.h"
#include "js/text.h"
#include "textutil/outline_helpers.h"
#include "ts_handles.h"

namespace tarnid {

namespace {

// Languages with walker rules; "javascript" and "typescript" share theirs.
enum class Family { none, go, php, rust, jvm, ruby, dart, swift, ocaml, python, csharp, elixir, solidity, script };

// Comparison is exact and case-sensitive, so "TypeScript" or an empty name gives none, and
// collect_imports then returns without walking; "kotlin" gives jvm.
Family family_of(std::string_view language) {
    if (language == "go") return Family::go;
    if (language == "php") return Family::php;
    if (language == "rust") return Family::rust;
    if (language == "java" || language == "scala" || language == "kotlin") return Family::jvm;
    if (language == "ruby") return Family::ruby;
    if (language == "dart") return Family::dart;
    if (language == "swift") return Family::swift;
    if (language == "ocaml") return Family::ocaml;
    if (language == "python") return Family::python;
    if (language == "csharp") return Family::csharp;
    if (language == "elixir") return Family::elixir;
    if (language == "solidity") return Family::solidity;
    if (language == "javascript" || language == "typescript") return Family::script;
    return Family::none;
}

// The part after the last `c`: all of the text without one, empty when the text ends with it.
std::string_view segment_after(std::string_view text, char c) {
    // The result views into text, so callers must copy it before text goes away; e.g. "a/b/c.go"
    // with '/' gives "c.go".
    const std::size_t at = text.rfind(c);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

// Removes one trailing copy only: "x.rb.rb" with ".rb" gives "x.rb", and text without the suffix
// comes back whole.
std::string_view without_suffix(std::string_view text, std::string_view suffix) {
    if (text.ends_with(suffix)) text.remove_suffix(suffix.size());
    return text;
}

bool is_any(std::string_view kind, std::initializer_list<std::string_view> kinds) {
    for (std::string_view k : kinds)
        if (kind == k) return true;
    return false;
}

// Holds references to the caller's index, links and output vectors for one collect_imports call,
// so it must not outlive them; names go straight into the caller's vectors after whatever they
// already hold.
struct Walk {
    const TextIndex& index;
    NodeLinks& links;
    Family family;
    std::vector<std::string>& specifiers;
    std::vector<std::string>& type_only;

    std::string_view text(TSNode node) const { return node_text(index, node); }
    // Unlike push_nonempty, take appends even an empty name.
    void take(std::string_view s) { specifiers.emplace_back(s); }
    void push_nonempty(std::string_view s) {
        if (!s.empty()) specifiers.emplace_back(s);
    }
    // The last path segment of a quoted text, with a file extension dropped.
    void take_path(TSNode node, char separator, std::string_view extension = {}) {
        // segment views into the local unquoted string, and push_nonempty copies it before that
        // string is destroyed; once unquoted, lib/foo.dart with '/' and ".dart" gives "foo".
        const std::string unquoted = strip_quotes(text(node));
        std::string_view segment = segment_after(unquoted, separator);
        if (!extension.empty()) segment = without_suffix(segment, extension);
        push_nonempty(segment);
    }

    // The walk knows each node's parent; only the statement's own is looked up.
    std::string_view parent_kind(TSNode node, std::optional<TSNode> known_parent) {
        // known_parent is empty only for the statement node itself, because walk starts with
        // nullopt; a null parent gives an empty kind, which equals none of the kinds the rules
        // test.
        const TSNode parent = known_parent ? *known_parent : links.parent(node);
        return ts_node_is_null(parent) ? std::string_view{} : std::string_view(ts_node_type(parent));
    }

    // Carries out the rule for the node, if any; false when the walk goes on into the children.
    bool apply(TSNode node, std::optional<TSNode> parent);
    bool apply_brace_list(TSNode node);
    void walk(TSTreeCursor* cursor, std::optional<TSNode> parent);
};

bool Walk::apply(TSNode node, std::optional<TSNode> parent) {
    const std::string_view kind = ts_node_type(node);
    // Every case returns, so the final return is reached only for a value outside the listed
    // enumerators.
    switch (family) {
        case Family::none:
            return false;
        case Family::go:
            // An alias other than "." is taken as written; with no name, or with the "." alias,
            // the last '/' segment of the path is taken instead. Returning true keeps the path
            // literal below from being taken a second time.
            if (kind == "import_spec") {
                const auto name = field_child(node, "name");
                if (name && text(*name) != ".") {
                    take(text(*name));
                } else if (const auto path = field_child(node, "path")) {
                    take_path(*path, '/');
                }
                return true;
            }
            // Reached only for literals outside an import_spec, because import_spec stops the
            // descent before its children.
            if (kind == "interpreted_string_literal") {
                take_path(node, '/');
                return true;
            }
            return false;
        case Family::php:
            if (kind == "namespace_use_clause") {
                // Only the last named child is read, and only when it is a name or qualified_name.
                // Its text after the last backslash is taken, so App\Models\User gives "User". A
                // clause of any other shape adds nothing but still stops the descent.
                const uint32_t count = ts_node_named_child_count(node);
                if (count > 0) {
                    const TSNode last = ts_node_named_child(node, count - 1);
                    if (is_any(ts_node_type(last), {"name", "qualified_name"}))
                        push_nonempty(segment_after(text(last), '\\'));
                }
                return true;
            }
            // Reached only for a qualified_name whose parent is the declaration itself; names
            // inside a clause were already handled, since the clause rule returns true.
            if (kind == "qualified_name" && parent_kind(node, parent) == "namespace_use_declaration") {
                push_nonempty(segment_after(text(node), '\\'));
                return true;
            }
            return false;
        case Family::rust:
            if (kind == "identifier") {
                // An identifier under any other parent returns false and is simply walked past.
                if (!is_any(parent_kind(node, parent), {"scoped_use_list", "use_declaration", "use_list"}))
                    return false;
                take(text(node));
                return true;
            }
            if (kind == "use_as_clause") {
                // Takes the path's name field or, when the path has none, the whole path text.
                // Without a path field, the walk goes into the clause's children instead.
                const auto path = field_child(node, "path");
                if (!path) return false;
                const auto name = field_child(*path, "name");
                take(text(name ? *name : *path));
                return true;
            }
            if (kind == "scoped_identifier") {
                // Below anything whose parent kind contains "use_list", the children are walked.
                // Elsewhere only the name field is taken and the path below is skipped, so
                // std::io::Read gives "Read".
                if (parent_kind(node, parent).find("use_list") != std::string_view::npos) return false;
                if (const auto name = field_child(node, "name")) take(text(*name));
                return true;
            }
            return false;
        case Family::jvm:
            if (is_any(kind, {"identifier", "type_identifier", "simple_identifier"})) {
                const TSNode next = links.next_sibling(node);
                // The identifier counts only when it is the last node, either with a null next
                // sibling or directly before ";"; any other identifier is walked past.
                if (!ts_node_is_null(next) && std::strcmp(ts_node_type(next), ";") != 0) return false;
                take(text(node));
                return true;
            }
            if (kind == "scoped_identifier" || kind == "scoped_type_identifier") {
                // Returning true skips the nested path, so a dotted name adds only its final name,
                // e.g. java.util.List gives "List".
                if (const auto name = field_child(node, "name")) take(text(*name));
                return true;
            }
            return false;
        case Family::ruby:
            // string returns true, so its string_content is not taken again; string_content is
            // reached on its own only under some other parent. Once unquoted, lib/foo.rb gives
            // "foo".
            if (kind == "string" || kind == "string_content") {
                take_path(node, '/', ".rb");
                return true;
            }
            if (kind == "constant") {
                // Every constant the walk reaches in the statement is taken whole.
                take(text(node));
                return true;
            }
            return false;
        case Family::dart:
            if (kind == "uri" || kind == "string_literal") {
                take_path(node, '/', ".dart");
                return true;
            }
            // Identifiers count only directly inside a combinator, show_combinator or
            // hide_combinator node.
            if (kind == "identifier" &&
                is_any(parent_kind(node, parent), {"combinator", "show_combinator", "hide_combinator"})) {
                take(text(node));
                return true;
            }
            return false;
        case Family::swift:
            // Every identifier the walk reaches is taken; all other nodes are descended into.
            if (kind == "identifier") {
                take(text(node));
                return true;
            }
            return false;
        case Family::ocaml:
            // module_path returns true, so its inner module_name nodes are not taken separately;
            // "Foo.Bar" gives "Bar".
            if (kind == "module_name" || kind == "module_path") {
                push_nonempty(segment_after(text(node), '.'));
                return true;
            }
            return false;
        case Family::python:
            if (kind == "dotted_name") {
                // Only a dotted_name directly under an import statement counts, so "os.path" gives
                // "path"; one inside an aliased_import is handled by the rule below.
                if (!is_any(parent_kind(node, parent), {"import_statement", "import_from_statement"})) return false;
                push_nonempty(segment_after(text(node), '.'));
                return true;
            }
            if (kind == "aliased_import") {
                // Reads the name field's last segment; an aliased_import without that field adds
                // nothing.
                if (const auto name = field_child(node, "name")) push_nonempty(segment_after(text(*name), '.'));
                return true;
            }
            return false;
        case Family::csharp:
            // A qualified_name returns true, which keeps its inner identifier_name pieces from
            // being taken too; "System.Collections.Generic" gives "Generic".
            if (kind == "qualified_name" || kind == "identifier_name") {
                push_nonempty(segment_after(text(node), '.'));
                return true;
            }
            return false;
        case Family::elixir:
            if (kind == "alias") {
                push_nonempty(segment_after(text(node), '.'));
                return true;
            }
            return false;
        case Family::solidity:
            // A declaration with no '{' adds nothing, and no other Solidity rule can fire below
            // it. If the brace pattern fails, the walk descends but finds nothing either.
            if (kind == "import_declaration" && text(node).find('{') != std::string_view::npos)
                return apply_brace_list(node);
            return false;
        case Family::script:
            if (kind == "identifier") {
                // The identifier that sits directly in an import_clause, outside any specifier or
                // namespace node.
                if (parent_kind(node, parent) != "import_clause") return false;
                take(text(node));
                return true;
            }
            if (kind == "import_specifier") {
                if (const auto name = field_child(node, "name")) {
                    const std::string_view name_text = text(*name);
                    take(name_text);
                    // A specifier's name joins type_only when the specifier's whole text matches
                    // TYPE_PREFIX_RE; the same name is also in specifiers.
                    if (TYPE_PREFIX_RE().is_match(text(node))) type_only.emplace_back(name_text);
                }
                return true;
            }
            if (kind == "namespace_import") {
                // Only the first identifier child is taken.
                if (const auto id = first_named_child_of_kind(node, {"identifier"})) take(text(*id));
                return true;
            }
            return false;
    }
    return false;
}

// "{ A, B as C }": each name, or its alias when it has one.
bool Walk::apply_brace_list(TSNode node) {
    const std::string_view node_text_view = text(node);
    // When capture 1 did not take part, group is empty: one empty piece is produced, nothing is
    // appended, and the rule still returns true.
    const auto caps = BRACE_LIST_RE().captures(node_text_view);
    if (!caps) return false;
    const std::string_view group = (*caps)[1] ? (*caps)[1]->in(node_text_view) : std::string_view{};
    std::size_t begin = 0;
    while (true) {
        // Each pass takes the text up to the next comma, with npos as a length meaning "to the
        // end"; a trailing comma yields a final empty piece, which is dropped.
        const std::size_t comma = group.find(',', begin);
        const std::string_view piece =
            js_trim(group.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin));
        const std::vector<std::string_view> parts = AS_ALIAS_RE().split(piece);
        std::string_view choice;
        // The second part wins only when it is non-empty, so a piece that splits into a name and
        // an empty alias falls back to the name; an empty parts vector leaves choice empty, and
        // nothing is added.
        if (parts.size() >= 2 && !parts[1].empty()) {
            choice = parts[1];
        } else if (!parts.empty()) {
            choice = parts[0];
        }
        push_nonempty(js_trim(choice));
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
    return true;
}

// Depth first over the named children; the cursor is back on the node when this returns.
void Walk::walk(TSTreeCursor* cursor, std::optional<TSNode> parent) {
    // apply runs before any descent, so a rule that matches the statement node itself, such as
    // Go's import_spec or Solidity's import_declaration, handles the whole statement.
    const TSNode node = ts_tree_cursor_current_node(cursor);
    if (apply(node, parent)) return;
    // A leaf returns with the cursor unmoved.
    if (!ts_tree_cursor_goto_first_child(cursor)) return;
    do {
        // Anonymous children are stepped over, not visited. Each recursive call leaves the cursor
        // back on its child, so goto_next_sibling continues from the right place. The current node
        // is passed as the child's parent, so NodeLinks is needed only at the root.
        if (ts_node_is_named(ts_tree_cursor_current_node(cursor))) walk(cursor, node);
    } while (ts_tree_cursor_goto_next_sibling(cursor));
    ts_tree_cursor_goto_parent(cursor);
}

}  // namespace

void collect_imports(const TextIndex& index, NodeLinks& links, TSNode statement, std::string_view language,
                     std::vector<std::string>& specifiers, std::vector<std::string>& type_only) {
    const Family family = family_of(language);
    // Without rules every node descends and nothing is ever appended.
    if (family == Family::none || ts_node_is_null(statement)) return;
    // The walk appends to the vectors as given, after any names already in them.
    Walk walk{index, links, family, specifiers, type_only};
    // The cursor starts at the statement, so only the statement's subtree is walked; the recursion
    // is as deep as that subtree.
    CursorHandle cursor(statement);
    walk.walk(cursor.get(), std::nullopt);
}

}  // namespace tarnid
