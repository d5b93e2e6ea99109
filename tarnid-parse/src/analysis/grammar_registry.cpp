/*
 * Maps a language name to its grammar and compiled queries, building each on the first request and
 * keeping it in a GrammarCache. grammar_entry looks in the cache first; on a miss it takes the
 * constructor from a fixed name table, or loads the rescript WebAssembly module, and build_entry
 * wraps that language in an entry. build_entry compiles the outline query from the text tables,
 * and a regex query for the tsx and javascript grammar keys. A failed build or an unknown name is
 * cached as a null entry, so later calls return null without trying again.
 */
#include "analysis/grammar_registry.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "tables.h"

extern "C" {
const TSLanguage* tree_sitter_bash(void);
const TSLanguage* tree_sitter_c(void);
const TSLanguage* tree_sitter_c_sharp(void);
const TSLanguage* tree_sitter_cpp(void);
const TSLanguage* tree_sitter_css(void);
const TSLanguage* tree_sitter_dart(void);
const TSLanguage* tree_sitter_elisp(void);
const TSLanguage* tree_sitter_elixir(void);
const TSLanguage* tree_sitter_elm(void);
const TSLanguage* tree_sitter_go(void);
const TSLanguage* tree_sitter_html(void);
const TSLanguage* tree_sitter_java(void);
const TSLanguage* tree_sitter_javascript(void);
const TSLanguage* tree_sitter_json(void);
const TSLanguage* tree_sitter_julia(void);
const TSLanguage* tree_sitter_kotlin(void);
const TSLanguage* tree_sitter_lua(void);
const TSLanguage* tree_sitter_objc(void);
const TSLanguage* tree_sitter_ocaml(void);
const TSLanguage* tree_sitter_php(void);
const TSLanguage* tree_sitter_python(void);
const TSLanguage* tree_sitter_ruby(void);
const TSLanguage* tree_sitter_rust(void);
const TSLanguage* tree_sitter_scala(void);
const TSLanguage* tree_sitter_solidity(void);
const TSLanguage* tree_sitter_swift(void);
const TSLanguage* tree_sitter_tlaplus(void);
const TSLanguage* tree_sitter_toml(void);
const TSLanguage* tree_sitter_tsx(void);
const TSLanguage* tree_sitter_vue(void);
const TSLanguage* tree_sitter_yaml(void);
const TSLanguage* tree_sitter_zig(void);
}

