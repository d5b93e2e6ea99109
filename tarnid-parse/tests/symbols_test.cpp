// Symbol records from hand-made outlines and line lists: signatures and their cuts, the record
// passes (entries, exports, qualified names) and the text the encoder writes from them, ids
// included.
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "result/encoders.h"
#include "textutil/signature.h"

namespace tarnid {
namespace {

const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const std::string kEacute = "\xC3\xA9";        // one unit, two bytes
const std::string kNbsp = "\xC2\xA0";          // JavaScript white space, two bytes

std::string repeat(const std::string& piece, std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k) out += piece;
    return out;
}

// Builds the export set from the outline's own exports and hands describe_symbols views into
// `text`, which stays alive for the whole call.
SymbolDescription describe(const Outline& outline, const std::vector<std::string>& text) {
    const std::vector<std::string_view> lines(text.begin(), text.end());
    return describe_symbols(outline, export_name_set(outline.exports), lines);
}

// "{container}.{name}" of record k, as the encoder writes it.
std::optional<std::string> qualified_name(const std::vector<SymbolRecord>& records, std::size_t k) {
    // container is an index into the same vector, so the prefix is only the containing record's
    // own name and never a chain of names.
    const SymbolRecord& r = records[k];
    if (r.container == SymbolRecord::kNoContainer) return std::nullopt;
    return std::string(records[r.container].name) + "." + std::string(r.name);
}

// Every signature case uses one entry named sym, so only the kind, the lines and the end line
// vary.
Outline one_entry(std::string kind, std::uint32_t line, std::optional<std::uint32_t> end_line) {
    Outline outline;
    outline.entries.push_back({"sym", std::move(kind), line, end_line});
    return outline;
}

struct SignatureCase {
    const char* what;
    std::vector<std::string> lines;
    std::string kind;
    std::uint32_t line;
    std::optional<std::uint32_t> end_line;
    std::optional<std::string> signature;
};

// A set reason means the whole description was declined, so it is checked before the single record
// is looked at.
void expect_signatures(const std::vector<SignatureCase>& cases) {
    for (const SignatureCase& c : cases) {
        const SymbolDescription d = describe(one_entry(c.kind, c.line, c.end_line), c.lines);
        ASSERT_FALSE(d.reason) << c.what;
        ASSERT_EQ(d.records.size(), 1u) << c.what;
        EXPECT_EQ(d.records[0].signature, c.signature) << c.what;
    }
}

TEST(SymbolSignature, DeclarationLineContinuedAndCutBeforeBody) {
    std::vector<std::string> ten_params = {"function f("};
    // ten_params is 11 lines: the opener, a1 to a9 each on its own line, then the close. Eight
    // appended lines stop at a8, each joined to the text before it by a single space.
    for (int k = 1; k <= 9; ++k) ten_params.push_back("a" + std::to_string(k) + ",");
    ten_params.push_back(") {}");

    expect_signatures({
        {"parameter list over three lines",
         {"export function f(a: number,", "    b: string,", "    c: boolean): void {", "  return;", "}"},
         "function", 1, 5, "export function f(a: number, b: string, c: boolean): void"},
        {"method continues too", {"  run(a,", "      b) {", "  }"}, "method", 1, 3, "run(a, b)"},
        {"python definition loses its colon", {"def run(self, x):", "    pass"}, "method", 1, 2, "def run(self, x)"},
        {"brace and the blanks before it go", {"fn main() -> Result<(), E>   {", "}"}, "function", 1, 2,
         "fn main() -> Result<(), E>"},
        {"brace inside the parameter list does not cut", {"function f(opts = {}) {", "}"}, "function", 1, 2,
         "function f(opts = {})"},
        {"object type after a colon is passed over", {"function g(): { a: number } {", "}"}, "function", 1, 2,
         "function g(): { a: number }"},
        {"nested braces of a type are counted", {"function h(): { a: { b: 1 } } {", "}"}, "function", 1, 2,
         "function h(): { a: { b: 1 } }"},
        {"a type that never closes cuts nothing", {"const x: { a: number,"}, "variable", 1, 1,
         "const x: { a: number,"},
        {"brace inside brackets does not cut", {"let xs = [{a: 1}];"}, "variable", 1, 1, "let xs = [{a: 1}];"},
        {"a leading brace keeps the text whole", {"{ a }"}, "unknown", 1, 1, "{ a }"},
        {"trailing colon with blanks", {"case X :"}, "unknown", 1, 1, "case X"},
        {"a class keeps its heritage and gets no member list",
         {"export class Foo extends Bar {", "  a: number;", "  b(): void {}", "}"}, "class", 1, 4,
         "export class Foo extends Bar"},
        {"only functions and methods continue", {"class A(Base,", "        Other):", "    pass"}, "class", 1, 3,
         "class A(Base,"},
        {"an empty line ends the continuation", {"function f(a,", "", "  b) {", "}"}, "function", 1, 4,
         "function f(a,"},
        {"a blank line is appended as empty text", {"function f(a,", "   ", "b) {", "}"}, "function", 1, 4,
         "function f(a,  b)"},
        {"the end of the file ends the continuation", {"function f(a,", "b,"}, "function", 1, 2,
         "function f(a, b,"},
        {"at most eight lines are appended", ten_params, "function", 1, 11,
         "function f( a1, a2, a3, a4, a5, a6, a7, a8,"},
        {"line past the end of the file", {"a"}, "function", 5, 5, std::nullopt},
        {"empty declaration line", {"", "x"}, "variable", 1, 1, std::nullopt},
        {"nothing left after the opener", {"{"}, "unknown", 1, 1, std::nullopt},
        {"white space trimmed at both ends", {"\t " + kNbsp + "type A = B;\xEF\xBB\xBF "}, "type", 1, 1, "type A = B;"},
    });
}

// The declaration line is found past decorator and attribute lines, even when a decorator's
// parenthesised argument spans three lines, and its body brace is then cut as usual.
TEST(SymbolSignature, PassesOverDecoratorLines) {
    expect_signatures({
        {"decorator with a parenthesised argument over three lines",
         {"@Component({", "  selector: 'x',", "})", "export class App {", "}"}, "class", 1, 5, "export class App"},
        {"python decorator", {"@dataclass", "class P:", "    x: int"}, "class", 1, 3, "class P"},
        {"rust attribute", {"#[derive(Debug)]", "pub struct S {", "}"}, "class", 1, 3, "pub struct S"},
    });
}

// The limit is 120 UTF-16 units; longer text keeps 117 units and gets "...", 120 in all. After 115
// x the emoji takes units 116 and 117, and the cut falls just after it. After 116 x it takes 117
// and 118, but the total is exactly 120, so nothing is cut.
TEST(SymbolSignature, CutAt120Units) {
    expect_signatures({
        {"120 ASCII units stay whole", {std::string(120, 'a')}, "unknown", 1, 1, std::string(120, 'a')},
        {"121 ASCII units", {std::string(121, 'a')}, "unknown", 1, 1, std::string(117, 'a') + "..."},
        {"the cut keeps a trailing blank", {std::string(116, 'a') + " bbbb"}, "unknown", 1, 1,
         std::string(116, 'a') + " ..."},
        {"two-byte characters count one unit", {repeat(kEacute, 121)}, "unknown", 1, 1,
         repeat(kEacute, 117) + "..."},
        {"60 astral characters are 120 units", {repeat(kGrin, 60)}, "unknown", 1, 1, repeat(kGrin, 60)},
        {"astral character ending at unit 117", {std::string(115, 'x') + kGrin + "yyyy"}, "unknown", 1, 1,
         std::string(115, 'x') + kGrin + "..."},
        {"astral character across unit 117 but no cut", {std::string(116, 'x') + kGrin + "yy"}, "unknown", 1, 1,
         std::string(116, 'x') + kGrin + "yy"},
    });
}

TEST(SymbolSignature, MemberLists) {
    std::vector<std::string> eleven = {"type T = {"};
    for (int k = 1; k <= 11; ++k) eleven.push_back("  m" + std::to_string(k) + ": number;");
    eleven.push_back("}");
    std::vector<std::string> eight(eleven.begin(), eleven.begin() + 9);
    eight.push_back("}");
    std::vector<std::string> nine(eleven.begin(), eleven.begin() + 10);
    nine.push_back("}");

    std::vector<std::string> far_member = {"interface W {"};
    far_member.resize(60);
    far_member.push_back("  a: 1;");  // index 60: the last line scanned
    far_member.push_back("  b: 2;");
    far_member.push_back("}");

    // With a member list, export and extends or implements are dropped, modifiers such as readonly
    // and pub(crate) and a trailing ? are stripped from names, and at most eight names come before
    // the ellipsis. The list is held to 140 units. "interface I { " is 14 units, so 124 n plus "
    // }" make 140 and stay whole. With 125 n, 123 are kept to reach 137, followed by the ellipsis
    // and a brace.
    expect_signatures({
        {"export and extends go only with a member list",
         {"export interface Props extends Base {", "  a: string;", "  b?: number;", "  onClick(): void;", "}"},
         "interface", 1, 5, "interface Props { a, b, onClick }"},
        {"implements clause", {"export interface P implements Q, R {", "  a: 1;", "}"}, "interface", 1, 3,
         "interface P { a }"},
        {"eleven members: eight and an ellipsis", eleven, "type", 1, 13,
         "type T = { m1, m2, m3, m4, m5, m6, m7, m8, \u2026 }"},
        {"eight members: no ellipsis", eight, "type", 1, 10, "type T = { m1, m2, m3, m4, m5, m6, m7, m8 }"},
        {"nine members", nine, "type", 1, 11, "type T = { m1, m2, m3, m4, m5, m6, m7, m8, \u2026 }"},
        {"statements, repeats and deep lines are no members",
         {"interface F {", "  if (x) {", "  a: 1;", "  a(): void;", "  return (y)", "       deep: 1;",
          "  readonly r: string;", "  pub(crate) p: u8,", "\tt?: T;", "}"},
         "interface", 1, 10, "interface F { a, r, p, t }"},
        {"scan stops at the end line", {"interface A {", "  a: 1;", "}", "  b: 2;"}, "interface", 1, 3,
         "interface A { a }"},
        {"scan covers 60 lines after the declaration", far_member, "interface", 1, 63, "interface W { a }"},
        {"struct kind", {"pub struct S {", "    pub(crate) x: u8,", "    y: u8,", "}"}, "struct", 1, 4,
         "pub struct S { x, y }"},
        {"no end line, no member list", {"interface A {", "  a: 1;", "}"}, "interface", 1, std::nullopt,
         "interface A"},
        {"one-line interface", {"interface A { a: 1 }", "  b: 2;"}, "interface", 1, 1, "interface A"},
        {"no members keeps export and extends", {"export interface E extends X {", "}"}, "interface", 1, 2,
         "export interface E extends X"},
        {"140 units stay whole", {"interface I {", "  " + std::string(124, 'n') + ": 1;", "}"}, "interface", 1, 3,
         "interface I { " + std::string(124, 'n') + " }"},
        {"141 units become 137 and an ellipsis with a brace",
         {"interface I {", "  " + std::string(125, 'n') + ": 1;", "}"}, "interface", 1, 3,
         "interface I { " + std::string(123, 'n') + "\u2026}"},
        {"a member list is not held to 120 units",
         {"interface " + std::string(110, 'L') + " {", "  a: 1;", "}"}, "interface", 1, 3,
         "interface " + std::string(110, 'L') + " { a }"},
    });
}

// Declarations that share a line share the work on it, never each other's summary: each gets
// what it would get alone, whatever its kind and end line, and none holds a copy of a long line.
TEST(SymbolSignature, DeclarationsSharingALineGetWhatEachWouldGetAlone) {
    const std::string wide = repeat("const v = f(1), ", 20000);  // no body brace: cut at 117 units
    const std::vector<std::string> lines = {
        "export interface A extends B { x: number } export function g(a: number) { return a; } "
        "export class C { m(x) { return x; } } export interface D {",
        "  x: number;",
        "  y(): void;",
        "}",
        "function h(a, b) { return 1; } class K {} function open(",
        "  a,",
        "  b) {",
        "}",
        "@decorate(wide(" + wide,
        wide + ")) class Late {}",
    };
    Outline outline;
    outline.entries = {
        {"A", "interface", 1, 1},     {"g", "function", 1, 1},       {"C", "class", 1, 1},
        {"m", "method", 1, 1},        {"D", "interface", 1, 4},      {"E", "type", 1, 3},
        {"F", "interface", 1, 2},     {"v", "variable", 1, std::nullopt}, {"h", "function", 5, 5},
        {"K", "class", 5, 5},         {"open", "function", 5, 8},    {"open2", "method", 5, 7},
        {"Late", "class", 9, 10},     {"late", "function", 9, std::nullopt}, {"deco", "unknown", 9, 9},
    };
    const SymbolDescription together = describe(outline, lines);
    ASSERT_FALSE(together.reason);
    ASSERT_EQ(together.records.size(), outline.entries.size());
    for (std::size_t k = 0; k < outline.entries.size(); ++k) {
        const OutlineEntry& e = outline.entries[k];
        Outline alone;
        alone.entries.push_back(e);
        const SymbolDescription single = describe(alone, lines);
        ASSERT_EQ(single.records.size(), 1u) << e.name;
        EXPECT_EQ(together.records[k].signature, single.records[0].signature) << e.name;
        if (together.records[k].signature) {
            EXPECT_LT(together.records[k].signature->capacity(), 1024u) << e.name;
        }
    }
    // Made from line 1: cut before its first body, and with member lists that end where each
    // declaration's end line says.
    EXPECT_EQ(together.records[0].signature, "export interface A extends B");
    EXPECT_EQ(together.records[4].signature, "interface A { x, y }");
    EXPECT_EQ(together.records[5].signature, "interface A { x, y }");
    EXPECT_EQ(together.records[6].signature, "interface A { x }");
    // Line 5 continues over lines 6 and 7 for the functions, and is cut before h's body anyway.
    EXPECT_EQ(together.records[9].signature, "function h(a, b)");
    EXPECT_EQ(together.records[10].signature, "function h(a, b)");
    // The decorator's arguments are still open on the window's last line: the decorator line is used.
    EXPECT_EQ(together.records[12].signature, ("@decorate(wide(" + wide).substr(0, 117) + "...");
    EXPECT_EQ(together.records[13].signature, together.records[12].signature);
}

TEST(SymbolSignature, CutInsideSurrogatePairDeclinesTheCall) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string kind;
        std::uint32_t end_line;
    };
    // Case one: 116 x put the emoji at units 117 and 118 of 121, so the 117-unit cut splits it.
    // Case two: "interface", a space and 126 x make 136 units, so the emoji takes units 137 and
    // 138. The list text reaches 144 units, over 140, so the 137-unit cut splits the emoji.
    const Case cases[] = {
        {"plain signature", {std::string(116, 'x') + kGrin + "yyy"}, "unknown", 1},
        {"member list", {"interface " + std::string(126, 'x') + kGrin + " {", "  a: 1;", "}"}, "interface", 3},
    };
    for (const Case& c : cases) {
        // A good record before the failing one is discarded with it.
        std::vector<std::string> lines = c.lines;
        lines.push_back("function ok() {}");
        Outline outline;
        // ok's start line is lines.size(), the appended last line.
        outline.entries.push_back({"ok", "function", static_cast<std::uint32_t>(lines.size()), std::nullopt});
        outline.entries.push_back({"bad", c.kind, 1, c.end_line});
        const SymbolDescription d = describe(outline, lines);
        EXPECT_EQ(d.reason, std::optional<std::string_view>("a cut would split a surrogate pair")) << c.what;
        EXPECT_TRUE(d.records.empty()) << c.what;
    }
}

