/*
 * Works out a file's exports and completes its outline. add_export_statement reads one JS/TS
 * export statement into exports, and into imports when it re-exports from a source.
 * apply_export_rules runs after declarations are expanded. Script files that have no export yet
 * get the module.exports rule. Every other file gets a per-language visibility rule, which keeps
 * each raw entry whose name or declaration line passes. assemble_outline then merges entries that
 * share a name, start line and end line, keeping the highest-ranked kind, and moves imports,
 * exports and calls into the Outline.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "js/patterns.h"
#include "js/regex.h"
#include "js/text.h"
#include "textutil/line_facts.h"
#include "textutil/outline_helpers.h"
#include "outline/outline_stages.h"
#include "ts_handles.h"

namespace tarnid {
namespace {

// Calls `visit` with each named child in order; a cursor keeps long lists linear.
template <typename Visit>
void for_each_named_child(TSNode node, Visit&& visit) {
    CursorHandle cursor(node);
    if (ts_tree_cursor_goto_first_child(cursor.get())) {
        do {
            const TSNode child = ts_tree_cursor_current_node(cursor.get());
            if (ts_node_is_named(child)) visit(child);
        } while (ts_tree_cursor_goto_next_sibling(cursor.get()));
    }
}

// Room for `more` elements at once, for a list that a wide statement makes long: exact for the
// first such statement, doubling after it, so many short ones stay linear.
template <typename T>
void reserve_more(std::vector<T>& list, std::size_t more) {
    const std::size_t needed = list.size() + more;
    // Example: with size 8, capacity 8 and 3 more, the reserve is max(11, 16) = 16.
    if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

std::string_view exported_declaration_kind(std::string_view declaration_kind) {
    // Substring tests in this order: "abstract_class_declaration" gives class,
    // "type_alias_declaration" gives type, and "enum_declaration" and "lexical_declaration" fall
    // through to variable.
    if (declaration_kind.find("function") != std::string_view::npos) return "function";
    if (declaration_kind.find("class") != std::string_view::npos) return "class";
    if (declaration_kind.find("interface") != std::string_view::npos) return "interface";
    if (declaration_kind.find("type") != std::string_view::npos) return "type";
    return "variable";
}

ExportEntry make_export(std::string name, std::string_view kind, std::uint32_t line,
                        std::optional<std::uint32_t> end_line) {
    ExportEntry out;
    out.name = std::move(name);
    out.kind = std::string(kind);
    out.line = line;
    out.end_line = end_line;
    return out;
}

void add_export_clause(const OutlineInput& in, TSNode statement, TSNode clause, std::uint32_t line,
                       std::uint32_t end_line, OutlineParts& parts) {
    std::optional<std::string> source;
    if (const auto node = field_child(statement, "source")) {
        std::string stripped = strip_quotes(node_text(in.index, *node));
        // A source that is empty after its quotes are stripped counts as no source, so the clause
        // neither re-exports nor adds an import.
        if (!stripped.empty()) source = std::move(stripped);
    }
    // Type-only is judged on the whole statement's text, and it then marks every specifier in the
    // clause as "type".
    const bool type_only = EXPORT_TYPE_RE().is_match(node_text(in.index, statement));
    const std::uint32_t specifiers = ts_node_named_child_count(clause);
    reserve_more(parts.exports, specifiers);
    std::vector<std::string> reexported;  // only a clause with a source re-exports
    if (source) reexported.reserve(specifiers);
    for_each_named_child(clause, [&](TSNode specifier) {
        if (std::string_view(ts_node_type(specifier)) != "export_specifier") return;
        const auto alias = field_child(specifier, "alias");
        const auto name = field_child(specifier, "name");
        if (!alias && !name) return;
        ExportEntry out;
        if (name) {
            const std::string_view name_text = node_text(in.index, *name);
            if (alias) {
                out.name = node_text_owned(in.index, *alias);
                // Without a source, an alias that differs keeps its local name: `export { a as b
                // }` gives b with local a. With a source, the original name a is collected for the
                // import instead.
                if (!source && out.name != name_text) out.local_name = std::string(name_text);
            } else {
                out.name = std::string(name_text);
            }
            if (source) reexported.emplace_back(name_text);
        } else {
            // A specifier with only an alias is exported under that alias and adds nothing to the
            // import.
            out.name = node_text_owned(in.index, *alias);
        }
        const bool is_type = type_only || TYPE_PREFIX_RE().is_match(node_text(in.index, specifier));
        out.kind = is_type ? "type" : "variable";
        out.line = line;
        out.end_line = end_line;
        parts.exports.push_back(std::move(out));
    });
    // An import is added only when the clause has a source and at least one specifier with a name.
    if (!source || reexported.empty()) return;
    Import import;
    import.source = std::move(*source);
    // The copy must come before the move on the next line, which empties reexported.
    if (type_only) import.type_only_specifiers = reexported;
    import.specifiers = std::move(reexported);
    parts.imports.push_back(std::move(import));
}

// The C-family header test reads the extension of the absolute path only, case-sensitively.
bool is_header_path(std::string_view abs_path) {
    // Only the text after the last dot counts: "/x/a.hpp" is a header, while "/x/a.H" and
    // "/x/dir.h/file" (whose extension reads ".h/file") are not.
    const std::size_t dot = abs_path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = abs_path.substr(dot);
    return ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".hxx";
}

enum class Visibility {
    always,
    python_names,    // listed in __all__
    no_underscore,   // python without __all__, dart
    go_capital,
    pub,             // rust, zig
    not_private,     // kotlin, csharp, java, scala, swift
    not_private_protected,  // php
    ruby,
    lua,
    elixir,
    elisp,
    solidity,
    c_not_static,    // c family outside headers
};

Visibility visibility_rule(std::string_view language, std::string_view abs_path, bool has_names) {
    // Python uses the __all__ list when one with names was found, and the leading-underscore rule
    // otherwise.
    if (language == "python") return has_names ? Visibility::python_names : Visibility::no_underscore;
    if (language == "dart") return Visibility::no_underscore;
    if (language == "go") return Visibility::go_capital;
    if (language == "rust" || language == "zig") return Visibility::pub;
    if (language == "kotlin" || language == "csharp" || language == "java" || language == "scala" ||
        language == "swift")
        return Visibility::not_private;
    if (language == "php") return Visibility::not_private_protected;
    if (language == "ruby") return Visibility::ruby;
    if (language == "lua") return Visibility::lua;
    if (language == "elixir") return Visibility::elixir;
    if (language == "elisp") return Visibility::elisp;
    if (language == "solidity") return Visibility::solidity;
    if (language == "c" || language == "cpp" || language == "objc")
        return is_header_path(abs_path) ? Visibility::always : Visibility::c_not_static;
    return Visibility::always;
}

// The rules that read the entry's declaration line rather than its name.
bool reads_declaration_text(Visibility rule) {
    switch (rule) {
        case Visibility::pub:
        case Visibility::not_private:
        case Visibility::not_private_protected:
        case Visibility::ruby:
        case Visibility::lua:
        case Visibility::elixir:
        case Visibility::solidity:
        case Visibility::c_not_static:
            return true;
        default:
            return false;
    }
}

// Splits on '\n' only, so "a\nb\n" gives "a", "b" and "", and index i holds line i + 1. A '\r'
// stays at the end of its line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(from));
            return lines;
        }
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
}

// The names of the first `__all__` list; none when its brackets hold nothing at all.
std::optional<std::unordered_set<std::string_view>> python_all_names(std::string_view text) {
    const auto all = PY_ALL_RE().captures(text);
    // No match, a missing group, or an empty group gives nullopt, which sends Python to the
    // underscore rule.
    if (!all || all->size() < 2 || !(*all)[1] || (*all)[1]->empty()) return std::nullopt;
    const std::string_view inside = (*all)[1]->in(text);
    std::unordered_set<std::string_view> names;
    RegexCaptures slots;
    std::size_t pos = 0;
    // Each QUOTED_NAME_RE match adds its first group. pos moves to the match's end, or one step on
    // past an empty match, so the loop always advances. The names view the text, which must
    // outlive them.
    while (pos <= inside.size() && QUOTED_NAME_RE().captures_into(inside, pos, slots)) {
        if (slots.size() > 1 && slots[1]) names.insert(slots[1]->in(inside));
        pos = slots[0]->end > pos ? slots[0]->end : pos + 1;
    }
    return names;
}

// A rule that reads the name (`names` is the python "__all__" list).
bool name_exports(Visibility rule, std::string_view name, const std::unordered_set<std::string_view>& names) {
    switch (rule) {
        case Visibility::python_names:
            return names.count(name) > 0;
        case Visibility::no_underscore:
            return !name.starts_with('_');
        case Visibility::go_capital:
            // Only an ASCII capital letter exports, and an empty name never does.
            return !name.empty() && name.front() >= 'A' && name.front() <= 'Z';
        case Visibility::elisp:
            return !name.starts_with("--");
        default:
            return true;
    }
}

// A rule that reads the declaration line, without its leading white space.
bool line_exports(Visibility rule, std::string_view declaration) {
    switch (rule) {
        case Visibility::pub:
            return PUB_RE().is_match(declaration);
        case Visibility::not_private:
            return !PRIVATE_WORD_RE().is_match(declaration);
        case Visibility::not_private_protected:
            return !PRIVATE_PROTECTED_RE().is_match(declaration);
        case Visibility::ruby:
            return !PRIVATE_DEF_RE().is_match(declaration);
        case Visibility::lua:
            return !LOCAL_RE().is_match(declaration);
        case Visibility::elixir:
            return !declaration.starts_with("defp ");
        case Visibility::solidity:
            return SOLIDITY_PUBLIC_RE().is_match(declaration) || SOLIDITY_DECL_RE().is_match(declaration);
        case Visibility::c_not_static:
            return !C_STATIC_RE().is_match(declaration);
        default:
            return true;
    }
}

void apply_visibility_rules(const ExportRuleInput& in, OutlineParts& parts) {
    if (parts.raw_entries.empty()) return;
    const std::string_view text = in.text;
    std::optional<std::unordered_set<std::string_view>> names;
    if (in.language == "python") names = python_all_names(text);
    const Visibility rule = visibility_rule(in.language, in.abs_path, names.has_value());
    static const std::unordered_set<std::string_view> kNoNames;
    const std::unordered_set<std::string_view>& listed = names ? *names : kNoNames;

    const bool by_line = reads_declaration_text(rule);
    std::vector<std::string_view> lines;
    if (by_line) lines = split_lines(text);
    std::optional<std::uint32_t> line_limit;
    // For Ruby, the first line matching RUBY_VISIBILITY_LINE_RE becomes a one-based limit. Entries
    // starting after it are dropped, while entries on that line itself are kept.
    if (rule == Visibility::ruby) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (RUBY_VISIBILITY_LINE_RE().is_match(lines[i])) {
                line_limit = static_cast<std::uint32_t>(i + 1);
                break;
            }
        }
    }

    // A line rule decides alike for every entry declared on one line: it reads each line once,
    // however many entries a long line holds.
    LineFacts facts(lines);
    // The cached verdict for each line: -1 means not yet judged, 0 means not exported, 1 means
    // exported.
    std::vector<signed char> line_verdicts(lines.size(), -1);
    for (const OutlineEntry& entry : parts.raw_entries) {
        bool exported = true;
        if (!by_line) {
            exported = name_exports(rule, entry.name, listed);
        } else {
            // Entry lines are one-based and the split lines are zero-based, hence the minus one on
            // both bounds.
            const std::size_t start = entry.line - 1;
            const std::optional<std::size_t> end =
                entry.end_line ? std::optional<std::size_t>(*entry.end_line - 1) : std::nullopt;
            const std::size_t at = declaration_line(facts, start, end);
            if (at >= lines.size()) {
                // When the declaration line falls past the end of the text, the rule is judged on
                // an empty line.
                exported = line_exports(rule, {});
            } else {
                signed char& verdict = line_verdicts[at];
                if (verdict < 0) verdict = line_exports(rule, js_trim_start(lines[at]));
                exported = verdict > 0;
            }
        }
        if (!exported) continue;
        // The Ruby limit is checked only after the visibility test, and it applies only when a
        // visibility line was found.
        if (line_limit && entry.line > *line_limit) continue;
        parts.exports.push_back(make_export(entry.name, entry.kind, entry.line, entry.end_line));
    }
}

void apply_commonjs_rule(const ExportRuleInput& in, OutlineParts& parts) {
    const std::string_view text = in.text;
    const auto found = MODULE_EXPORTS_RE().captures(text);
    // Without a module.exports match, or without its capture group, no exports are added.
    if (!found || found->size() < 2 || !(*found)[1]) return;
    const std::string_view body = (*found)[1]->in(text);
    // The first declaration of each name, so each key is one look-up, however many there are.
    std::unordered_map<std::string_view, const OutlineEntry*> first_declared;
    first_declared.reserve(parts.raw_entries.size());
    // emplace never overwrites, so a name declared twice maps to its first entry.
    for (const OutlineEntry& entry : parts.raw_entries) first_declared.emplace(entry.name, &entry);
    // The keys first, so that the export list of a wide object is made at its size.
    std::vector<std::string_view> keys;
    std::size_t from = 0;
    for (;;) {
        // The body is cut at every comma. Each piece is trimmed, cut at the first
        // EXPORT_KEY_SEPARATOR_RE match, and kept only when the trimmed key is non-empty and a
        // bare word.
        const std::size_t comma = body.find(',', from);
        const std::string_view piece =
            js_trim(body.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        std::string_view key = piece;
        if (const auto separator = EXPORT_KEY_SEPARATOR_RE().find(piece)) key = piece.substr(0, separator->start);
        key = js_trim(key);
        if (!key.empty() && BARE_WORD_RE().is_match(key)) keys.push_back(key);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    reserve_more(parts.exports, keys.size());
    for (const std::string_view key : keys) {
        const auto declared_at = first_declared.find(key);
        if (declared_at != first_declared.end()) {
            const OutlineEntry* declared = declared_at->second;
            parts.exports.push_back(make_export(std::string(key), declared->kind, declared->line, declared->end_line));
        } else {
            parts.exports.push_back(make_export(std::string(key), "variable", 1, std::nullopt));
        }
    }
}

int kind_rank(std::string_view kind) {
    // On a duplicate, a method beats a function, which beats any other kind. Equal ranks keep the
    // entry seen first.
    if (kind == "method") return 2;
    if (kind == "function") return 1;
    return 0;
}

}  // namespace

void add_export_statement(const OutlineInput& in, const SymbolMatch& match, OutlineParts& parts) {
    if (!match.kind_node) return;
    const TSNode statement = *match.kind_node;
    const std::uint32_t line = node_line(statement);
    const std::uint32_t end_line = node_end_line(statement);

    // Declarations exported in place take their name from the name field. A lexical declaration,
    // which has no name field, uses its first declarator's name.
    if (const auto declaration = first_named_child_of_kind(
            statement, {"function_declaration", "class_declaration", "abstract_class_declaration", "enum_declaration",
                        "interface_declaration", "type_alias_declaration", "lexical_declaration"})) {
        std::optional<TSNode> name = field_child(*declaration, "name");
        if (!name) {
            // Only the first declarator of a declaration list is exported.
            if (const auto declarator = first_named_child_of_kind(*declaration, {"variable_declarator"}))
                name = field_child(*declarator, "name");
        }
        if (!name) return;
        parts.exports.push_back(make_export(node_text_owned(in.index, *name),
                                            exported_declaration_kind(ts_node_type(*declaration)), line, end_line));
        return;
    }

    if (const auto clause = first_named_child_of_kind(statement, {"export_clause"})) {
        add_export_clause(in, statement, *clause, line, end_line, parts);
        return;
    }

    const auto source = field_child(statement, "source");
    // `export * as ns from "m"` exports ns as a variable and imports ns from m. Without a source,
    // it adds nothing and returns.
    if (const auto ns = first_named_child_of_kind(statement, {"namespace_export"})) {
        if (const auto identifier = first_named_child_of_kind(*ns, {"identifier"})) {
            if (!source) return;
            std::string name = node_text_owned(in.index, *identifier);
            Import import;
            import.source = strip_quotes(node_text(in.index, *source));
            import.specifiers.push_back(name);
            parts.exports.push_back(make_export(std::move(name), "variable", line, end_line));
            parts.imports.push_back(std::move(import));
            return;
        }
    }

    // A plain star re-export is found by searching the text and records an import of "*" with no
    // export. A spacing other than "export *" is not found.
    if (source && node_text(in.index, statement).find("export *") != std::string_view::npos) {
        Import import;
        import.source = strip_quotes(node_text(in.index, *source));
        import.specifiers.emplace_back("*");
        parts.imports.push_back(std::move(import));
    }
}

void apply_export_rules(const ExportRuleInput& in, OutlineParts& parts) {
    // Script files never reach the visibility rules. The CommonJS rule runs only when export
    // statements produced nothing.
    if (in.script) {
        if (parts.exports.empty()) apply_commonjs_rule(in, parts);
        return;
    }
    apply_visibility_rules(in, parts);
}

Outline assemble_outline(OutlineParts&& parts) {
    Outline outline;
    std::vector<OutlineEntry>& kept = outline.entries;
    kept.reserve(parts.raw_entries.size());
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(parts.raw_entries.size());
    for (OutlineEntry& entry : parts.raw_entries) {
        std::string key = entry.name;
        key += ':';
        key += std::to_string(entry.line);
        key += ':';
        key += std::to_string(entry.end_line.value_or(entry.line));
        const auto [at, inserted] = positions.try_emplace(std::move(key), kept.size());
        if (inserted) {
            kept.push_back(std::move(entry));
        } else if (kind_rank(entry.kind) > kind_rank(kept[at->second].kind)) {
            // The better entry replaces the kept one in place, so the outline keeps the position
            // of the first occurrence.
            kept[at->second] = std::move(entry);
        }
    }
    outline.imports = std::move(parts.imports);
    outline.exports = std::move(parts.exports);
    outline.calls = std::move(parts.calls);
    return outline;
}

}  // namespace tarnid
