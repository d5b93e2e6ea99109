#pragma once
// Language name -> grammar with its compiled queries, built once per context and cached
// (failures included).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "analysis/outline_query.h"
#include "tables.h"
#include "ts_handles.h"
#include "wasm_grammar/rescript_grammar.h"

namespace tarnid {

struct GrammarEntry {
    // The module instance behind a grammar built from WebAssembly; it owns `language`'s tables,
    // so it is declared first and released last.
    std::unique_ptr<wasm::RescriptGrammar> wasm_grammar;
    LanguageHandle language;
    // The symbol text of the language, its call text (with the JSX text appended for JSX
    // grammars) and its binding text (only together with a call text), when the tables have them;
    // the dynamic-import text for "typescript" and "javascript".
    OutlineQuery outlineQuery;
    QueryHandle regexQuery;          // grammar key "tsx" or "javascript"
};

// Cache: a null pointer is a remembered failure.
using GrammarCache = std::unordered_map<std::string, std::unique_ptr<GrammarEntry>, StringHash, std::equal_to<>>;

// The grammar key behind a language name: "tsx" for "typescript", otherwise the name itself.
std::string_view grammar_key_of(std::string_view name);

const GrammarEntry* grammar_entry(GrammarCache& cache, std::string_view name);

}  // namespace tarnid