TEST(SymbolRecords, LocalVariableFilter) {
    struct Case {
        std::string line;
        std::string kind;
        bool exported;
        bool kept;
    };
    // From the cases: a variable or constant whose line starts with more than two white-space
    // characters is dropped as a local unless it is exported, and those characters are counted as
    // characters, not bytes. A function is kept at any depth. A wholly blank line counts as deep,
    // while an empty one does not.
    const Case cases[] = {
        {"    const x = 1;", "variable", false, false},
        {"  const x = 1;", "variable", false, true},
        {"   const x = 1;", "variable", false, false},
        {"    const x = 1;", "variable", true, true},
        {"    X = 1", "constant", false, false},
        {"    def x():", "function", false, true},
        {"\t\t\tlet x", "variable", false, false},
        {kNbsp + kNbsp + "x = 1", "variable", false, true},  // two characters, four bytes
        {kNbsp + kNbsp + kNbsp + "x = 1", "variable", false, false},
        {"     ", "variable", false, false},
        {"", "variable", false, true},
    };
    for (const Case& c : cases) {
        Outline outline;
        outline.entries.push_back({"x", c.kind, 1, 1});
        // The export has the entry's name, so it marks the entry exported rather than adding a
        // record of its own.
        if (c.exported) outline.exports.push_back({"x", "variable", 1, std::nullopt, std::nullopt});
        const SymbolDescription d = describe(outline, {c.line});
        ASSERT_EQ(d.records.size(), c.kept ? 1u : 0u) << "'" << c.line << "' " << c.kind;
        if (c.kept) {
            EXPECT_EQ(d.records[0].exported, c.exported);
        }
    }

    // A line index past the end is no local.
    Outline outline;
    outline.entries.push_back({"x", "variable", 4, 4});
    EXPECT_EQ(describe(outline, {"    a"}).records.size(), 1u);
}

TEST(SymbolRecords, DuplicateNameAndLineKeepsTheFirst) {
    Outline outline;
    outline.entries = {
        {"f", "function", 1, 3}, {"f", "method", 1, 3}, {"f", "function", 2, 3}, {"g", "function", 1, 1},
        // Skipped as a local, but its key still hides the next entry.
        {"v", "variable", 3, 3}, {"v", "function", 3, 3},
    };
    const SymbolDescription d = describe(outline, {"def f():", "def f():", "        v = 1"});
    ASSERT_EQ(d.records.size(), 3u);
    EXPECT_EQ(d.records[0].kind, "function");
    EXPECT_EQ(d.records[0].line, 1u);
    EXPECT_EQ(d.records[1].line, 2u);
    EXPECT_EQ(d.records[2].name, "g");
}

TEST(SymbolRecords, AtMostTenThousandEntryRecords) {
    Outline outline;
    for (std::uint32_t k = 0; k <= 10000; ++k) {
        outline.entries.push_back({"f" + std::to_string(k), "function", k + 1, std::nullopt});
    }
    outline.exports = {
        {"f10000", "function", 1, std::nullopt, std::nullopt},  // an entry beyond the limit still hides it
        {"e", "variable", 1, std::nullopt, std::nullopt},
    };
    const SymbolDescription d = describe(outline, {});
    ASSERT_EQ(d.records.size(), 10001u);
    EXPECT_EQ(d.records[9999].name, "f9999");
    EXPECT_EQ(d.records[10000].name, "e");

    // The limit counts records, not entries: a filtered local makes room for one more.
    Outline with_local;
    with_local.entries.push_back({"local", "variable", 1, 1});
    for (std::uint32_t k = 0; k < 10000; ++k) {
        with_local.entries.push_back({"g" + std::to_string(k), "function", k + 2, std::nullopt});
    }
    // local is six spaces deep and is dropped, so g0 to g9999 all fit within the 10000.
    const SymbolDescription d2 = describe(with_local, {"      local = 1"});
    ASSERT_EQ(d2.records.size(), 10000u);
    EXPECT_EQ(d2.records.back().name, "g9999");
}

