#include "textutil/doc_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "js/patterns.h"
#include "js/text.h"
#include "textutil/comment_runs.h"

namespace tarnid {
namespace {

constexpr std::string_view kSplitReason = "a cut would split a surrogate pair";
const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

// Lines as the job driver hands them over: split at line feeds, one trailing CR removed.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        lines.push_back(piece);
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

struct Expected {
    std::optional<std::string> summary;
    bool declined = false;
};
const Expected kNone{};
Expected text(std::string s) { return {std::move(s), false}; }
const Expected kDeclined{std::nullopt, true};

void expect_lookup(const DocLookup& got, const Expected& want, const std::string& label) {
    EXPECT_EQ(got.summary, want.summary) << label;
    EXPECT_EQ(got.declined(), want.declined) << label;
    if (want.declined) {
        EXPECT_EQ(got.decline, kSplitReason) << label;
    }
}

struct LookupCase {
    const char* name;
    std::string source;
    std::size_t line;  // 1-based line of the declaration
    Expected want;
};

void run_lookup_cases(const std::vector<LookupCase>& cases) {
    for (const LookupCase& c : cases) {
        const std::vector<std::string_view> lines = split_lines(c.source);
        expect_lookup(doc_for_symbol(lines, c.line - 1), c.want, c.name);
    }
}

TEST(DocSummary, PythonDocstrings) {
    run_lookup_cases({
        {"one-line docstring", "def add(a, b):\n    \"\"\"Returns the sum.\"\"\"\n    return a + b\n", 1,
         text("Returns the sum.")},
        {"apostrophes, class line", "class Point:\n    '''A point in the plane.'''\n", 1,
         text("A point in the plane.")},
        {"async def", "async def run():\n    \"\"\"Runs the job.\"\"\"\n", 1, text("Runs the job.")},
        {"indented method", "class A:\n    def m(self):\n        \"\"\"Method doc text.\"\"\"\n", 2,
         text("Method doc text.")},
        // A too-short docstring decides: the comment above is not used.
        {"short docstring hides the comment above", "# Adds two numbers.\ndef f():\n    \"\"\"Doc.\"\"\"\n", 2,
         kNone},
        {"opens alone, closes three lines later",
         "def f():\n    \"\"\"\n    First line\n    second   line.\n    \"\"\"\n    return 1\n", 1,
         text("First line second line.")},
        {"closes mid-line", "def f():\n    \"\"\"Starts here\n    ends here.\"\"\" trailing\n", 1,
         text("Starts here ends here.")},
        {"never closes: nine more lines",
         "def f():\n    \"\"\"Start\n    a\n    b\n    c\n    d\n    e\n    f\n    g\n    h\n    i\n    j\n    k\n", 1,
         text("Start a b c d e f g h i")},
        {"other quotes do not close", "def f():\n    '''Mixed \"\"\" quotes\n    end.'''\n", 1,
         text("Mixed \"\"\" quotes end.")},
        {"one blank line before it", "def f():\n\n    \"\"\"After a blank line.\"\"\"\n", 1,
         text("After a blank line.")},
        {"two blank lines before it", "def f():\n\n\n    \"\"\"Too far away.\"\"\"\n", 1, kNone},
        {"code before it", "def f():\n    x = 1\n    \"\"\"Not a docstring.\"\"\"\n", 1, kNone},
        // A decorated definition that starts at its decorator: no docstring, the comment above.
        {"entry on a decorator line", "# Comment above.\n@cache\ndef f():\n    \"\"\"Cached value.\"\"\"\n", 2,
         text("Comment above.")},
        {"def line at the end of the file", "# Trailing def.\ndef f():", 2, text("Trailing def.")},
        {"not a def line", "x = 1\n    \"\"\"Looks like a docstring.\"\"\"\n", 1, kNone},
    });
}

TEST(DocSummary, BlockComments) {
    run_lookup_cases({
        {"one-line doc comment", "/** Adds two numbers. */\nfunction add() {}\n", 2, text("Adds two numbers.")},
        {"one-line plain comment, one blank line", "/* Adds two numbers. */\n\nfunction add() {}\n", 3,
         text("Adds two numbers.")},
        {"two blank lines", "/* Adds two numbers. */\n\n\nfunction add() {}\n", 4, kNone},
        {"empty one-line comment", "/** */\nfunction f() {}\n", 2, kNone},
        {"text on the opening line, closer alone above", "/** Opening text here.\n */\nfunction f() {}\n", 3,
         text("Opening text here.")},
        {"opening line text plus the line below",
         "/** Opening text\n * and more. */\nint f();\n", 3, kNone},
        {"unterminated opener two lines up", "/** Opening text here.\n\nint f();\n", 3, text("Opening text here.")},
        {"opener alone two up, text below it", "/*\n   Body text here.\nint f();\n", 3, kNone},
        // Step 2 stops on the text line; no line comment there either.
        {"three-line block", "/**\n * Text line.\n */\nfunction f() {}\n", 4, kNone},
        {"closing text line", "/* First part\n   second part */\nfunction f() {}\n", 3, kNone},
        {"opener alone and closer", "/**\n */\nfunction f() {}\n", 3, kNone},
        {"only closers above", "*/\n*/\nfunction f() {}\n", 3, kNone},
        {"a one-byte line above", "}\nfunction f() {}\n", 2, kNone},
        // The closer is removed only at the end of the line, so the code stays in the text.
        {"comment, then code on the same line", "/* Adds things. */ int x;\nint f();\n", 2,
         text("Adds things. */ int x;")},
        {"declaration on the first line", "function f() {}\n", 1, kNone},
        {"blank first line", "\nfunction f() {}\n", 2, kNone},
    });
}

TEST(DocSummary, LineComments) {
    run_lookup_cases({
        {"three slash-slash lines", "// One.\n// Two.\n// Three.\nfunction f() {}\n", 4, text("One. Two. Three.")},
        {"stops at code", "x = 1;\n// Only this line.\nfunction f() {}\n", 3, text("Only this line.")},
        {"triple-slash block stops at a double-slash line", "// Plain.\n/// Doc one.\n/// Doc two.\nfn f() {}\n",
         4, text("Doc one. Doc two.")},
        // In a "//" block a "///" line belongs to it and keeps its third slash.
        {"double-slash block takes a triple-slash line", "/// Triple.\n// Double.\nfn f() {}\n", 3,
         text("/ Triple. Double.")},
        {"one blank line between", "// Blank gap doc.\n\nfunction f() {}\n", 3, text("Blank gap doc.")},
        {"two blank lines between", "// Blank gap doc.\n\n\nfunction f() {}\n", 4, kNone},
        {"blank line inside the run ends it", "// Upper part.\n\n// Lower part.\nfunction f() {}\n", 4,
         text("Lower part.")},
        {"indented, tabs inside", "\t// Indented\t\tcomment.\n\tfunction f() {}\n", 2, text("Indented comment.")},
        {"hash comments lose one hash", "# First line.\n##   Second   line.\ndef f():\n    pass\n", 3,
         text("First line. # Second line.")},
        {"shebang directly above", "#!/usr/bin/env python\ndef main():\n    pass\n", 2, kNone},
        // The upward walk takes every line that begins with "#", a shebang too.
        {"shebang above a hash comment", "#!/bin/sh\n# Runs it.\nfoo() {\n", 3, text("!/bin/sh Runs it.")},
        {"too short after joining", "// a\n// b\nfunction f() {}\n", 3, kNone},
        {"CRLF lines", "// Windows line one.\r\n// Two.\r\nfunction f() {}\r\n", 3, text("Windows line one. Two.")},
    });
}

TEST(DocSummary, SummaryLengthsAndCuts) {
    const std::string a80(80, 'a');
    const std::string a81(81, 'a');
    const std::string e_acute = "\xC3\xA9";  // one unit, two bytes
    std::string e80, e81;
    for (int i = 0; i < 80; ++i) e80 += e_acute;
    e81 = e80 + e_acute;
    std::string e77;
    for (int i = 0; i < 77; ++i) e77 += e_acute;

    struct Case {
        const char* name;
        std::string input;
        Expected want;
    };
    const std::vector<Case> cases = {
        {"empty", "", kNone},
        {"white space only", " \t\xC2\xA0\xE3\x80\x80 ", kNone},
        {"four units", "Doc.", kNone},
        {"five units", "Docs.", text("Docs.")},
        {"four units after collapsing", "  a \t b  ", kNone},
        {"JavaScript white-space runs", "a\xC2\xA0\xE3\x80\x80\tb\n\r\vc", text("a b c")},
        {"U+0085 is no white space", "ab\xC2\x85" "cd", text("ab\xC2\x85" "cd")},
        {"80 ASCII units stay", a80, text(a80)},
        {"81 ASCII units are cut", a81, text(std::string(77, 'a') + "...")},
        {"80 units after collapsing tabs", std::string(40, 'a') + "\t\t\t" + std::string(39, 'b'),
         text(std::string(40, 'a') + " " + std::string(39, 'b'))},
        {"80 two-byte units stay", e80, text(e80)},
        {"81 two-byte units are cut", e81, text(e77 + "...")},
        {"astral pair ends at unit 80", std::string(78, 'a') + kGrin, text(std::string(78, 'a') + kGrin)},
        {"astral pair at units 80-81", std::string(79, 'a') + kGrin, text(std::string(77, 'a') + "...")},
        {"astral pair ends at the cut", std::string(75, 'a') + kGrin + "bbbb",
         text(std::string(75, 'a') + kGrin + "...")},
        {"astral pair across the cut", std::string(76, 'a') + kGrin + "bbbb", kDeclined},
    };
    for (const Case& c : cases) expect_lookup(summarise_doc(c.input), c.want, c.name);
}

TEST(DocSummary, LookupsGoThroughTheSummary) {
    const std::string long_text = std::string(76, 'x') + kGrin + " tail";
    run_lookup_cases({
        {"docstring cut splits a pair", "def f():\n    \"\"\"" + long_text + "\"\"\"\n", 1, kDeclined},
        {"block comment cut splits a pair", "/** " + long_text + " */\nint f();\n", 2, kDeclined},
        {"line comments cut", "// " + std::string(50, 'a') + "\n// " + std::string(40, 'b') + "\nint f();\n", 3,
         text(std::string(50, 'a') + " " + std::string(26, 'b') + "...")},
        {"docstring white space collapsed", "def f():\n    \"\"\"Tabs\t\tand   spaces.\"\"\"\n", 1,
         text("Tabs and spaces.")},
    });
}

// The summary collapses white space as it reads, and stops reading once its cut is known; it must
// answer as the pattern-based definition does: every run of white space replaced by one space,
// the ends trimmed, then measured and cut.
TEST(DocSummary, SummaryAgreesWithTheWhiteSpacePattern) {
    const std::vector<std::string> alphabet = {"a", "b", " ", "\t", "\n", "\r", "\xC2\xA0", "\xE3\x80\x80",
                                               "\xE2\x80\x8A", "\xC2\x85", "\xE2\x80\x8B", "\xEF\xBB\xBF",
                                               "\xC3\xA9", kGrin};
    std::mt19937 random(17);
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const std::size_t length = random() % 140;
        for (std::size_t k = 0; k < length; ++k) input += alphabet[random() % alphabet.size()];
        const std::string collapsed = WHITESPACE_RUN_RE().replace_all(input, " ");
        const std::string_view t = js_trim(collapsed);
        Expected want = kNone;
        if (utf16_len(t) > 80) {
            const auto head = utf16_prefix(t, 77);
            want = head ? text(std::string(*head) + "...") : kDeclined;
        } else if (utf16_len(t) >= 5) {
            want = text(std::string(t));
        }
        expect_lookup(summarise_doc(input), want, input);
    }
}

// One finder serves all the lookups of a file, remembering lines and comment runs it has read;
// whatever the order of the lookups, each answers as a lookup on its own does.
TEST(DocSummary, OneFinderAnswersLikeSeparateLookups) {
    std::string source =
        "#!/usr/bin/env tool\n\n# hash one\n#[inline] pub fn a() {}\n#[inline] pub fn b() {}\n\n"
        "#[derive(Debug)]\npub struct S;\n// slashes one\n/// three\n// slashes two\nint f();\n"
        "/// doc one\n///   doc two\n\nint g();\n/** one-line block doc */\nint h();\n"
        "def p():\n    \"\"\"Docstring of p.\"\"\"\n    pass\n/*\n * ignored\n */\nint q();\n";
    for (int k = 0; k < 120; ++k) source += "#[attr" + std::to_string(k) + "] pub fn r" + std::to_string(k) + "() {}\n";
    for (int k = 0; k < 40; ++k) source += "// " + std::string(k % 7 == 0 ? 0 : 9, 'w') + "\n";
    source += "int last();\n";
    const std::vector<std::string_view> lines = split_lines(source);

    std::vector<std::size_t> order(lines.size() + 2);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::vector<std::size_t>> orders = {order, {order.rbegin(), order.rend()}};
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    orders.push_back(order);
    for (const auto& o : orders) {
        DocFinder finder(lines);
        for (const std::size_t i : o) {
            const DocLookup alone = doc_for_symbol(lines, i);
            const DocLookup shared = finder.find(i);
            EXPECT_EQ(shared.summary, alone.summary) << "line " << i;
            EXPECT_EQ(shared.decline, alone.decline) << "line " << i;
        }
    }
    // A run of attribute lines is one "#" comment run to every declaration below it.
    EXPECT_EQ(doc_for_symbol(lines, 4).summary, "hash one [inline] pub fn a() {}");
    EXPECT_EQ(doc_for_symbol(lines, 11).summary, "slashes one / three slashes two");
    EXPECT_EQ(doc_for_symbol(lines, 15).summary, "doc one doc two");
}


// The line-comment step as plainly as it can be said: the run above is walked from line k up to
// its top on every look-up, its lines are joined with single spaces and the whole is summarised.
DocLookup plain_line_comments(const std::vector<std::string_view>& lines, std::size_t i) {
    if (i == 0) return DocLookup::none();
    std::size_t k = i - 1;
    if (k >= lines.size() || js_trim(lines[k]).empty()) {
        if (i < 2) return DocLookup::none();
        k = i - 2;
    }
    if (k >= lines.size()) return DocLookup::none();
    const std::string_view t = js_trim(lines[k]);
    std::string_view marker;
    if (t.starts_with("///")) {
        marker = "///";
    } else if (t.starts_with("//")) {
        marker = "//";
    } else if (t.starts_with('#') && !t.starts_with("#!")) {
        marker = "#";
    } else {
        return DocLookup::none();
    }
    std::size_t top = k;
    while (top > 0 && js_trim_start(lines[top - 1]).starts_with(marker)) --top;
    std::string joined;
    for (std::size_t m = top; m <= k; ++m) {
        if (m > top) joined += ' ';
        joined += js_trim(js_trim(lines[m]).substr(marker.size()));
    }
    return summarise_doc(joined);
}

void expect_same(const DocLookup& got, const DocLookup& want, const std::string& label) {
    EXPECT_EQ(got.summary, want.summary) << label;
    EXPECT_EQ(got.decline, want.decline) << label;
}

// Comment runs are read once, only as far as asked, and answered from what was read; over texts
// that mix every comment form with blank lines, shebangs, decorators, padded and empty comment
// lines and long runs, looked up in random order, they answer as the plain walk does, and one
// finder answers as a finder per look-up does.
TEST(DocSummary, CommentRunsAnswerAsThePlainWalk) {
    const std::string padding(300, ' ');
    const std::vector<std::string> kinds = {
        "", "   ", "\t", "#", "# ", "#   hash text", "##", "#!/bin/sh", "#[inline]", "#[A] function f() {}",
        "  # indented hash", "#\t\t", "\xC2\xA0# after a no-break space", "//", "// slash text", "///",
        "/// triple text", "////", "  //   padded   ", "//" + padding, padding + "# far" + padding,
        "/** one-line block doc */", "/*", " * star line", " */", "/* x */ code();", "@decorator",
        "@decorator(a,", "    b)", "def f():", "    \"\"\"Docstring here.\"\"\"", "pub fn f() {}",
        "# " + std::string(60, 'w'), "// " + std::string(76, 'x') + kGrin + " tail", "/// " + kGrin + kGrin};
    std::mt19937 random(29);
    for (int round = 0; round < 300; ++round) {
        // Runs of one kind of line, some long, so that many look-ups share a run.
        std::string source;
        const std::size_t chunks = 1 + random() % 30;
        for (std::size_t c = 0; c < chunks; ++c) {
            const std::string& line = kinds[random() % kinds.size()];
            const std::size_t repeat = random() % 4 == 0 ? 1 + random() % 60 : 1 + random() % 3;
            for (std::size_t r = 0; r < repeat; ++r) source += line + (random() % 8 == 0 ? "\r\n" : "\n");
        }
        const std::vector<std::string_view> lines = split_lines(source);
        std::vector<std::size_t> order(lines.size() + 2);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::shuffle(order.begin(), order.end(), random);

        LineCommentRuns runs(lines);
        DocFinder finder(lines);
        for (const std::size_t i : order) {
            const std::string label = "round " + std::to_string(round) + ", line " + std::to_string(i);
            expect_same(runs.summary_above(i), plain_line_comments(lines, i), label);
            expect_same(finder.find(i), doc_for_symbol(lines, i), label);
        }
        if (HasFailure()) return;
    }
}

// A run of 200,000 comment lines, nearly all empty, over a few thousand declarations that
// continue it, each form alone: every look-up, in any order, answers from the text above it.
TEST(DocSummary, LongCommentRunOverManyDeclarations) {
    constexpr std::size_t kRunLines = 200000;
    constexpr std::size_t kDeclarations = 3000;
    struct Case {
        std::string marker;
        std::string declaration;  // the declaration lines, each followed by its number
    };
    const std::vector<Case> cases = {
        {"#", "#[A] function f"},
        {"  #", "#[inline] pub fn g"},
        {"//", "// note"},
        {"///", "/// doc"},
    };
    std::mt19937 random(41);
    for (const Case& c : cases) {
        std::string source;
        for (std::size_t n = 0; n < kRunLines; ++n) {
            source += c.marker;
            // A word now and then, the summary's first few units.
            if (n % 60000 == 59999) source += " word" + std::to_string(n);
            source += '\n';
        }
        for (std::size_t n = 0; n < kDeclarations; ++n) source += c.declaration + std::to_string(n) + "() {}\n";
        const std::vector<std::string_view> lines = split_lines(source);

        // Only the lines with text count; twenty of them run past 80 units.
        std::vector<std::size_t> texts;
        const std::size_t prefix = js_trim(c.marker).size();
        for (std::size_t m = 0; m < lines.size() && texts.size() < 20; ++m) {
            if (!js_trim(js_trim(lines[m]).substr(prefix)).empty()) texts.push_back(m);
        }
        std::vector<std::size_t> order;
        for (std::size_t n = kRunLines - 2; n <= lines.size(); ++n) order.push_back(n);
        for (std::size_t n = 0; n < 3000; ++n) order.push_back(random() % lines.size());
        std::shuffle(order.begin(), order.end(), random);
        DocFinder finder(lines);
        for (const std::size_t i : order) {
            std::string joined;
            for (const std::size_t m : texts) {
                if (m + 1 > i) break;
                joined += std::string(js_trim(js_trim(lines[m]).substr(prefix))) + " ";
            }
            expect_same(finder.find(i), summarise_doc(joined), c.marker + " line " + std::to_string(i));
        }
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarnid
