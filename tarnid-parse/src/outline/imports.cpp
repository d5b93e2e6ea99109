/*
 * Turns captured import statements, dynamic import calls and Lua require lines into Import records
 * appended to parts.imports. add_import_statement picks a source: the CSS pattern's target, the
 * unquoted source capture, or a per-language fallback. It then collects names with collect_imports
 * and decides, by language, which names are type-only. add_dynamic_imports reads held matches for
 * their "source" and "dynamic_import" captures and adds the names the result is destructured into.
 * add_lua_requires scans the whole text line by line, apart from the tree. Each function appends
 * in its own order, and none removes duplicates.
 */
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/patterns.h"
#include "outline/import_clauses.h"
#include "textutil/outline_helpers.h"
#include "outline/outline_stages.h"

namespace tarnid {

namespace {

// Capture 1 of the leftmost match, when the pattern matches and the group took part.
std::optional<std::string_view> first_group(const JsRegex& re, std::string_view text) {
    const auto caps = re.captures(text);
    // Needs at least two slots with group 1 engaged; a group that did not take part gives nullopt,
    // so callers fall back to the whole text.
    if (!caps || caps->size() < 2 || !(*caps)[1]) return std::nullopt;
    return (*caps)[1]->in(text);
}

// The source of a statement whose query pattern captures no source node.
std::string source_by_language(const TextIndex& index, TSNode statement, std::string_view text,
                               std::string_view language) {
    if (language == "php") return std::string(first_group(PHP_USE_RE(), text).value_or(text));
    if (language == "ruby") return std::string(first_group(RUBY_REQUIRE_RE(), text).value_or(text));
    // Uses the first identifier-like named child, with a literal trailing ".*" removed, so "a.b.*"
    // gives "a.b"; a statement with no such child gives its whole text.
    if (language == "scala" || language == "kotlin" || language == "csharp") {
        const auto name = first_named_child_of_kind(statement, {"identifier", "qualified_name", "scoped_identifier"});
        if (!name) return std::string(text);
        std::string_view s = node_text(index, *name);
        if (s.ends_with(".*")) s.remove_suffix(2);
        return std::string(s);
    }
    if (language == "python") {
        // The module_name field comes first. Otherwise the first dotted_name, relative_import or
        // aliased_import is used; for an aliased import, only its name field's text is taken.
        if (const auto module = field_child(statement, "module_name")) return node_text_owned(index, *module);
        const auto first = first_named_child_of_kind(statement, {"dotted_name", "relative_import", "aliased_import"});
        if (!first) return std::string(text);
        if (std::strcmp(ts_node_type(*first), "aliased_import") != 0) return node_text_owned(index, *first);
        const auto name = field_child(*first, "name");
        return name ? node_text_owned(index, *name) : std::string(text);
    }
    // Every other language uses the full statement text.
    return std::string(text);
}

// An ancestor `if` whose condition mentions TYPE_CHECKING (a plain substring test, so a negated
// or module-qualified flag counts too).
bool under_type_checking_guard(const TextIndex& index, NodeLinks& links, TSNode node) {
    // Climbs to the root and checks the condition of each if_statement on the way; the first
    // condition that mentions the flag returns true. An if with no condition field is skipped.
    for (TSNode up = links.parent(node); !ts_node_is_null(up); up = links.parent(up)) {
        if (std::strcmp(ts_node_type(up), "if_statement") != 0) continue;
        const auto condition = field_child(up, "condition");
        if (condition && node_text(index, *condition).find("TYPE_CHECKING") != std::string_view::npos) return true;
    }
    return false;
}

std::string without_quotes_and_backticks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Removes every quote and backtick wherever it appears, not only at the ends, so a'b becomes
    // "ab".
    for (char c : text)
        if (c != '"' && c != '\'' && c != '`') out.push_back(c);
    return out;
}

// Names a dynamic import's result is destructured into: `const { a, b: c } = await import(...)`.
std::vector<std::string> destructured_names(const TextIndex& index, NodeLinks& links, TSNode call) {
    std::vector<std::string> names;
    TSNode up = links.parent(call);
    // Climbs to the nearest declarator or assignment, however far up; reaching the root means no
    // names.
    while (!ts_node_is_null(up)) {
        const char* kind = ts_node_type(up);
        if (std::strcmp(kind, "variable_declarator") == 0 || std::strcmp(kind, "assignment_expression") == 0) break;
        up = links.parent(up);
    }
    if (ts_node_is_null(up)) return names;
    // The target is the name field, or else the left field; only an object_pattern yields names.
    auto target = field_child(up, "name");
    if (!target) target = field_child(up, "left");
    if (!target || std::strcmp(ts_node_type(*target), "object_pattern") != 0) return names;
    const std::uint32_t count = ts_node_named_child_count(*target);
    for (std::uint32_t i = 0; i < count; ++i) {
        const TSNode child = ts_node_named_child(*target, i);
        const char* kind = ts_node_type(child);
        // Shorthand entries give their own text and pair entries give their key, so { a, b: c }
        // gives "a" and "b"; other entries, such as nested or rest patterns, are skipped.
        if (std::strcmp(kind, "shorthand_property_identifier_pattern") == 0) {
            names.push_back(node_text_owned(index, child));
        } else if (std::strcmp(kind, "pair_pattern") == 0) {
            if (const auto key = field_child(child, "key")) names.push_back(node_text_owned(index, *key));
        }
    }
    return names;
}

}  // namespace