TEST(SymbolRecords, ExportOnlyRecordsFollowEntryRecords) {
    Outline outline;
    outline.entries = {{"a", "function", 5, 6}};
    // From the expected records: $x, the empty name, a-b and été give no record. The export a
    // matches its entry and only marks it exported. The second b is dropped for repeating a name.
    outline.exports = {
        {"a", "function", 5, 6, std::nullopt},  // has an entry
        {"$x", "variable", 1, std::nullopt, std::nullopt},
        {"", "variable", 1, std::nullopt, std::nullopt},
        {"a-b", "variable", 1, std::nullopt, std::nullopt},
        {"\xC3\xA9t\xC3\xA9", "variable", 1, std::nullopt, std::nullopt},
        {"ok_1", "class", 7, 9, std::nullopt},
        {"b", "variable", 3, std::nullopt, "a"},
        {"b", "function", 8, 8, std::nullopt},  // a second export of the same name
    };
    const SymbolDescription d = describe(outline, {"", "", "", "", "function a() {", "}"});
    ASSERT_EQ(d.records.size(), 3u);

    EXPECT_EQ(d.records[0].name, "a");
    EXPECT_TRUE(d.records[0].exported);
    EXPECT_EQ(d.records[0].signature, "function a()");

    EXPECT_EQ(d.records[1].name, "ok_1");
    EXPECT_EQ(d.records[1].kind, "class");
    EXPECT_EQ(d.records[1].line, 7u);
    EXPECT_EQ(d.records[1].end_line, 9u);
    EXPECT_TRUE(d.records[1].exported);
    EXPECT_EQ(d.records[1].signature, std::nullopt);

    EXPECT_EQ(d.records[2].name, "b");
    EXPECT_EQ(d.records[2].kind, "variable");
    EXPECT_EQ(d.records[2].line, 3u);
    EXPECT_EQ(d.records[2].end_line, 3u);
    EXPECT_TRUE(d.records[2].exported);
    EXPECT_EQ(d.records[2].signature, "export { a as b }");
}

