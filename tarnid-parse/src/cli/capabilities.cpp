/*
 * Builds the one-line JSON capabilities reply: a protocol number, a runtime string and a sorted
 * list of languages. The list starts from the grammar keys, with "tsx" renamed to "typescript",
 * followed by the non-code languages. Duplicates drop out, and a grammar key counts only if its
 * grammar entry resolves in the context.
 */
#include "cli/capabilities.h"

#include <algorithm>

#include "json/json_writer.h"
#include "tables.h"

namespace tarnid {

std::vector<std::string> capabilities_languages(AnalysisContext& context) {
    const Tables& t = tables();
    std::vector<std::string> candidates;
    for (const std::string& key : t.grammarKeys) candidates.push_back(key == "tsx" ? "typescript" : key);
    candidates.insert(candidates.end(), t.nonCodeLanguages.begin(), t.nonCodeLanguages.end());

    std::vector<std::string> languages;
    for (const std::string& candidate : candidates) {
        // Skips names already accepted; a candidate that was rejected is checked again and gives
        // the same answer.
        if (std::find(languages.begin(), languages.end(), candidate) != languages.end()) continue;
        // The grammar-key test uses the table's own key, while the entry lookup below uses the
        // listed name.
        const std::string key = candidate == "typescript" ? "tsx" : candidate;
        const bool grammar_key = std::find(t.grammarKeys.begin(), t.grammarKeys.end(), key) != t.grammarKeys.end();
        // A grammar key that fails to load is left out even when it is also a non-code language.
        const bool include = grammar_key ? grammar_entry(context.grammars, candidate) != nullptr
                                         : t.nonCodeLanguages.count(candidate) > 0;
        if (include) languages.push_back(candidate);
    }
    // Byte order puts "Zig" before "ada".
    std::sort(languages.begin(), languages.end());  // std::string compares bytes
    return languages;
}

std::string capabilities_line(AnalysisContext& context) {
    json::Writer w;
    w.begin_object();
    w.key("protocol");
    w.u64(1);
    w.key("runtime");
    w.string("0.25.10");
    w.key("languages");
    w.begin_array();
    for (const std::string& language : capabilities_languages(context)) w.string(language);
    w.end_array();
    w.end_object();
    std::string line = w.take();
    line += '\n';
    return line;
}

}  // namespace tarnid
