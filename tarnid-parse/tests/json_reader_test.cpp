// The reader must give serde_json's messages byte for byte, positions included. The cases
// marked "serde_json" are the expectations of serde_json's own test suite (tests/test.rs),
// replayed with the reader that matches the Rust type used there; the others follow from
// serde_json's source (de.rs, read.rs) and are explained where the position is not obvious.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "json/json_reader.h"

namespace tarnid::json {
namespace {

using ReadFn = std::function<bool(Reader&)>;

// Reads `text` as one document; returns the error message, or "" on success.
std::string error_of(std::string_view text, const ReadFn& read) {
    // On failure the reader's error holds the message with its line and column suffix.
    Reader reader(text);
    if (read_document(reader, read)) return "";
    return reader.error().message();
}

// Reads into a local that is thrown away, so only success or the error is observed. The two
// helpers below work the same way.
bool read_u64_value(Reader& r) {
    std::uint64_t v = 0;
    return r.read_u64(v);
}

bool read_bool_value(Reader& r) {
    bool v = false;
    return r.read_bool(v);
}

bool read_string_value(Reader& r) {
    std::string v;
    return r.read_string(v);
}

// The string given to read_seq and read_map is the expectation that appears in invalid-type
// messages, as in 'expected a sequence'.
bool read_u64_list(Reader& r) {
    return r.read_seq("a sequence", read_u64_value);
}

bool read_u64_map(Reader& r) {
    // The key is ignored, and every value must be a u64.
    return r.read_map("a map", [](Reader& reader, std::string_view) { return read_u64_value(reader); });
}

bool read_string_map(Reader& r) {
    return r.read_map("a map", [](Reader& reader, std::string_view) { return read_string_value(reader); });
}

// serde_json's test records: struct Inner { a: (), b: usize, c: Vec<String> } and
// struct Outer { inner: Vec<Inner> }.
constexpr std::array<std::string_view, 3> inner_fields = {"a", "b", "c"};
// Outer has only the one member, so its lambda below ignores the index.
constexpr std::array<std::string_view, 1> outer_fields = {"inner"};

bool read_inner(Reader& r) {
    // The lambda gets the member's index in inner_fields. Member a is skipped with ignore_value, b
    // is a u64 and c is a list of strings.
    return r.read_struct("Inner", inner_fields, [](Reader& reader, std::size_t index) {
        switch (index) {
        case 0: return reader.ignore_value();
        case 1: return read_u64_value(reader);
        default: return reader.read_seq("a sequence", read_string_value);
        }
    });
}

bool read_outer(Reader& r) {
    return r.read_struct("Outer", outer_fields,
                         [](Reader& reader, std::size_t) { return reader.read_seq("a sequence", read_inner); });
}

// serde_json's Animal::Cat { age: usize, name: String } inside {"Cat": ...}; the struct variant's
// expectation is "struct variant Animal::Cat".
constexpr std::array<std::string_view, 2> cat_fields = {"age", "name"};

bool read_cat_variant(Reader& r) {
    // The outer key is not checked, so any key can stand for Cat. The struct name given here shows
    // up after 'struct' in messages, as in 'expected struct variant Animal::Cat'.
    return r.read_map("a map", [](Reader& reader, std::string_view) {
        return reader.read_struct("variant Animal::Cat", cat_fields, [](Reader& rr, std::size_t index) {
            return index == 0 ? read_u64_value(rr) : read_string_value(rr);
        });
    });
}

// Any JSON value, nesting through read_seq/read_map like serde_json's Value.
bool read_any(Reader& r) {
    // skip_blanks gives the next byte after any blanks as an int, which is enough to choose the
    // container reader. Only read_seq and read_map nest here, so depth is counted only through
    // them.
    const int b = r.skip_blanks();
    if (b == '[') return r.read_seq("a sequence", read_any);
    if (b == '{') return r.read_map("a map", [](Reader& reader, std::string_view) { return read_any(reader); });
    return r.ignore_value();
}

// A job-like record: struct Job { id: u64, absPath, relPath, language: String,
// wantDocSummaries: bool }.
constexpr std::array<std::string_view, 5> job_fields = {"id", "absPath", "relPath", "language", "wantDocSummaries"};

// Holds the values checked after a successful read. The defaults are what remains for members that
// are never read.
struct JobRecord {
    std::uint64_t id = 0;
    std::string abs_path, rel_path, language;
    bool want_doc_summaries = false;
};

bool read_job(Reader& r, JobRecord& job) {
    // The switch must follow the order of job_fields, because the lambda receives an index into
    // that array. A failed member read returns false, and the reader's error carries that member's
    // message.
    return r.read_struct("Job", job_fields, [&job](Reader& reader, std::size_t index) {
        switch (index) {
        case 0: return reader.read_u64(job.id);
        case 1: return reader.read_string(job.abs_path);
        case 2: return reader.read_string(job.rel_path);
        case 3: return reader.read_string(job.language);
        default: return reader.read_bool(job.want_doc_summaries);
        }
    });
}

// Adapts read_job to the ReadFn shape that check_cases expects, and discards the record.
bool read_job_value(Reader& r) {
    JobRecord job;
    return read_job(r, job);
}

struct ErrorCase {
    // Only labels failures in the test output.
    const char* reader_name;
    ReadFn read;
    std::string input;
    std::string expected;
};

void check_cases(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        // Every case is read as a whole document, and the full message is compared, position
        // included.
        EXPECT_EQ(error_of(c.input, c.read), c.expected) << c.reader_name << " on <" << c.input << ">";
    }
}

TEST(JsonReader, SerdeJsonScalarErrors) {
    check_cases({
        // test_parse_bool
        {"bool", read_bool_value, "t", "EOF while parsing a value at line 1 column 1"},
        {"bool", read_bool_value, "truz", "expected ident at line 1 column 4"},
        {"bool", read_bool_value, "f", "EOF while parsing a value at line 1 column 1"},
        {"bool", read_bool_value, "faz", "expected ident at line 1 column 3"},
        {"bool", read_bool_value, "truea", "trailing characters at line 1 column 5"},
        {"bool", read_bool_value, "falsea", "trailing characters at line 1 column 6"},
        // test_parse_number_errors (syntax errors come before the type matters)
        {"u64", read_u64_value, "+", "expected value at line 1 column 1"},
        {"u64", read_u64_value, ".", "expected value at line 1 column 1"},
        {"u64", read_u64_value, "-", "EOF while parsing a value at line 1 column 1"},
        {"u64", read_u64_value, "00", "invalid number at line 1 column 2"},
        {"u64", read_u64_value, "0x80", "trailing characters at line 1 column 2"},
        {"u64", read_u64_value, "\\0", "expected value at line 1 column 1"},
        {"u64", read_u64_value, ".0", "expected value at line 1 column 1"},
        {"u64", read_u64_value, "0.", "EOF while parsing a value at line 1 column 2"},
        {"u64", read_u64_value, "1.", "EOF while parsing a value at line 1 column 2"},
        {"u64", read_u64_value, "1.a", "invalid number at line 1 column 3"},
        {"u64", read_u64_value, "1.e1", "invalid number at line 1 column 3"},
        {"u64", read_u64_value, "1e", "EOF while parsing a value at line 1 column 2"},
        {"u64", read_u64_value, "1e+", "EOF while parsing a value at line 1 column 3"},
        {"u64", read_u64_value, "1a", "trailing characters at line 1 column 2"},
        {"u64", read_u64_value, "100e777777777777777777777777777", "number out of range at line 1 column 14"},
        {"u64", read_u64_value, "-100e777777777777777777777777777", "number out of range at line 1 column 15"},
        {"u64", read_u64_value, "1" + std::string(309, '0'), "number out of range at line 1 column 310"},
        {"u64", read_u64_value, "1" + std::string(300, '0') + ".0e9", "number out of range at line 1 column 305"},
        {"u64", read_u64_value, "1" + std::string(300, '0') + "e9", "number out of range at line 1 column 303"},
        // test_parse_string
        {"string", read_string_value, "\"", "EOF while parsing a string at line 1 column 1"},
        {"string", read_string_value, "\"lol", "EOF while parsing a string at line 1 column 4"},
        {"string", read_string_value, "\"lol\"a", "trailing characters at line 1 column 6"},
        {"string", read_string_value, "\"\\uD83C\\uFFFF\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"string", read_string_value, "\"\n\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"string", read_string_value, "\"\x1F\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
        {"string", read_string_value, "\"\\u003", "EOF while parsing a string at line 1 column 6"},
        // serde_json uses byte 250 as the bad hex digit; any non-hex byte takes the same path
        {"string", read_string_value, "\"\\ux030\"", "invalid escape at line 1 column 4"},
        {"string", read_string_value, "\"\\u0x30\"", "invalid escape at line 1 column 5"},
        {"string", read_string_value, "\"\\u00x0\"", "invalid escape at line 1 column 6"},
        {"string", read_string_value, "\"\\u003x\"", "invalid escape at line 1 column 7"},
        // null_invalid_type, test_parse_char, test_parse_struct
        {"string", read_string_value, "null", "invalid type: null, expected a string at line 1 column 4"},
        {"outer", read_outer, "5", "invalid type: integer `5`, expected struct Outer at line 1 column 1"},
        {"outer", read_outer, "\"hello\"", "invalid type: string \"hello\", expected struct Outer at line 1 column 7"},
    });
}

TEST(JsonReader, SerdeJsonContainerErrors) {
    // EOF is reported at the last byte read, so '[ ' ends at column 2. In '[1,]' the closing
    // bracket at column 4 gives 'trailing comma' instead of 'expected value'. In the multiline
    // case the third line is a blank followed by "bar", six bytes, so the error lands at column 6.
    check_cases({
        // test_parse_list (Vec<f64>; the element type does not matter here)
        {"list", read_u64_list, "[", "EOF while parsing a list at line 1 column 1"},
        {"list", read_u64_list, "[ ", "EOF while parsing a list at line 1 column 2"},
        {"list", read_u64_list, "[1", "EOF while parsing a list at line 1 column 2"},
        {"list", read_u64_list, "[1,", "EOF while parsing a value at line 1 column 3"},
        {"list", read_u64_list, "[1,]", "trailing comma at line 1 column 4"},
        {"list", read_u64_list, "[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"list", read_u64_list, "[]a", "trailing characters at line 1 column 3"},
        // test_parse_object (BTreeMap<String, u32>)
        {"map", read_u64_map, "{", "EOF while parsing an object at line 1 column 1"},
        {"map", read_u64_map, "{ ", "EOF while parsing an object at line 1 column 2"},
        {"map", read_u64_map, "{1", "key must be a string at line 1 column 2"},
        {"map", read_u64_map, "{ \"a\"", "EOF while parsing an object at line 1 column 5"},
        {"map", read_u64_map, "{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"map", read_u64_map, "{\"a\" ", "EOF while parsing an object at line 1 column 5"},
        {"map", read_u64_map, "{\"a\" 1", "expected `:` at line 1 column 6"},
        {"map", read_u64_map, "{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"map", read_u64_map, "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"map", read_u64_map, "{\"a\":1 1", "expected `,` or `}` at line 1 column 8"},
        {"map", read_u64_map, "{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        {"map", read_u64_map, "{}a", "trailing characters at line 1 column 3"},
        // test_multiline_errors
        {"map", read_string_map, "{\n  \"foo\":\n \"bar\"", "EOF while parsing an object at line 3 column 6"},
    });
}

TEST(JsonReader, SerdeJsonRecordErrors) {
    // In the third case, the braces, key, colons, blanks and values up to the first Inner's
    // closing brace take 29 bytes, so the missing a is reported there. In the array form,
    // '{"Cat":[]}' fails at the closing bracket, byte 9. A third element is reported at its own
    // first byte, 16.
    check_cases({
        // test_parse_struct: errors inside a member point at the end of the offending value;
        // a missing field points past the closing brace.
        {"outer", read_outer, "{\"inner\": true}",
         "invalid type: boolean `true`, expected a sequence at line 1 column 14"},
        {"outer", read_outer, "{}", "missing field `inner` at line 1 column 2"},
        {"outer", read_outer, R"({"inner": [{"b": 42, "c": []}]})", "missing field `a` at line 1 column 29"},
        // test_parse_enum_errors, struct variant: the array form
        {"cat", read_cat_variant, "{\"Cat\":[]}",
         "invalid length 0, expected struct variant Animal::Cat with 2 elements at line 1 column 9"},
        {"cat", read_cat_variant, "{\"Cat\":[0]}",
         "invalid length 1, expected struct variant Animal::Cat with 2 elements at line 1 column 10"},
        {"cat", read_cat_variant, "{\"Cat\":[0, \"\", 2]}", "trailing characters at line 1 column 16"},
        {"cat", read_cat_variant, "{\"Cat\":[0, \"Kate\",]}", "trailing comma at line 1 column 19"},
        {"cat", read_cat_variant, "{\"Cat\":{\"age\": 2, \"name\": \"Kate\",}}", "trailing comma at line 1 column 34"},
    });
}

TEST(JsonReader, NestingLimitIsSerdeJsonRecursionLimit) {
    // test_stack_overflow: 127 levels are read, the 128th opening bracket is refused.
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    // The refused bracket itself is the error position, column 128, both when the input stops
    // unclosed and when it closes properly.
    EXPECT_EQ(error_of(ok, read_any), "");
    EXPECT_EQ(error_of(std::string(129, '['), read_any), "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(error_of(std::string(128, '[') + std::string(128, ']'), read_any),
              "recursion limit exceeded at line 1 column 128");
    // Skipped values have no limit (serde_json's ignore_value keeps its own stack).
    const std::string deep_text = std::string(100000, '[') + std::string(100000, ']');
    // 100000 levels would exceed the limit of read_seq and read_map, so this checks ignore_value
    // on its own. end() then confirms that nothing but the end remains.
    Reader deep(deep_text);
    EXPECT_TRUE(deep.ignore_value());
    EXPECT_TRUE(deep.end());
}

TEST(JsonReader, JobRecordErrors) {
    const ReadFn job = read_job_value;
    // Empty input reports column 0 because no byte was read, while two blanks report column 2. In
    // '{"id":1,"id":2}' the second key's closing quote is byte 12. The escaped key is caught as a
    // duplicate of language, so keys are compared after unescaping. In the long array, the extra 0
    // sits at byte 22. With '{"id":[1]}' the error is at column 6, the colon, so a container is
    // rejected before it is consumed. -0 counts as floating point -0.0 rather than integer 0. One
    // past the u64 maximum becomes a float. In the control-character pair, the tab is byte 13 in
    // the member string and byte 7 in the skipped one. The skipped string reports at column 6, one
    // byte before the tab.
    check_cases({
        {"job", job, "", "EOF while parsing a value at line 1 column 0"},
        {"job", job, "  ", "EOF while parsing a value at line 1 column 2"},
        // serde's derived visitor tests the members in declaration order after the closing brace
        {"job", job, R"({"id":1})", "missing field `absPath` at line 1 column 8"},
        {"job", job, R"({"id":1,"relPath":"a"} )", "missing field `absPath` at line 1 column 22"},
        {"job", job, "{\n\"id\":1}", "missing field `absPath` at line 2 column 7"},
        // a repeated key is refused before its colon; the blanks after the key are skipped first
        {"job", job, R"({"id":1,"id":2})", "duplicate field `id` at line 1 column 12"},
        {"job", job, R"({"id":1, "id" : 2})", "duplicate field `id` at line 1 column 14"},
        {"job", job, R"({"language":"a","\u006canguage":"b"})", "duplicate field `language` at line 1 column 31"},
        // array form: too short is an invalid length past the closing bracket, too long is
        // "trailing characters" at the first extra value
        {"job", job, R"([1,"/a","a","c"])", "invalid length 4, expected struct Job with 5 elements at line 1 column 16"},
        {"job", job, "[]", "invalid length 0, expected struct Job with 5 elements at line 1 column 2"},
        {"job", job, R"([1,"/a","a","c",true,0])", "trailing characters at line 1 column 22"},
        {"job", job, R"([1,"/a","a","c",true] [])", "trailing characters at line 1 column 23"},
        // neither object nor array
        {"job", job, "null", "invalid type: null, expected struct Job at line 1 column 4"},
        {"job", job, " false", "invalid type: boolean `false`, expected struct Job at line 1 column 6"},
        {"job", job, "-12", "invalid type: integer `-12`, expected struct Job at line 1 column 3"},
        {"job", job, "2.5e3", "invalid type: floating point `2500.0`, expected struct Job at line 1 column 5"},
        {"job", job, "\"j\"", "invalid type: string \"j\", expected struct Job at line 1 column 3"},
        {"job", job, "x", "expected value at line 1 column 1"},
        {"job", job, "nul", "EOF while parsing a value at line 1 column 3"},
        // member values of the wrong type
        {"job", job, R"({"id":"7"})", "invalid type: string \"7\", expected u64 at line 1 column 9"},
        {"job", job, R"({"id":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 8"},
        {"job", job, R"({"id":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 9"},
        {"job", job, R"({"id":-0})", "invalid type: floating point `-0.0`, expected u64 at line 1 column 8"},
        {"job", job, R"({"id":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 26"},
        {"job", job, R"({"id":[1]})", "invalid type: sequence, expected u64 at line 1 column 6"},
        {"job", job, R"({"id":{}})", "invalid type: map, expected u64 at line 1 column 6"},
        {"job", job, R"({"absPath":7})", "invalid type: integer `7`, expected a string at line 1 column 12"},
        {"job", job, R"({"wantDocSummaries":1})", "invalid type: integer `1`, expected a boolean at line 1 column 21"},
        {"job", job, R"({"wantDocSummaries":"yes"})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 25"},
        // malformed objects
        {"job", job, R"({"id":1,})", "trailing comma at line 1 column 9"},
        {"job", job, R"({"id":1 "x":2})", "expected `,` or `}` at line 1 column 9"},
        {"job", job, R"({id:1})", "key must be a string at line 1 column 2"},
        {"job", job, R"({"id":01})", "invalid number at line 1 column 8"},
        {"job", job, R"({"absPath":"a\qb"})", "invalid escape at line 1 column 15"},
        {"job", job, R"({"absPath":"\ud800x"})", "unexpected end of hex escape at line 1 column 19"},
        {"job", job, R"({"absPath":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 18"},
        // a control character: a member string consumes it, a skipped string does not
        {"job", job, "{\"absPath\":\"\t\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13"},
        {"job", job, "{\"x\":\"\t\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 6"},
        // values of unknown keys are read in full, with their own error texts
        {"job", job, R"({"x":[1,2 3]})", "expected `,` or `]` at line 1 column 11"},
        {"job", job, R"({"x":1.})", "invalid number at line 1 column 8"},
        {"job", job, R"({"x":{"a" 1}})", "expected `:` at line 1 column 11"},
    });
}

TEST(JsonReader, ReadsRecordsAsObjectOrArray) {
    // Each form must fill all five members with the same values, and id uses the u64 maximum to
    // test the top of the range. The second form shows that unknown keys with nested values are
    // skipped wherever they appear, and that a trailing \r\n counts as blanks for end(). The last
    // form shows that escaped keys match after unescaping and that \/ decodes in values.
    const char* forms[] = {
        R"({"id":18446744073709551615,"absPath":"/r/a.ts","relPath":"a.ts","language":"typescript","wantDocSummaries":true})",
        // keys in another order, unknown keys of every kind, blanks everywhere
        (" \t{ \"wantDocSummaries\" : true , \"extra\" : {\"k\": [1, -2.5e-3, null, \"s\\\"\", {}]} ,"
         " \"language\":\"typescript\",\"relPath\":\"a.ts\",\"absPath\":\"/r/a.ts\",\"id\":18446744073709551615}\r\n"),
        R"([18446744073709551615, "/r/a.ts", "a.ts", "typescript", true])",
        // escaped key names match the member names
        R"({"\u0069d":18446744073709551615,"abs\u0050ath":"\/r\/a.ts","relPath":"a.ts","language":"typescript","wantDocSummaries":true})",
    };
    for (const char* text : forms) {
        Reader reader(text);
        JobRecord job;
        ASSERT_TRUE(read_job(reader, job) && reader.end()) << text << ": " << reader.error().message();
        EXPECT_EQ(job.id, std::numeric_limits<std::uint64_t>::max());
        EXPECT_EQ(job.abs_path, "/r/a.ts");
        EXPECT_EQ(job.rel_path, "a.ts");
        EXPECT_EQ(job.language, "typescript");
        EXPECT_TRUE(job.want_doc_summaries);
    }
}

TEST(JsonReader, UnescapesStrings) {
    struct Case {
        std::string json;
        std::string value;
    };
    const Case cases[] = {
        {R"("")", ""},
        {R"("plain é ✓ 😀")", "plain é ✓ 😀"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u00E9\u2028")", "Aéé\u2028"},
        {R"("\uD83D\uDE00 and \ud83d\ude00")", "😀 and 😀"},
        {R"("a\u0000b")", std::string("a\0b", 3)},
        {"\"\x7f\"", "\x7f"},
    };
    for (const Case& c : cases) {
        Reader reader(c.json);
        std::string value;
        ASSERT_TRUE(reader.read_string(value) && reader.end()) << c.json << ": " << reader.error().message();
        EXPECT_EQ(value, c.value) << c.json;
    }
}

TEST(JsonReader, DescribesUnexpectedStringsLikeRustDebug) {
    // serde prints the unexpected string with Rust's `{:?}`: short escapes for \0 \t \n \r " \,
    // \u{...} for other controls, grapheme extenders and unprintable characters.
    struct Case {
        std::string json;
        std::string shown;
    };
    const Case cases[] = {
        {R"("a\"b\\c")", R"("a\"b\\c")"},
        {R"("\t\n\r\u0000")", R"("\t\n\r\0")"},
        {R"("\u0001\u001f\u007f")", R"("\u{1}\u{1f}\u{7f}")"},
        {R"("it's / é")", R"("it's / é")"},
        {R"("cafe\u0301")", R"("cafe\u{301}")"},
        {R"("\u00ad\u200b\ufeff")", R"("\u{ad}\u{200b}\u{feff}")"},
        {R"("\u00a0 \u3000")", R"("\u{a0} \u{3000}")"},
        {R"("😀\uDBFF\uDFFF")", R"("😀\u{10ffff}")"},
    };
    for (const Case& c : cases) {
        Reader reader(c.json);
        std::uint64_t v = 0;
        ASSERT_FALSE(reader.read_u64(v));
        // text is the message without the position suffix that message() adds.
        const std::string message = reader.error().text;
        EXPECT_EQ(message, "invalid type: string " + c.shown + ", expected u64") << c.json;
    }
}

TEST(JsonReader, DescribesUnexpectedNumbersLikeSerdeJson) {
    // Integers as written; floats through serde_json's own (non-round-trip) conversion, printed
    // the way the ryu crate prints them.
    struct Case {
        const char* json;
        const char* shown;
    };
    // An integer is shown as written while it fits u64 or i64, and one below the i64 minimum
    // becomes a float. Floats print in plain form up to 1e15 and switch to exponent form at 1e16.
    // At the small end, 0.00001 stays plain and 0.000001 becomes 1e-6. Exponents too small,
    // however extreme, give 0.0 rather than an error.
    const Case cases[] = {
        {"0", "integer `0`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        {"-9223372036854775809", "floating point `-9.223372036854776e18`"},
        {"1.0", "floating point `1.0`"},
        {"0.1", "floating point `0.1`"},
        {"1e15", "floating point `1000000000000000.0`"},
        {"1e16", "floating point `1e16`"},
        {"123.456e5", "floating point `12345600.0`"},
        {"0.00001", "floating point `0.00001`"},
        {"0.000001", "floating point `1e-6`"},
        {"-1.5E-7", "floating point `-1.5e-7`"},
        {"1e308", "floating point `1e308`"},
        {"1e-400", "floating point `0.0`"},
        {"-0.0", "floating point `-0.0`"},
        {"1e-2147483649", "floating point `0.0`"},
        {"0e999999999999", "floating point `0.0`"},
    };
    for (const Case& c : cases) {
        Reader reader(c.json);
        bool v = false;
        ASSERT_FALSE(reader.read_bool(v));
        EXPECT_EQ(reader.error().text, std::string("invalid type: ") + c.shown + ", expected a boolean") << c.json;
    }
}

TEST(JsonReader, BorrowsUnescapedStringsFromTheInput) {
    const std::string text = R"(["abc", "a\nb"])";
    Reader reader(text);
    std::vector<bool> borrowed;
    // read_str gives a view into the input for the plain 'abc'. Once the escape in 'a\nb' has to
    // be decoded, the view points outside the input.
    ASSERT_TRUE(reader.read_seq("a sequence", [&](Reader& r) {
        std::string_view s;
        if (!r.read_str(s)) return false;
        // A pointer range check is used because equal content alone cannot tell a borrowed view
        // from a copy.
        borrowed.push_back(s.data() >= text.data() && s.data() < text.data() + text.size());
        return true;
    }));
    EXPECT_EQ(borrowed, (std::vector<bool>{true, false}));
}

TEST(JsonReader, MessageWithoutPositionIsTheTextAlone) {
    EXPECT_EQ((Error{"trailing characters", 0, 0}.message()), "trailing characters");
    EXPECT_EQ((Error{"trailing characters", 3, 0}.message()), "trailing characters at line 3 column 0");
}

}  // namespace
}  // namespace tarnid::json