TEST(SymbolQualifiedNames, SmallestSpanningContainer) {
    Outline outline;
    outline.entries = {
        {"m", "method", 5, 7},      {"C", "class", 1, 10},     {"N", "namespace", 1, 20},
        {"One", "class", 12, 12},   {"v", "variable", 12, 12},  {"T", "type", 13, 19},
        {"inT", "function", 14, 15}, {"M", "module", 21, 30},   {"x", "function", 22, 22},
    };
    outline.exports = {{"ex", "variable", 6, std::nullopt, std::nullopt}};
    const SymbolDescription d = describe(outline, {});
    ASSERT_EQ(d.records.size(), 10u);
    const std::optional<std::string> expected[] = {
        "C.m",  // not N.C.m: only the container's own name
        "N.C", std::nullopt, "N.One", "N.v",  // a one-line class contains nothing
        "N.T", "N.inT",                        // a type is no container
        std::nullopt, "M.x", "C.ex",           // export records are qualified too
    };
    for (std::size_t k = 0; k < d.records.size(); ++k) {
        EXPECT_EQ(qualified_name(d.records, k), expected[k]) << d.records[k].name;
    }
}

TEST(SymbolQualifiedNames, TiesGoToTheEarlierLineThenTheEarlierRecord) {
    Outline outline;
    // A (1 to 5) and B (3 to 7) both span r (3 to 5) with the same width of 4; A starts earlier
    // and wins. E and K both span 10 to 14: E's container is K, the only other candidate, while
    // K's and s's container is E, the earlier record.
    outline.entries = {
        {"B", "class", 3, 7}, {"A", "enum", 1, 5}, {"r", "function", 3, 5},
        {"E", "enum", 10, 14}, {"K", "interface", 10, 14}, {"s", "function", 11, 11},
    };
    const SymbolDescription d = describe(outline, {});
    ASSERT_EQ(d.records.size(), 6u);
    const std::optional<std::string> expected[] = {std::nullopt, std::nullopt, "A.r", "K.E", "E.K", "E.s"};
    for (std::size_t k = 0; k < d.records.size(); ++k) {
        EXPECT_EQ(qualified_name(d.records, k), expected[k]) << d.records[k].name;
    }
}

