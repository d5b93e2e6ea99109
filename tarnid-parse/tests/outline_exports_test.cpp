/*
 * Checks the records an outline carries beyond its declarations: export entries and imports from
 * ES export statements, exports read from a CommonJS module.exports object, per-language
 * visibility rules that turn entries into exports depending on the file path, the de-duplication
 * done by assemble_outline, and the split build in which read_outline_parts needs the parse tree
 * and finish_outline works from the text alone. Most cases parse real text through outline_of.
 * They compare flattened strings from exports_of, imports_of and export_names, so a mismatch
 * prints every record side by side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "outline/build_outline.h"
#include "outline/outline_stages.h"
#include "support/no_budget.h"

namespace tarnid {
namespace {

// One context shared by all cases in this file through a function-local static, built on the first
// call and reused afterwards.
AnalysisContext& shared_context() {
    static AnalysisContext context;
    return context;
}

// The abs_path parameter matters only for rules that look at the path, such as the C header check
// in the visibility cases. Every other caller keeps the default path.
Outline outline_of(std::string_view language, const std::string& text, std::string_view abs_path = "/src/file") {
    const GrammarEntry* entry = grammar_entry(shared_context().grammars, language);
    EXPECT_NE(entry, nullptr) << language;
    if (!entry) return {};
    const TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(shared_context(), language, index, testing::kUnreachableBudget);
    EXPECT_TRUE(parsed.tree) << language << ": " << parsed.reason;
    if (!parsed.tree) return {};
    return build_outline(*entry, index, parsed.tree.get(), language, abs_path);
}

using Lines = std::vector<std::string>;

// Renders a line span as "3-4", or "1-none" when there is no end line, which is how the CommonJS
// members without a declaration show up.
std::string lines_text(std::uint32_t line, const std::optional<std::uint32_t>& end_line) {
    return std::to_string(line) + "-" + (end_line ? std::to_string(*end_line) : std::string("none"));
}

// "name kind line-end" and " local=x" when the export has a local name.
Lines exports_of(const Outline& outline) {
    Lines out;
    for (const ExportEntry& e : outline.exports) {
        out.push_back(e.name + " " + e.kind + " " + lines_text(e.line, e.end_line) +
                      (e.local_name ? " local=" + *e.local_name : std::string()));
    }
    return out;
}

// Puts commas only between items, so {"a","b"} gives "a,b" and an empty list gives "". An empty
// specifier list therefore prints as "[]".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// "source [a,b]" and " type[a,b]" when the import has type-only specifiers.
Lines imports_of(const Outline& outline) {
    Lines out;
    for (const Import& i : outline.imports) {
        out.push_back(i.source + " [" + joined(i.specifiers) + "]" +
                      (i.type_only_specifiers ? " type[" + joined(*i.type_only_specifiers) + "]" : std::string()));
    }
    return out;
}

// Names only, in record order, so repeats stay visible. A method matched twice, as in the rust and
// python visibility cases, shows its name twice.
Lines export_names(const Outline& outline) {
    Lines out;
    for (const ExportEntry& e : outline.exports) out.push_back(e.name);
    return out;
}

// Expected exports and expected imports are checked together, because a clause with a source feeds
// both lists.
struct StatementCase {
    const char* name;
    const char* language;
    std::string text;
    Lines exports;
    Lines imports;
};

TEST(OutlineExportStatements, ClausesDeclarationsAndStars) {
    const std::vector<StatementCase> cases = {
        {"clause without source, other name", "typescript", "const a = 1;\nexport { a as b };\n",
         {"b variable 2-2 local=a"}, {}},
        {"clause with source, other name", "typescript", "export { a as b } from \"./m\";\n", {"b variable 1-1"},
         {"./m [a]"}},
        {"same name gives no local", "typescript", "const a = 1;\nexport { a as a, a };\n",
         {"a variable 2-2", "a variable 2-2"}, {}},
        {"empty source counts as none", "typescript", "export { a as b } from \"\";\n", {"b variable 1-1 local=a"},
         {}},
        {"multi-line clause takes the statement's lines", "javascript", "export {\n  a,\n  b\n} from './m';\n",
         {"a variable 1-4", "b variable 1-4"}, {"./m [a,b]"}},
        {"type-only clause", "typescript", "export type { A, B as C } from './t';\n", {"A type 1-1", "C type 1-1"},
         {"./t [A,B] type[A,B]"}},
        {"type-only clause without source", "typescript", "type A = 1;\nexport type { A };\n", {"A type 2-2"}, {}},
        {"one type specifier", "typescript", "export { type A, B } from \"./t\";\n", {"A type 1-1", "B variable 1-1"},
         {"./t [A,B]"}},
        {"alias default", "javascript", "const x = 1;\nexport { x as default };\n", {"default variable 2-2 local=x"},
         {}},
        {"star export", "typescript", "export * from \"./all\";\n", {}, {"./all [*]"}},
        {"namespace export", "typescript", "export * as ns from './ns';\n", {"ns variable 1-1"}, {"./ns [ns]"}},
        {"namespace export named by a string", "javascript", "export * as \"s\" from './m';\n", {}, {"./m [*]"}},
        {"first declarator only", "typescript", "export const a = 1, b = 2;\n", {"a variable 1-1"}, {}},
        {"declaration kinds", "typescript",
         "export function run() {\n  return 1;\n}\nexport interface I {}\nexport type T = string;\n"
         "export abstract class B {}\n@dec\nexport class C {}\nexport enum E { X }\nexport let l = 1;\n",
         {"run function 1-3", "I interface 4-4", "T type 5-5", "B class 6-6", "C class 7-8", "E variable 9-9",
          "l variable 10-10"},
         {}},
        {"default function declaration", "javascript", "export default function main() {}\n",
         {"main function 1-1"}, {}},
        {"var declaration exports nothing", "typescript", "export var v = 1;\n", {}, {}},
        {"default expression exports nothing", "typescript", "export default 42;\n", {}, {}},
        {"statement order and specifier order", "typescript",
         "export { z } from './z';\nexport const y = 1;\nexport { x, w };\n",
         {"z variable 1-1", "y variable 2-2", "x variable 3-3", "w variable 3-3"}, {"./z [z]"}},
    };
    // Each case checks both lists, so a statement that adds an import but no export, such as the
    // star export, is still covered.
    for (const auto& c : cases) {
        const Outline outline = outline_of(c.language, c.text);
        EXPECT_EQ(exports_of(outline), c.exports) << c.name;
        EXPECT_EQ(imports_of(outline), c.imports) << c.name;
    }
}

// Shorthand members take the kind and lines of the first declaration of that name, as in "helper
// function 1-3". A colon member such as answer has no declaration and gets "variable 1-none".
// Spread and quoted members add nothing. Only the first module.exports object is read. Any
// export-statement entry suppresses this rule, but a bare star export adds none and so does not.
TEST(OutlineExportCommonJs, MembersOfModuleExports) {
    const std::vector<StatementCase> cases = {
        {"shorthand, colon and spread members", "javascript",
         "function helper() {\n  return 1;\n}\nconst rest = {};\n"
         "module.exports = { helper, answer: 42, ...rest, 'quoted': 1, rest , };\n",
         {"helper function 1-3", "answer variable 1-none", "rest variable 4-4"}, {}},
        {"first object only, one line each", "javascript",
         "module.exports = {\n  a,\n  b : 2\n};\nmodule.exports = { c };\n",
         {"a variable 1-none", "b variable 1-none"}, {}},
        {"export statement entry wins", "javascript", "export const a = 1;\nmodule.exports = { b };\n",
         {"a variable 1-1"}, {}},
        {"bare star export still uses module.exports", "javascript", "export * from './x';\nmodule.exports = { b };\n",
         {"b variable 1-none"}, {"./x [*]"}},
        {"typescript without export entries", "typescript", "export var v = 1;\nmodule.exports = { v };\n",
         {"v variable 1-none"}, {}},
        {"empty braces", "javascript", "module.exports = {};\n", {}, {}},
        {"a name declared twice takes the first declaration", "javascript",
         "class a {}\nfunction a() {\n}\nmodule.exports = { a };\n", {"a class 1-1"}, {}},
    };
    // The rendering and comparison match the statement cases, so both rules are checked through
    // the same exports_of and imports_of output.
    for (const auto& c : cases) {
        const Outline outline = outline_of(c.language, c.text);
        EXPECT_EQ(exports_of(outline), c.exports) << c.name;
        EXPECT_EQ(imports_of(outline), c.imports) << c.name;
    }
}

// abs_path is a field here because the C and C++ rules decide on the file name's extension.
struct VisibilityCase {
    const char* name;
    const char* language;
    const char* abs_path;
    std::string text;
    Lines exported;
};

// The C text mixes static before inline, static after inline, and leading indentation. Outside a
// header every static function is hidden and only shown remains.
TEST(OutlineExportVisibility, RulesByLanguage) {
    const std::string c_text =
        "static int hidden(void) { return 0; }\n"
        "int shown(void) { return 0; }\n"
        "static inline int also(void) { return 1; }\n"
        "  inline static int indented(void) { return 1; }\n";
    // The cases show each rule: python __all__ names at the start of a line, with a blank or
    // unquoted __all__ exporting nothing and an empty one falling back to the underscore rule. Go
    // takes capitalised names, and rust takes pub, including pub(crate), past attributes. Private
    // markers hide entries, as do protected for php and everything after ruby's bare private line.
    // The header test needs a lower-case .h or .hpp extension on the file name. Languages without
    // a rule export every entry. A marker is judged per line, so all entries on one line share a
    // verdict, and a rust attribute line takes the verdict of the line below it.
    const std::vector<VisibilityCase> cases = {
        {"python __all__ names, methods included", "python", "/p/m.py",
         "__all__ = [\"visible\", 'Box']\n\ndef visible(): pass\ndef hidden(): pass\nclass Box:\n"
         "    def visible(self): pass\n    def other(self): pass\n",
         {"visible", "Box", "visible", "visible"}},
        {"python __all__ tuple after a CRLF line", "python", "/p/m.py",
         "x = 1\r\n__all__ = ('_a',)\r\ndef _a(): pass\r\ndef b(): pass\r\n", {"_a"}},
        {"python __all__ without quoted names", "python", "/p/m.py",
         "__all__ = [visible]\n\ndef visible(): pass\n", {}},
        {"python __all__ holding a blank", "python", "/p/m.py", "__all__ = [ ]\n\ndef visible(): pass\n", {}},
        {"python empty __all__ falls back to underscores", "python", "/p/m.py",
         "__all__ = []\n\ndef _private(): pass\ndef public(): pass\n", {"public"}},
        {"python without __all__", "python", "/p/m.py", "x = 1; __all__ = ['x']\ndef _p(): pass\ndef q(): pass\n",
         {"q"}},
        {"go capital names", "go", "/p/m.go",
         "package p\nfunc Public() {}\nfunc private() {}\nfunc _under() {}\ntype Thing struct{}\n",
         {"Public", "Thing"}},
        {"rust pub past attributes", "rust", "/p/m.rs",
         "#[inline]\npub fn add() {}\nfn hidden() {}\npub(crate) fn scoped() {}\npub trait Shape {}\nstruct Point;\n"
         "impl Point {\n    #[cfg(test)]\n    pub fn new() {}\n    fn private() {}\n}\n",
         {"add", "scoped", "Shape", "new", "new"}},
        {"zig pub", "zig", "/p/m.zig", "pub fn a() void {}\nfn b() void {}\n", {"a"}},
        {"java private", "java", "/p/M.java",
         "class A {\n  private void hide() {}\n  public void show() {}\n  void pkg() {}\n}\n",
         {"A", "show", "pkg"}},
        {"kotlin private", "kotlin", "/p/m.kt", "class K {\n  private fun hide() {}\n  fun show() {}\n}\n",
         {"K", "show"}},
        {"scala private", "scala", "/p/m.scala", "object O {\n  private def hide = 1\n  def show = 2\n}\n",
         {"O", "show"}},
        {"csharp private", "csharp", "/p/m.cs",
         "class C {\n  private void Hide() {}\n  public void Show() {}\n}\n", {"C", "Show"}},
        {"swift private", "swift", "/p/m.swift", "class S {\n  private func hide() {}\n  func show() {}\n}\n",
         {"S", "show"}},
        {"php private and protected", "php", "/p/m.php",
         "<?php\nclass P {\n  private function a() {}\n  protected function b() {}\n  public function c() {}\n"
         "  function d() {}\n}\n",
         {"P", "c", "d"}},
        {"ruby private def and private line", "ruby", "/p/m.rb",
         "class Account\n  def open\n  end\n\n  private def secret\n  end\n\n  private\n\n  def hidden\n  end\nend\n",
         {"Account", "open"}},
        {"lua local", "lua", "/p/m.lua", "local function hidden() end\nfunction shown() end\nfunction M.field() end\n",
         {"shown", "field"}},
        {"elixir defp", "elixir", "/p/m.ex", "defmodule M do\n  def pub_fn, do: 1\n  defp priv_fn, do: 2\nend\ndefprotocol P do\nend\n",
         {"defmodule", "def", "defprotocol"}},
        {"elisp double dash prefix", "elisp", "/p/m.el",
         "(defun --hidden () nil)\n(defun my--mid () nil)\n(defvar shown 1)\n", {"my--mid", "shown"}},
        {"solidity public, external and declarations", "solidity", "/p/m.sol",
         "contract Token {\n    event Moved(address to);\n    struct S { uint a; }\n"
         "    function give() public {}\n    function take() external {}\n    function keep() internal {}\n"
         "    function hide() private {}\n}\n",
         {"Token", "Moved", "S", "give", "take"}},
        {"dart underscore", "dart", "/p/m.dart", "void _hidden() {}\nvoid shown() {}\n", {"shown"}},
        {"c static outside headers", "c", "/p/m.c", c_text, {"shown"}},
        {"c header exports static", "c", "/p/m.h", c_text, {"hidden", "shown", "also", "indented"}},
        {"c upper-case extension is no header", "c", "/p/m.H", c_text, {"shown"}},
        {"c dot only in a directory", "c", "/p.h/m", c_text, {"shown"}},
        {"cpp hpp header", "cpp", "/p/m.hpp", "static int f() { return 0; }\n", {"f"}},
        {"bash has no rule", "bash", "/p/m.sh", "f() { :; }\n_g() { :; }\n", {"f", "_g"}},
        {"yaml has no rule", "yaml", "/p/m.yaml", "a: 1\n_b: 2\n", {"a", "_b"}},
        {"tlaplus has no rule", "tlaplus", "/p/m.tla", "---- MODULE M ----\nOp == 1\n_Hidden == 2\n====\n",
         {"Op", "_Hidden"}},
        {"kotlin entries on one line share its verdict", "kotlin", "/p/m.kt",
         "class K { private fun a() {}; fun b() {} }; fun c() {}\nfun d() {}\n", {"d"}},
        {"rust entries on an attribute line take the line below", "rust", "/p/m.rs",
         "#[inline] pub fn a() {} pub fn b() {}\nfn c() {}\n#[inline]\npub fn d() {} fn e() {}\n", {"d", "e"}},
        {"lua entries on one line", "lua", "/p/m.lua",
         "local function a() end function b() end\nfunction c() end local function d() end\n", {"c", "d"}},
    };
    // Only names are compared, so kinds and lines are left to the separate kind-and-lines check.
    for (const auto& c : cases) {
        EXPECT_EQ(export_names(outline_of(c.language, c.text, c.abs_path)), c.exported) << c.name;
    }
}

// The visibility pass copies each surviving entry's kind and line span: Run keeps "function 3-4",
// and Thing keeps "type 6-6".
TEST(OutlineExportVisibility, ExportsCopyTheEntryKindAndLines) {
    const Outline outline = outline_of("go", "package p\n\nfunc Run() {\n}\n\ntype Thing struct{}\n", "/p/m.go");
    EXPECT_EQ(exports_of(outline), (Lines{"Run function 3-4", "Thing type 6-6"}));
}

// The visibility pass reads the raw entries, so a function/method pair gives two exports and one entry.
TEST(OutlineExportVisibility, RunsBeforeDeDuplication) {
    // The class gives Box and a method match for open. Before de-duplication, open was also
    // matched as a function, and both of those raw matches became exports.
    const Outline outline = outline_of("python", "class Box:\n    def open(self):\n        pass\n", "/p/m.py");
    ASSERT_EQ(outline.entries.size(), 2u);
    EXPECT_EQ(outline.entries[1].kind, "method");
    Lines kinds;
    for (const ExportEntry& e : outline.exports) kinds.push_back(e.name + " " + e.kind);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (Lines{"Box class", "open function", "open method"}));
}

// Builds an entry directly, so the de-duplication cases can feed assemble_outline without parsing
// anything.
OutlineEntry entry(const char* name, const char* kind, std::uint32_t line, std::optional<std::uint32_t> end) {
    return OutlineEntry{name, kind, line, end};
}

// raw is the entry list handed to assemble_outline, and expected is the entry list that should
// come out of it.
struct DedupCase {
    const char* name;
    std::vector<OutlineEntry> raw;
    Lines expected;
};

// Entries merge only when name, line and end line all match, and an absent end line counts as
// equal to the line. Within a group, method outranks function, and function outranks the rank-zero
// kinds such as unknown. Class, interface and variable tie, so the first of them stays. The
// survivor keeps the group's first position but takes the higher-ranked kind, as in "f method 1-2"
// ahead of Box.
TEST(OutlineExportAssembly, DeDuplicationByNameLinesAndRank) {
    const std::vector<DedupCase> cases = {
        {"function then method keeps a method at the first position",
         {entry("f", "function", 1, 2), entry("Box", "class", 3, 9), entry("f", "method", 1, 2)},
         {"f method 1-2", "Box class 3-9"}},
        {"method then function drops the function",
         {entry("f", "method", 1, 2), entry("f", "function", 1, 2)},
         {"f method 1-2"}},
        {"equal ranks keep the first",
         {entry("x", "class", 1, 1), entry("x", "interface", 1, 1), entry("x", "variable", 1, 1)},
         {"x class 1-1"}},
        {"function beats any rank-zero kind", {entry("x", "unknown", 4, 4), entry("x", "function", 4, 4)},
         {"x function 4-4"}},
        {"absent end line keys as the line", {entry("v", "variable", 3, std::nullopt), entry("v", "method", 3, 3)},
         {"v method 3-3"}},
        {"different end lines stay apart", {entry("g", "function", 1, 2), entry("g", "function", 1, 3)},
         {"g function 1-2", "g function 1-3"}},
        {"different names stay apart", {entry("a", "function", 1, 1), entry("b", "function", 1, 1)},
         {"a function 1-1", "b function 1-1"}},
    };
    for (const auto& c : cases) {
        OutlineParts parts;
        parts.raw_entries = c.raw;
        // Two identical exports go in, and both must survive. Together with the single import and
        // call, this shows that only entries are de-duplicated.
        parts.exports.push_back(ExportEntry{"e", "variable", 1, std::nullopt, std::nullopt});
        parts.exports.push_back(ExportEntry{"e", "variable", 1, std::nullopt, std::nullopt});
        parts.imports.push_back(Import{"m", {"a"}, std::nullopt});
        // emplace makes calls present even though it holds one record. Otherwise the later
        // ASSERT_TRUE would fail, since an absent calls list is a different outcome.
        parts.calls.emplace().push_back(CallRecord{"call", 2, std::nullopt});
        const Outline outline = assemble_outline(std::move(parts));
        Lines got;
        for (const OutlineEntry& e : outline.entries) got.push_back(e.name + " " + e.kind + " " + lines_text(e.line, e.end_line));
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(outline.exports.size(), 2u) << c.name;  // exports are never de-duplicated
        EXPECT_EQ(outline.imports.size(), 1u) << c.name;
        ASSERT_TRUE(outline.calls) << c.name;
        EXPECT_EQ(outline.calls->size(), 1u) << c.name;
    }
}

// The job frees the tree between the two halves of the outline: the second half reads only the
// text (a read of the freed tree is a fault under the sanitizers), and the outline is the one made
// with the tree alive.
TEST(OutlineHalves, FinishingAfterTheTreeIsFreedGivesTheSameOutline) {
    // Every case mixes entries, exports, imports and calls, and several use the two-byte é in
    // names. This way the text-only second half has to rebuild names, visibility verdicts and call
    // records without the tree.
    struct HalvesCase {
        const char* language;
        const char* abs_path;
        std::string text;
    };
    const std::vector<HalvesCase> cases = {
        {"python", "/p/m.py",
         "import os\n__all__ = ['caf\xC3\xA9', 'Box']\n\xC3\xA9 = 1\ndef caf\xC3\xA9():\n    os.path.join()\n"
         "class Box:\n    def caf\xC3\xA9(self): self.run()\n"},
        {"rust", "/p/m.rs", "use std::io;\n#[inline]\npub fn add() { helper(); }\nfn helper() {}\n"},
        {"c", "/p/m.h", "#include <stdio.h>\nstatic int f(void) { return g(); }\nint g(void) { return 0; }\n"},
        {"javascript", "/p/m.js",
         "const x = require('x');\nfunction helper() {\n  return x.run();\n}\nmodule.exports = { helper, other: 1 };\n"},
        {"typescript", "/p/m.ts", "import { a } from './a';\nexport function f() { return a(); }\nexport { f as g };\n"},
    };
    // Flattens entries, exports, imports and calls into one list, writing "-" for a call without a
    // receiver. One comparison then covers every part of both outlines.
    const auto described = [](const Outline& outline) {
        Lines out;
        for (const OutlineEntry& e : outline.entries) out.push_back(e.name + " " + e.kind + " " + lines_text(e.line, e.end_line));
        for (std::string& line : exports_of(outline)) out.push_back("export " + line);
        for (std::string& line : imports_of(outline)) out.push_back("import " + line);
        if (outline.calls) {
            for (const CallRecord& c : *outline.calls) out.push_back("call " + c.name + " " + std::to_string(c.line) + " " + c.receiver.value_or("-"));
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const Outline whole = outline_of(c.language, c.text, c.abs_path);
        // Without this guard, two empty outlines would compare equal and the split would go
        // untested.
        EXPECT_FALSE(whole.entries.empty());

        const GrammarEntry* entry = grammar_entry(shared_context().grammars, c.language);
        ASSERT_NE(entry, nullptr);
        const TextIndex index = build_text_index(c.text);
        ParseOutcome parsed = parse_text(shared_context(), c.language, index, testing::kUnreachableBudget);
        ASSERT_TRUE(parsed.tree) << parsed.reason;
        // Everything that needs the tree is read here, while parsed.tree is still alive.
        OutlineParts parts = read_outline_parts(*entry, index, parsed.tree.get(), c.language, c.abs_path);
        // Freeing the tree before finish_outline means any later read of it would be a use of
        // freed memory, which the sanitizers report.
        parsed.tree.reset();
        const Outline halves = finish_outline(std::move(parts), c.text, c.language, c.abs_path);
        EXPECT_EQ(described(halves), described(whole));
    }
}

}  // namespace
}  // namespace tarnid