namespace tarnid {

namespace {

using Constructor = const TSLanguage* (*)(void);

// "ql" has no usable grammar source; "rescript" comes from its WebAssembly build (below).
constexpr std::array<std::pair<std::string_view, Constructor>, 33> kConstructors{{
    {"bash", tree_sitter_bash},         {"c", tree_sitter_c},
    {"csharp", tree_sitter_c_sharp},    {"cpp", tree_sitter_cpp},
    {"css", tree_sitter_css},           {"dart", tree_sitter_dart},
    {"elisp", tree_sitter_elisp},       {"elixir", tree_sitter_elixir},
    {"elm", tree_sitter_elm},           {"go", tree_sitter_go},
    {"html", tree_sitter_html},         {"java", tree_sitter_java},
    {"javascript", tree_sitter_javascript}, {"json", tree_sitter_json},
    {"julia", tree_sitter_julia},       {"kotlin", tree_sitter_kotlin},
    {"lua", tree_sitter_lua},           {"objc", tree_sitter_objc},
    {"ocaml", tree_sitter_ocaml},       {"php", tree_sitter_php},
    {"python", tree_sitter_python},     {"ruby", tree_sitter_ruby},
    {"rust", tree_sitter_rust},         {"scala", tree_sitter_scala},
    {"solidity", tree_sitter_solidity}, {"swift", tree_sitter_swift},
    {"tlaplus", tree_sitter_tlaplus},   {"toml", tree_sitter_toml},
    {"tsx", tree_sitter_tsx},           {"typescript", tree_sitter_tsx},
    {"vue", tree_sitter_vue},           {"yaml", tree_sitter_yaml},
    {"zig", tree_sitter_zig},
}};

// Scans the pairs in order and returns null for any name not listed, "rescript" included, which
// grammar_entry handles on its own.
Constructor find_constructor(std::string_view name) {
    for (const auto& [key, constructor] : kConstructors)
        if (key == name) return constructor;
    return nullptr;
}

// Captures each regex node; this query is compiled only for the grammar keys "tsx" and
// "javascript".
constexpr std::string_view kRegexQuery = "(regex) @regex";

// Clears `ok` on failure but never sets it back to true, so one flag can be shared across several
// compiles and keeps any failure; the error offset and kind are dropped, and the handle returned
// may hold null.
QueryHandle compile_query(const TSLanguage* language, std::string_view text, bool& ok) {
    std::uint32_t error_offset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* q = ts_query_new(language, text.data(), static_cast<std::uint32_t>(text.size()),
                              &error_offset, &error);
    if (!q) ok = false;
    return QueryHandle(q);
}

template <class Map>
const std::string* find_text(const Map& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

std::unique_ptr<GrammarEntry> build_entry(std::string_view name, const TSLanguage* language,
                                         std::unique_ptr<wasm::RescriptGrammar> wasm_grammar = nullptr) {
    auto entry = std::make_unique<GrammarEntry>();
    entry->wasm_grammar = std::move(wasm_grammar);
    entry->language.reset(language);
    const Tables& t = tables();
    const TSLanguage* lang = entry->language.get();
    bool ok = true;

    std::optional<std::string_view> symbols, calls, bindings;
    if (const std::string* text = find_text(t.symbolQueries, name)) symbols = *text;
    // Holds the joined text so that the view stored in `calls` stays valid until
    // compile_outline_query has run.
    std::string call_text;
    if (const std::string* text = find_text(t.callQueries, name)) {
        call_text = *text;
        // The JSX check uses the grammar key, so "typescript" counts as "tsx", while the query
        // tables are looked up by the name itself.
        if (t.jsxGrammars.contains(grammar_key_of(name))) call_text += t.jsxCallQuery;
        calls = call_text;
    }
    if (const std::string* text = find_text(t.bindingQueries, name)) bindings = *text;
    std::optional<std::string_view> dynamic_imports;
    if (name == "typescript" || name == "javascript") dynamic_imports = kDynamicImportQueryText;
    // Its result replaces `ok`, so the regex query is compiled only when the outline query
    // succeeded.
    ok = compile_outline_query(lang, symbols, calls, bindings, dynamic_imports, entry->outlineQuery);
    const std::string_view key = grammar_key_of(name);
    if (ok && (key == "tsx" || key == "javascript")) entry->regexQuery = compile_query(lang, kRegexQuery, ok);
    if (!ok) return nullptr;  // the handles release the language and the queries compiled so far
    return entry;
}

}  // namespace

std::string_view grammar_key_of(std::string_view name) {
    // Only "typescript" is mapped; "javascript", for example, stays "javascript".
    return name == "typescript" ? std::string_view("tsx") : name;
}

const GrammarEntry* grammar_entry(GrammarCache& cache, std::string_view name) {
    // A cached null is returned as well, which is how a failure is remembered.
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<GrammarEntry> entry;
    if (const Constructor constructor = find_constructor(name)) {
        entry = build_entry(name, constructor());
    } else if (name == "rescript") {
        // One module instance per cache, that is per analysis context.
        if (auto grammar = wasm::RescriptGrammar::load()) {
            // The language belongs to the module instance, which goes into the entry along with it
            // so that it stays alive.
            const TSLanguage* language = grammar->language();
            entry = build_entry(name, language, std::move(grammar));
        }
    }
    // Read before the move into the cache; null when the name is unknown or the build failed.
    const GrammarEntry* result = entry.get();
    // Null entries are cached too: "ql", for instance, stores null here, and the next call returns
    // that null from the cache.
    cache.emplace(std::string(name), std::move(entry));
    return result;
}

}  // namespace tarnid