// The first container in order of span, line and record order that spans the record, found by
// trying every container: what the faster search must agree with.
std::vector<std::optional<std::string>> qualified_by_scan(const std::vector<SymbolRecord>& records) {
    std::vector<std::size_t> containers;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::string_view kind = records[k].kind;
        const bool container_kind = kind == "enum" || kind == "class" || kind == "module" || kind == "interface" ||
                                    kind == "namespace";
        // A container must have one of the five container kinds and span more than one line, so a
        // one-line class contains nothing.
        if (container_kind && records[k].line < records[k].end_line) containers.push_back(k);
    }
    // Sorting by line and then stably by span orders the containers by span, then by line, then by
    // record index, so the first one that spans a record is the expected container.
    std::stable_sort(containers.begin(), containers.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].line < records[b].line; });
    std::stable_sort(containers.begin(), containers.end(), [&](std::size_t a, std::size_t b) {
        return records[a].end_line - records[a].line < records[b].end_line - records[b].line;
    });
    std::vector<std::optional<std::string>> out(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        for (std::size_t c : containers) {
            // A container spans a record when it starts no later and ends no earlier; a record is
            // never its own container.
            if (c == k || records[c].line > records[k].line || records[c].end_line < records[k].end_line) continue;
            out[k] = std::string(records[c].name) + "." + std::string(records[k].name);
            break;
        }
    }
    return out;
}

