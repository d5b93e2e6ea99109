#pragma once
// The built-in tables document ("tables.json", compiled into the program): query texts, grammar
// keys, file-name maps, language families and keyword lists. Loaded once, on first use, into one
// immutable value. All look-ups are exact, case-sensitive byte comparisons.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "json/json_reader.h"

namespace tarnid {

// Lets the hash containers be searched with a string_view without building a std::string.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;
using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

// The 16 members, in document order (also the order of the array form).
struct Tables {
    StringMap symbolQueries;   // language -> query text
    StringMap callQueries;     // language -> query text
    StringMap bindingQueries;  // language -> query text
    std::string jsxCallQuery;  // appended to the call query of the jsxGrammars
    StringSet jsxGrammars;
    StringSet nonCallNames;
    std::vector<std::string> grammarKeys;  // in order, repeats kept
    StringSet cloneKeywords;
    StringSet slashCommentLanguages;
    StringSet hashCommentLanguages;
    StringSet scriptIdentifierKeywords;
    StringSet identifierKeywords;
    StringMap extToLanguage;           // ".ext" (lower-case) -> language
    StringMap bareFilenameToLanguage;  // whole file name (lower-case) -> language
    StringSet nonCodeLanguages;
    StringSet plainLowerLanguages;
};

// The expectation the reader puts into "invalid type" messages for this record.
inline constexpr std::string_view expecting_tables = "struct Tables";

// Reads a Tables value (object or 16-element array) at the reader's position.
bool deserialize_tables(json::Reader& reader, Tables& out);

// Reads a whole document: one Tables value and nothing but blanks after it.
json::Result<Tables> deserialize_tables_text(std::string_view text);

// Reads the compiled-in document (or `text`); a failure is an internal failure (panic) whose
// message is "tables.json matches Tables: " and the reader's message.
Tables load_tables();
Tables load_tables(std::string_view text);

// The process-wide tables, loaded on first use.
const Tables& tables();

}  // namespace tarnid