void add_import_statement(const OutlineInput& in, const SymbolMatch& match, OutlineParts& parts) {
    // A match without a kind capture adds no import.
    if (!match.kind_node) return;
    const TSNode statement = *match.kind_node;
    const std::string_view text = node_text(in.index, statement);
    const std::string_view language = in.language;

    // Every Ruby method call is captured; only require and require_relative are imports.
    if (language == "ruby" && !text.starts_with("require")) return;

    std::string source;
    // A CSS rule's target replaces any other source; a rule the pattern misses is no import.
    if (language == "css") {
        const auto target = first_group(CSS_IMPORT_RE(), text);
        if (!target || target->empty()) return;
        source = std::string(*target);
    } else if (match.source) {
        // The source capture's text, unquoted, takes priority over the per-language fallback.
        source = strip_quotes(node_text(in.index, *match.source));
    } else {
        source = source_by_language(in.index, statement, text, language);
    }

    std::vector<std::string> specifiers;
    std::vector<std::string> type_only;
    // Names are gathered before the type-only decision, which in some languages replaces the
    // flagged list with all the specifiers.
    collect_imports(in.index, in.links, statement, language, specifiers, type_only);

    std::optional<std::vector<std::string>> type_only_specifiers;
    if (language == "typescript" || language == "javascript") {
        // A type-only statement marks every specifier; this is a copy, because specifiers is moved
        // into the record below. When no names were flagged, the field stays nullopt rather than
        // becoming an empty list.
        if (TYPE_ONLY_STATEMENT_RE().is_match(text)) {
            type_only_specifiers = specifiers;
        } else if (!type_only.empty()) {
            type_only_specifiers = std::move(type_only);
        }
    } else if (language == "python") {
        // For Python, the names flagged by collect_imports are ignored; the typing pattern or an
        // enclosing TYPE_CHECKING if marks all specifiers.
        if (TYPING_IMPORT_RE().is_match(text) || under_type_checking_guard(in.index, in.links, statement))
            type_only_specifiers = specifiers;
    } else if (!type_only.empty()) {
        type_only_specifiers = std::move(type_only);
    }

    parts.imports.push_back(Import{std::move(source), std::move(specifiers), std::move(type_only_specifiers)});
}

void add_dynamic_imports(const OutlineInput& in, const HeldMatches& matches, OutlineParts& parts) {
    // Capture names are looked up in the outline query, so the held matches must come from that
    // query.
    const TSQuery* query = in.entry.outlineQuery.query.get();
    for (const HeldMatches::Match& match : matches.matches) {
        const TSQueryCapture* captures = matches.captures.data() + match.first;
        std::optional<TSNode> source_node;
        std::optional<TSNode> call_node;
        // Only the first capture of each role counts; later ones are ignored.
        for (std::uint16_t i = 0; i < match.count; ++i) {
            std::uint32_t length = 0;
            const char* name = ts_query_capture_name_for_id(query, captures[i].index, &length);
            const std::string_view capture(name, length);
            if (capture == "source") {
                if (!source_node) source_node = captures[i].node;
            } else if (capture == "dynamic_import") {
                if (!call_node) call_node = captures[i].node;
            }
        }
        if (!source_node) continue;
        std::string source = without_quotes_and_backticks(node_text(in.index, *source_node));
        // A match with no source capture, or whose source is empty once quotes and backticks are
        // removed, adds nothing.
        if (source.empty()) continue;
        std::vector<std::string> specifiers;
        // Without a call capture, the import has no specifiers.
        if (call_node) specifiers = destructured_names(in.index, in.links, *call_node);
        parts.imports.push_back(Import{std::move(source), std::move(specifiers), std::nullopt});
    }
}

void add_lua_requires(const OutlineInput& in, OutlineParts& parts) {
    if (in.language != "lua") return;
    const std::string_view text = in.index.text;
    const JsRegex& require_call = REQUIRE_CALL_RE();
    RegexCaptures slots;
    std::size_t begin = 0;
    while (true) {
        // Lines are split on '\n' only, so a '\r' stays at the end of its line; each line yields
        // at most one import.
        const std::size_t newline = text.find('\n', begin);
        const std::string_view line =
            text.substr(begin, newline == std::string_view::npos ? std::string_view::npos : newline - begin);
        // Every match holds the word, so lines without it skip the pattern.
        if (line.find("require") != std::string_view::npos && require_call.captures_into(line, 0, slots) &&
            slots.size() > 1 && slots[1] && !slots[1]->empty()) {
            const std::string_view module = slots[1]->in(line);
            // The specifier is what follows the last '.' or '/': "a.b.c" gives "c" and "pkg/mod"
            // gives "mod". A module ending in either character gives an empty specifier, and the
            // import then has none.
            const std::size_t cut = module.find_last_of("./");
            const std::string_view specifier = cut == std::string_view::npos ? module : module.substr(cut + 1);
            std::vector<std::string> specifiers;
            if (!specifier.empty()) specifiers.emplace_back(specifier);
            // The module text is kept whole as the source.
            parts.imports.push_back(Import{std::string(module), std::move(specifiers), std::nullopt});
        }
        if (newline == std::string_view::npos) break;
        begin = newline + 1;
    }
}

}  // namespace tarnid
