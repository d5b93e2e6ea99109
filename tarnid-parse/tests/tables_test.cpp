/*
 * Checks the tables read from the project's JSON document. tables() yields one Tables value per
 * process, and this file pins its member sizes, key order and exact-match lookups.
 * deserialize_tables_text parses either the object form used by the real file or a 16-element
 * array form whose positions follow the member order, and it reports each failure with a line and
 * column. load_tables turns such a failure into an InternalFailure. document_text supplies the
 * real file from the source tree, and count_patterns counts query patterns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "panic.h"
#include "tables.h"

namespace tarnid {
namespace {

// Reads the file in binary mode so its bytes, line feeds included, reach the parser unchanged;
// MissingMemberOfTheRealDocumentIsReportedPastItsEnd counts those line feeds to predict the
// reported line.
std::string document_text() {
    std::ifstream in(TARNID_SOURCE_ROOT "/tarnid-parse/data/tables.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Top-level patterns of a query text: parenthesised or bracketed groups at depth 0, with string
// literals and ';' comments skipped.
std::size_t count_patterns(std::string_view query) {
    // Worked example: "(a) [b (c)] ; (x)" gives 2, because the '(' and '[' at depth 0 each count,
    // the nested '(' does not, and the comment hides the last group.
    std::size_t patterns = 0;
    int depth = 0;
    for (std::size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        if (c == '"') {
            for (++i; i < query.size() && query[i] != '"'; ++i) {
                // A backslash skips the character after it, so an escaped quote does not end the
                // literal.
                if (query[i] == '\\') ++i;
            }
        } else if (c == ';') {
            while (i < query.size() && query[i] != '\n') ++i;
        } else if (c == '(' || c == '[') {
            // Post-increment compares the depth before the opener, so only openers at depth 0
            // start a pattern.
            if (depth++ == 0) ++patterns;
        } else if (c == ')' || c == ']') {
            --depth;
        }
    }
    return patterns;
}

// Pins the size or content of every member except jsxCallQuery, so adding or dropping an entry in
// the JSON file fails this test until the counts here change with it.
TEST(Tables, MemberSizes) {
    const Tables& t = tables();
    EXPECT_EQ(t.symbolQueries.size(), 32u);
    EXPECT_EQ(t.callQueries.size(), 17u);
    EXPECT_EQ(t.bindingQueries.size(), 3u);
    EXPECT_EQ(t.jsxGrammars, (StringSet{"tsx", "javascript"}));
    EXPECT_EQ(t.nonCallNames, (StringSet{"require", "require_relative", "import", "include", "extend"}));
    EXPECT_EQ(t.grammarKeys.size(), 34u);
    EXPECT_EQ(t.cloneKeywords.size(), 84u);
    EXPECT_EQ(t.slashCommentLanguages.size(), 22u);
    EXPECT_EQ(t.hashCommentLanguages.size(), 17u);
    EXPECT_EQ(t.scriptIdentifierKeywords.size(), 307u);
    EXPECT_EQ(t.identifierKeywords.size(), 916u);
    EXPECT_EQ(t.extToLanguage.size(), 288u);
    EXPECT_EQ(t.bareFilenameToLanguage.size(), 34u);
    EXPECT_EQ(t.nonCodeLanguages.size(), 26u);
    EXPECT_EQ(t.plainLowerLanguages.size(), 11u);
    EXPECT_EQ(&tables(), &t);  // one value for the whole process
}

// grammarKeys is a vector, so the comparison checks order as well as content; "typescript" has
// symbol queries but no grammar key of its own.
TEST(Tables, GrammarKeysKeepDocumentOrder) {
    const std::vector<std::string> expected = {
        "tsx",  "javascript", "python", "go",    "rust",  "java", "c",      "cpp",      "csharp",
        "ruby", "php",        "swift",  "kotlin", "scala", "lua",  "elixir", "dart",     "zig",
        "bash", "ocaml",      "objc",   "css",   "html",  "json", "toml",   "vue",      "rescript",
        "solidity", "tlaplus", "elisp", "julia", "elm",   "ql",   "yaml",
    };
    const Tables& t = tables();
    EXPECT_EQ(t.grammarKeys, expected);
    EXPECT_EQ(std::find(t.grammarKeys.begin(), t.grammarKeys.end(), "typescript"), t.grammarKeys.end());
}

// For each of the three query maps, the map must hold exactly the listed languages, and each text
// must hold the listed number of top-level patterns as counted by count_patterns.
TEST(Tables, QueryTextsHoldTheirPatterns) {
    const std::map<std::string, std::size_t> symbol = {
        {"bash", 1}, {"c", 6},      {"cpp", 10},    {"csharp", 7},     {"css", 3},    {"dart", 5},   {"elisp", 2},
        {"elixir", 1}, {"elm", 4},  {"go", 4},      {"html", 1},       {"java", 5},   {"javascript", 6},
        {"julia", 8}, {"kotlin", 4}, {"lua", 3},    {"objc", 10},      {"ocaml", 4},  {"php", 6},    {"python", 6},
        {"ql", 6},   {"rescript", 3}, {"ruby", 4},  {"rust", 7},       {"scala", 5},  {"solidity", 6},
        {"swift", 7}, {"tlaplus", 2}, {"typescript", 12}, {"vue", 1}, {"yaml", 1},   {"zig", 2},
    };
    const std::map<std::string, std::size_t> call = {
        {"c", 1},      {"cpp", 3},    {"csharp", 3}, {"elm", 1}, {"go", 2},     {"java", 2},
        {"javascript", 3}, {"julia", 3}, {"kotlin", 1}, {"lua", 2}, {"php", 2}, {"python", 2},
        {"ql", 2},     {"ruby", 3},   {"rust", 4},   {"swift", 1}, {"typescript", 3},
    };
    const std::map<std::string, std::size_t> binding = {{"javascript", 7}, {"python", 8}, {"typescript", 12}};
    const Tables& t = tables();
    const std::pair<const StringMap*, const std::map<std::string, std::size_t>*> members[] = {
        {&t.symbolQueries, &symbol}, {&t.callQueries, &call}, {&t.bindingQueries, &binding}};
    for (const auto& [texts, counts] : members) {
        // Equal sizes plus a successful find for every expected key mean that no map holds a
        // language beyond the list.
        EXPECT_EQ(texts->size(), counts->size());
        for (const auto& [language, patterns] : *counts) {
            const auto it = texts->find(language);
            ASSERT_NE(it, texts->end()) << language;
            EXPECT_EQ(count_patterns(it->second), patterns) << language;
            // Each text opens with a line feed and four spaces and closes with a line feed and two
            // spaces.
            EXPECT_TRUE(it->second.starts_with("\n    ") && it->second.ends_with("\n  ")) << language;
        }
    }
    // The JSX query holds two patterns, one for opening and one for self-closing elements, and
    // each captures the element name as @jsx.
    EXPECT_EQ(t.jsxCallQuery,
              "\n    (jsx_opening_element name: (identifier) @jsx)\n"
              "    (jsx_self_closing_element name: (identifier) @jsx)\n  ");
}

// Lookups match keys byte for byte: extension keys keep their leading dot and their case, so ".H",
// ".TSX" and "ts" all miss.
TEST(Tables, LookupsAreExactAndCaseSensitive) {
    const Tables& t = tables();
    const auto language_of = [&t](std::string_view ext) -> std::string {
        const auto it = t.extToLanguage.find(ext);  // string_view look-up, no copy
        return it == t.extToLanguage.end() ? "<none>" : it->second;
    };
    EXPECT_EQ(language_of(".h"), "c");
    EXPECT_EQ(language_of(".tsx"), "typescript");
    EXPECT_EQ(language_of(".ts"), "typescript");
    EXPECT_EQ(language_of(".c++"), "cpp");
    // "qml" shows that a language can have an extension mapping while being neither non-code nor a
    // grammar key.
    EXPECT_EQ(language_of(".qml"), "qml");
    EXPECT_EQ(language_of(".H"), "<none>");
    EXPECT_EQ(language_of(".TSX"), "<none>");
    EXPECT_EQ(language_of("ts"), "<none>");
    EXPECT_FALSE(t.nonCodeLanguages.contains("qml"));
    EXPECT_EQ(std::count(t.grammarKeys.begin(), t.grammarKeys.end(), "qml"), 0);

    // Bare filename keys are stored in lower case and the lookup does not fold case, so "Makefile"
    // misses.
    EXPECT_EQ(t.bareFilenameToLanguage.at("makefile"), "makefile");
    EXPECT_EQ(t.bareFilenameToLanguage.at("build"), "bazel");
    EXPECT_EQ(t.bareFilenameToLanguage.at(".gitignore"), "ignore");
    EXPECT_FALSE(t.bareFilenameToLanguage.contains("Makefile"));

    // Symbol queries are keyed by "typescript" and not by the grammar key "tsx".
    EXPECT_TRUE(t.symbolQueries.contains(std::string_view("typescript")));
    EXPECT_FALSE(t.symbolQueries.contains("TypeScript"));
    EXPECT_FALSE(t.symbolQueries.contains("tsx"));
    // cloneKeywords is case-sensitive: "None" is listed and "none" is not.
    EXPECT_TRUE(t.cloneKeywords.contains("None"));
    EXPECT_FALSE(t.cloneKeywords.contains("none"));
}

// These five languages are non-code and also appear exactly once in grammarKeys; json and toml
// have no symbol queries.
TEST(Tables, LanguageFamilies) {
    const Tables& t = tables();
    for (const char* both : {"css", "html", "json", "toml", "yaml"}) {
        EXPECT_TRUE(t.nonCodeLanguages.contains(both)) << both;
        EXPECT_EQ(std::count(t.grammarKeys.begin(), t.grammarKeys.end(), both), 1) << both;
    }
    EXPECT_FALSE(t.symbolQueries.contains("json"));
    EXPECT_FALSE(t.symbolQueries.contains("toml"));
    EXPECT_TRUE(t.slashCommentLanguages.contains("typescript"));
    EXPECT_TRUE(t.hashCommentLanguages.contains("python"));
    EXPECT_FALSE(t.hashCommentLanguages.contains("typescript"));
    EXPECT_TRUE(t.plainLowerLanguages.contains("rescript"));
}

// Every script keyword must also be an identifier keyword, every word in both lists must be 2 to
// 25 bytes long, and exactly 98 script keywords start with an ASCII capital.
TEST(Tables, KeywordLists) {
    const Tables& t = tables();
    for (const std::string& word : t.scriptIdentifierKeywords)
        EXPECT_TRUE(t.identifierKeywords.contains(word)) << word;
    for (const StringSet* list : {&t.scriptIdentifierKeywords, &t.identifierKeywords}) {
        for (const std::string& word : *list) EXPECT_TRUE(word.size() >= 2 && word.size() <= 25) << word;
    }
    const auto upper = std::count_if(t.scriptIdentifierKeywords.begin(), t.scriptIdentifierKeywords.end(),
                                     [](const std::string& w) { return w[0] >= 'A' && w[0] <= 'Z'; });
    EXPECT_EQ(upper, 98);
    for (const char* word : {"AbortController", "writeFileSync", "yield"})
        EXPECT_TRUE(t.scriptIdentifierKeywords.contains(word)) << word;
    // These words belong only to the identifier list, so the script list is a strict subset of it.
    for (const char* word : {"Arc", "strncpy", "TODO", "within"}) {
        EXPECT_TRUE(t.identifierKeywords.contains(word)) << word;
        EXPECT_FALSE(t.scriptIdentifierKeywords.contains(word)) << word;
    }
}

// The 16 members in array form, with repeats in every kind of member.
constexpr std::string_view small_array_document = R"([
 {"c": "first", "go": "g", "c": "last"},
 {},
 {},
 "q",
 ["tsx", "tsx"],
 [],
 ["tsx", "c", "tsx"],
 [], [], [], [], [],
 {".h": "cpp", ".h": "c"},
 {},
 ["json", "json"],
 []
])";

// Array positions follow the member order used in MemberSizes: 0 is symbolQueries, 3 jsxCallQuery,
// 4 jsxGrammars, 6 grammarKeys, 12 extToLanguage and 14 nonCodeLanguages. Repeated keys inside a
// map are accepted and the last value is kept, repeats in a set collapse, and grammarKeys keeps
// both order and repeats.
TEST(Tables, RepeatsInTheDocument) {
    const json::Result<Tables> result = deserialize_tables_text(small_array_document);
    ASSERT_TRUE(result) << result.error().message();
    const Tables& t = result.value();
    EXPECT_EQ(t.symbolQueries, (StringMap{{"c", "last"}, {"go", "g"}}));  // the last value wins
    EXPECT_EQ(t.jsxCallQuery, "q");
    EXPECT_EQ(t.jsxGrammars, StringSet{"tsx"});
    EXPECT_EQ(t.grammarKeys, (std::vector<std::string>{"tsx", "c", "tsx"}));  // order and repeats kept
    EXPECT_EQ(t.extToLanguage, (StringMap{{".h", "c"}}));
    EXPECT_EQ(t.nonCodeLanguages, StringSet{"json"});
}

// Parses the real file afresh and compares four members, covering both maps and lists, with the
// process-wide value from tables().
TEST(Tables, ObjectAndArrayFormsAgree) {
    const json::Result<Tables> from_object = deserialize_tables_text(document_text());
    ASSERT_TRUE(from_object) << from_object.error().message();
    const Tables& a = from_object.value();
    const Tables& b = tables();
    EXPECT_EQ(a.symbolQueries, b.symbolQueries);
    EXPECT_EQ(a.grammarKeys, b.grammarKeys);
    EXPECT_EQ(a.identifierKeywords, b.identifierKeywords);
    EXPECT_EQ(a.extToLanguage, b.extToLanguage);
}

// Each bad document must fail with exactly this message. In the type errors, a string, number or
// null is reported at its last character, while a sequence is reported one column before its '['.
// For example, {"jsxCallQuery":["a"]} reports column 16, the colon. Duplicate fields are refused
// at the top level, unlike repeated keys inside a member map.
TEST(Tables, ReaderErrors) {
    struct Case {
        std::string document;
        std::string message;
    };
    // A minimal valid array document of 49 characters: sixteen elements, each of the JSON kind its
    // member needs. Cutting its last ']' and adding ",0]" puts an extra element at column 50.
    const std::string sixteen = R"([{},{},{},"",[],[],[],[],[],[],[],[],{},{},[],[]])";
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{}", "missing field `symbolQueries` at line 1 column 2"},
        {R"({"jsxCallQuery":"a","jsxCallQuery":"b"})", "duplicate field `jsxCallQuery` at line 1 column 34"},
        {"[{},{},{}]", "invalid length 3, expected struct Tables with 16 elements at line 1 column 10"},
        {sixteen.substr(0, sixteen.size() - 1) + ",0]", "trailing characters at line 1 column 50"},
        {sixteen + " x", "trailing characters at line 1 column 51"},
        {"5", "invalid type: integer `5`, expected struct Tables at line 1 column 1"},
        {"\"tables\"", "invalid type: string \"tables\", expected struct Tables at line 1 column 8"},
        // The first member must be a map, so deep nesting is refused as a sequence; the
        // recursion limit is out of reach for this record.
        {std::string(129, '['), "invalid type: sequence, expected a map at line 1 column 1"},
        {R"({"symbolQueries":[]})", "invalid type: sequence, expected a map at line 1 column 17"},
        {R"({"jsxCallQuery":["a"]})", "invalid type: sequence, expected a string at line 1 column 16"},
        {R"({"grammarKeys":"tsx"})", "invalid type: string \"tsx\", expected a sequence at line 1 column 20"},
        {R"({"extToLanguage":{".c":1}})", "invalid type: integer `1`, expected a string at line 1 column 24"},
        {R"({"jsxGrammars":["tsx",null]})", "invalid type: null, expected a string at line 1 column 26"},
    };
    for (const Case& c : cases) {
        const json::Result<Tables> result = deserialize_tables_text(c.document);
        ASSERT_FALSE(result) << c.document;
        EXPECT_EQ(result.error().message(), c.message) << c.document;
    }
}

TEST(Tables, MissingMemberOfTheRealDocumentIsReportedPastItsEnd) {
    std::string text = document_text();
    const std::size_t at = text.find("\"grammarKeys\":");
    ASSERT_NE(at, std::string::npos);
    // Replacing 13 characters with a name of the same length leaves every later position
    // unchanged.
    text.replace(at, 13, "\"grammarKeyz\"");
    // the closing brace is the last line; the reader stops right after it
    const auto last_line = std::count(text.begin(), text.end(), '\n');
    // The error is not reported where the renamed key stands; a missing member is only known once
    // the whole object has been read.
    const json::Result<Tables> result = deserialize_tables_text(text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(),
              "missing field `grammarKeys` at line " + std::to_string(last_line) + " column 1");
}

// load_tables does not return the reader's error; it throws InternalFailure, whose message is the
// reader's message after the prefix "tables.json matches Tables: ".
TEST(Tables, LoadFailureIsAnInternalFailure) {
    try {
        // The first object already lacks symbolQueries, so that error comes before the trailing
        // second object is seen.
        load_tables("{} {}");
        FAIL() << "no failure";
    } catch (const InternalFailure& failure) {
        EXPECT_STREQ(failure.what(), "tables.json matches Tables: missing field `symbolQueries` at line 1 column 2");
    }
    try {
        load_tables(std::string(small_array_document) + "\n]");
        FAIL() << "no failure";
    } catch (const InternalFailure& failure) {
        EXPECT_STREQ(failure.what(), "tables.json matches Tables: trailing characters at line 15 column 1");
    }
}

}  // namespace
}  // namespace tarnid
