#pragma once
// The stages `build_outline` runs, in order, over one parsed file. Each stage reads the input and
// appends to the parts that the later stages and the final assembly see.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "analysis/grammar_registry.h"
#include "analysis/node_links.h"
#include "outline/bindings.h"
#include "result/outline_types.h"
#include "textutil/text_index.h"

namespace tarnid {

struct OutlineInput {
    const GrammarEntry& entry;
    const TextIndex& index;
    TSNode root;
    NodeLinks& links;  // parents and siblings of the tree's nodes
    std::string_view language;  // the path language
    std::string_view abs_path;
};

// A declaration the symbol query found, kept small while the tree is alive (a file of many
// small declarations holds one per declaration beside its tree): its name is a span of the text
// and its kind one of the fixed kind names.
struct Declaration {
    std::uint32_t name_start = 0;  // in bytes of the text
    std::uint32_t name_size = 0;
    std::uint32_t line = 0;
    std::uint32_t end_line = 0;
    std::string_view kind;  // static
};

struct OutlineParts {
    std::vector<Declaration> declarations;  // symbol-query order
    std::vector<OutlineEntry> raw_entries;  // the declarations as entries, before de-duplication
    std::vector<Import> imports;
    std::vector<ExportEntry> exports;
    std::optional<std::vector<CallRecord>> calls;
};

// One symbol-query match with its capture roles: the first capture named "name", the first named
// "source", and the first with any other name (the kind capture).
struct SymbolMatch {
    std::optional<TSNode> name;
    std::optional<TSNode> source;
    std::optional<TSNode> kind_node;
    std::string_view kind_capture;  // the kind capture's name, empty without one
};

// Matches of the outline query's pass kept until the pass ends (calls wait for the complete
// bindings, dynamic imports for the last import statement).
struct HeldMatches {
    struct Match {
        std::uint32_t first = 0;  // into `captures`
        std::uint16_t count = 0;
    };
    std::vector<TSQueryCapture> captures;
    std::vector<Match> matches;

    void add(const TSQueryMatch& match) {
        matches.push_back({static_cast<std::uint32_t>(captures.size()), match.capture_count});
        captures.insert(captures.end(), match.captures, match.captures + match.capture_count);
    }
};

// Stage 2: reads one symbol match into a declaration, or hands an import or export statement to
// its rule below.
void read_symbol_match(const OutlineInput& in, const TSQueryMatch& match, OutlineParts& parts);
// Turns the declarations into raw entries (in their order) once the tree may be gone; `text` is
// the text the declarations' spans are in.
void expand_declarations(std::string_view text, OutlineParts& parts);

// Import statements, dynamic imports (stage 3) and the Lua require scan (stage 5).
void add_import_statement(const OutlineInput& in, const SymbolMatch& match, OutlineParts& parts);
void add_dynamic_imports(const OutlineInput& in, const HeldMatches& matches, OutlineParts& parts);
void add_lua_requires(const OutlineInput& in, OutlineParts& parts);

// Stage 4: the calls, their receivers described through the bindings; fills `calls`.
void add_calls(const OutlineInput& in, const HeldMatches& matches, const BindingTable& bindings, OutlineParts& parts);

// What the export rules read: the text and the file's path, never the tree.
struct ExportRuleInput {
    std::string_view text;
    std::string_view language;  // the path language
    std::string_view abs_path;
    bool script = false;  // "typescript" or "javascript"
};

// Export statements (during stage 2), the export rules (stage 6) and the final de-duplication
// and assembly (stage 7).
void add_export_statement(const OutlineInput& in, const SymbolMatch& match, OutlineParts& parts);
void apply_export_rules(const ExportRuleInput& in, OutlineParts& parts);
Outline assemble_outline(OutlineParts&& parts);

}  // namespace tarnid