TEST(SymbolQualifiedNames, AgreeWithAScanOfAllContainers) {
    // A fixed seed makes every run draw the same 300 outlines.
    std::mt19937 random(12345);
    const char* const kinds[] = {"class", "enum", "interface", "namespace", "module", "function", "type", "method"};
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random);
    };
    for (int round = 0; round < 300; ++round) {
        Outline outline;
        const std::uint32_t count = pick(1, 40);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t line = pick(1, 25);
            // One end in six is missing, names are drawn from only ten, n0 to n9, and lines from
            // 25, so shared lines, equal spans and repeated keys are common.
            const std::optional<std::uint32_t> end =
                pick(0, 5) == 0 ? std::nullopt : std::optional<std::uint32_t>(line + pick(0, 12));
            outline.entries.push_back({"n" + std::to_string(pick(0, 9)), kinds[pick(0, 7)], line, end});
        }
        for (std::uint32_t k = pick(0, 4); k > 0; --k) {
            const std::uint32_t line = pick(1, 25);
            const std::uint32_t end = line + pick(0, 3);
            outline.exports.push_back({"x" + std::to_string(k), kinds[pick(0, 7)], line, end, std::nullopt});
        }
        const SymbolDescription d = describe(outline, {});
        const std::vector<std::optional<std::string>> expected = qualified_by_scan(d.records);
        for (std::size_t k = 0; k < d.records.size(); ++k) {
            ASSERT_EQ(qualified_name(d.records, k), expected[k]) << "round " << round << ", record " << k;
        }
    }
}

TEST(SymbolIds, StemOfRelPath) {
    struct Case {
        std::string_view rel_path;
        std::string_view stem;
    };
    // From the cases: the last dot of the final component and everything after it are dropped. So
    // .eslintrc gives an empty stem and src/.env gives src/. A dot in a directory, as in
    // pkg.old/main, stays, and "a." with nothing after the dot stays whole.
    const Case cases[] = {
        {"src/a.ts", "src/a"},         {"pkg.old/main", "pkg.old/main"}, {"Makefile", "Makefile"},
        {"a.", "a."},                  {".eslintrc", ""},                {"src/.env", "src/"},
        {"src/index.d.ts", "src/index.d"}, {"a/b.c/d.e", "a/b.c/d"},    {"", ""},
        {"src\\win.py", "src\\win"},
    };
    for (const Case& c : cases) EXPECT_EQ(relpath_stem(c.rel_path), c.stem) << c.rel_path;
}

TEST(SymbolIds, StemQualifiedNameAndKind) {
    Outline outline;
    outline.entries = {{"C", "class", 1, 10}, {"m", "method", 2, 3}};
    outline.exports = {{"X", "type", 20, std::nullopt, std::nullopt}};
    struct Case {
        std::string_view rel_path;
        std::string json;
    };
    // Each row holds the name, kind, line, end line, exported as 0 or 1, signature, qualified name
    // and id. The id is the stem, "#", the qualified name or else the plain name, and the kind in
    // parentheses, with quotes escaped. X's missing end line is written as its start, 20, and an
    // empty stem leaves the id starting with "#".
    const Case cases[] = {
        {"src/a.ts", R"j([["C","class",1,10,0,null,null,"src/a#C(class)"],)j"
                     R"j(["m","method",2,3,0,null,"C.m","src/a#C.m(method)"],)j"
                     R"j(["X","type",20,20,1,null,null,"src/a#X(type)"]])j"},
        {".eslintrc", R"j([["C","class",1,10,0,null,null,"#C(class)"],)j"
                      R"j(["m","method",2,3,0,null,"C.m","#C.m(method)"],)j"
                      R"j(["X","type",20,20,1,null,null,"#X(type)"]])j"},
        {"pkg.old/\"q\".js", R"j([["C","class",1,10,0,null,null,"pkg.old/\"q\"#C(class)"],)j"
                             R"j(["m","method",2,3,0,null,"C.m","pkg.old/\"q\"#C.m(method)"],)j"
                             R"j(["X","type",20,20,1,null,null,"pkg.old/\"q\"#X(type)"]])j"},
    };
    const SymbolDescription d = describe(outline, {});
    for (const Case& c : cases) EXPECT_EQ(encode_symbols_json(d.records, relpath_stem(c.rel_path)), c.json);
}

TEST(SymbolRecords, EncodedInOrder) {
    Outline outline;
    outline.entries = {{"C", "class", 1, 4}, {"f", "method", 2, 3}, {"hidden", "variable", 6, 6}};
    outline.exports = {{"C", "class", 1, 4, std::nullopt}, {"b", "variable", 7, std::nullopt, "f"}};
    // hidden has no indentation, so it is kept as a variable, and its signature keeps the quoted
    // text. C's entry and export merge into one exported record, and b, an export-only record,
    // comes last.
    const SymbolDescription d =
        describe(outline, {"export class C {", "  f(x,", "    y) {}", "}", "", "hidden = \"q\"", ""});
    ASSERT_FALSE(d.reason);
    EXPECT_EQ(encode_symbols_json(d.records, relpath_stem("lib/m.js")),
              R"j([["C","class",1,4,1,"export class C",null,"lib/m#C(class)"],)j"
              R"j(["f","method",2,3,0,"f(x, y)","C.f","lib/m#C.f(method)"],)j"
              R"j(["hidden","variable",6,6,0,"hidden = \"q\"",null,"lib/m#hidden(variable)"],)j"
              R"j(["b","variable",7,7,1,"export { f as b }",null,"lib/m#b(variable)"]])j");
    // No records encode as an empty array.
    EXPECT_EQ(encode_symbols_json({}, "lib/m"), "[]");
}

TEST(SymbolSignature, CutBeforeBody) {
    struct Case {
        std::string_view text;
        std::string_view kept;
    };
    // From the cases: the first brace at depth zero starts the cut, braces inside brackets do not,
    // and the blanks before the cut are removed. A brace right after a colon, even after blanks,
    // opens a type that is passed over once it closes and keeps the whole text when it never
    // closes. A leading brace also keeps everything.
    const Case cases[] = {
        {"a {", "a"},
        {"{ a", "{ a"},
        {"a: {b} {c}", "a: {b}"},
        {"a:   {b}", "a:   {b}"},
        {"f(a) [x] { y", "f(a) [x]"},
        {"f(a)) { y", "f(a))"},  // a depth below 0 still cuts
        {"[ { ] {", "[ { ]"},
        {"a:{", "a:{"},
        {"x } {", "x }"},
    };
    for (const Case& c : cases) EXPECT_EQ(cut_before_body(c.text), c.kept) << c.text;
}

}  // namespace
}  // namespace tarnid
