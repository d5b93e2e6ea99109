/*
 * Checks which imports the outline builder reports for short snippets in each supported language.
 * Each case parses its text with one shared analysis context, builds an outline and compares the
 * imports it gets with the expected list. Both lists are turned into the same quoted text, one
 * line per import, so a mismatch shows as a text diff. The expectations pin down the current
 * output, including sources that are the whole statement text for Swift, Dart, OCaml and Solidity.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/grammar_registry.h"
#include "analysis/parse.h"
#include "outline/build_outline.h"
#include "support/no_budget.h"

namespace tarnid {
namespace {

// One context for all cases: its grammar cache keeps each grammar's queries compiled once.
AnalysisContext& shared_context() {
    // A function-local static is built on first use and then shared by every test in this binary,
    // so anything it caches carries over from case to case.
    static AnalysisContext context;
    return context;
}

// One expected import: the source text, the specifiers in order, and the type-only list when one
// is expected.
struct Expected {
    std::string source;
    std::vector<std::string> specifiers;
    // A nullopt default lets a case give just a source and specifiers; render prints nothing for
    // nullopt but prints " type []" for an empty vector, so the two are told apart.
    std::optional<std::vector<std::string>> type_only = std::nullopt;
};

// One line per import, every text quoted, so a failure shows exactly what differs.
std::string render(const std::string& source, const std::vector<std::string>& specifiers,
                   const std::optional<std::vector<std::string>>& type_only) {
    std::ostringstream out;
    const auto list = [&out](const std::vector<std::string>& items) {
        out << '[';
        // A separator goes before every item but the first. For example, source ./m with
        // specifiers D and a and type-only T renders as "./m" ["D","a"] type ["T"] and a line
        // feed.
        for (std::size_t i = 0; i < items.size(); ++i) out << (i ? "," : "") << '"' << items[i] << '"';
        out << ']';
    };
    out << '"' << source << "\" ";
    list(specifiers);
    if (type_only) {
        out << " type ";
        list(*type_only);
    }
    out << '\n';
    return out.str();
}

// Keeps the builder's order, so imports that are right but in the wrong order still fail the
// comparison.
std::string render(const std::vector<Import>& imports) {
    std::string out;
    for (const Import& i : imports) out += render(i.source, i.specifiers, i.type_only_specifiers);
    return out;
}

std::string render(const std::vector<Expected>& imports) {
    std::string out;
    for (const Expected& i : imports) out += render(i.source, i.specifiers, i.type_only);
    return out;
}

// Looks up the grammar, indexes and parses the text, then builds the outline and keeps only its
// imports. A missing grammar or a failed parse records a non-fatal failure and returns no imports,
// so the rest of the cases still run. ASSERT could not be used here because it needs a void
// function.
std::vector<Import> imports_of(const char* language, const std::string& text) {
    AnalysisContext& context = shared_context();
    const GrammarEntry* entry = grammar_entry(context.grammars, language);
    EXPECT_NE(entry, nullptr) << language;
    if (!entry) return {};
    const TextIndex index = build_text_index(text);
    const ParseOutcome parsed = parse_text(context, language, index, testing::kUnreachableBudget);
    EXPECT_TRUE(parsed.tree) << language << ": " << parsed.reason;
    if (!parsed.tree) return {};
    return build_outline(*entry, index, parsed.tree.get(), language, "/p/f").imports;
}

// name is printed only when a case fails; imports lists the expected imports in the order the
// builder must produce them.
struct ImportCase {
    const char* name;
    const char* language;
    std::string text;
    std::vector<Expected> imports;
};

// EXPECT_EQ does not stop the loop, so one failing case does not hide the cases after it.
void run_cases(const std::vector<ImportCase>& cases) {
    for (const ImportCase& c : cases)
        EXPECT_EQ(render(imports_of(c.language, c.text)), render(c.imports)) << c.name << " (" << c.language << ")";
}

// A per-specifier type marker puts that name in both lists, while "import type" marks every name.
// An aliased specifier is listed by its imported name (b, not c), and a namespace import by its
// local name. The source "a'`b" comes out as a`b: every single and double quote is dropped, not
// only the outer pair, and backticks stay.
TEST(OutlineImports, TypescriptStatements) {
    run_cases({
        {"default, named, aliased and per-specifier type", "typescript",
         "import D, { a, b as c, type T } from \"./m\";\n",
         {{"./m", {"D", "a", "b", "T"}, std::vector<std::string>{"T"}}}},
        {"type keyword after import: everything is type-only", "typescript",
         "import type { A, B } from './t';\n", {{"./t", {"A", "B"}, std::vector<std::string>{"A", "B"}}}},
        {"type keyword on a default import", "typescript", "import type D from 'd';\n",
         {{"d", {"D"}, std::vector<std::string>{"D"}}}},
        {"namespace", "typescript", "import * as ns from \"n\";\n", {{"n", {"ns"}}}},
        {"side effect", "typescript", "import \"./side\";\n", {{"./side", {}}}},
        {"a specifier named like the keyword is no type", "typescript", "import { type } from \"m\";\n",
         {{"m", {"type"}}}},
        {"source quotes removed, backticks kept", "typescript", "import x from \"a'`b\";\n", {{"a`b", {"x"}}}},
        {"javascript default and named", "javascript", "import D, { a as b } from 'm';\nimport 'side';\n",
         {{"m", {"D", "a"}}, {"side", {}}}},
    });
}

// Destructured keys become specifiers by imported name (b, not c), and a rest element adds
// nothing. A plain variable or a bare call gives none. A template-literal source and empty sources
// give no import at all. Static imports come first even when they appear later in the text.
TEST(OutlineImports, DynamicImports) {
    run_cases({
        {"destructuring, plain variable, bare call, template, assignment", "typescript",
         "const { a, b: c } = await import(\"./dyn\");\n"
         "const m = await import('./plain');\n"
         "import(\"./bare\");\n"
         "import(`./tpl`);\n"
         "let q;\n({ q } = await import(\"./assign\"));\n",
         {{"./dyn", {"a", "b"}}, {"./plain", {}}, {"./bare", {}}, {"./assign", {"q"}}}},
        {"the nearest declarator decides, however far up", "javascript",
         "const { k } = wrap(() => import('./far'));\n"
         "const { r, ...rest } = await import('./rest');\n",
         {{"./far", {"k"}}, {"./rest", {"r"}}}},
        {"an empty source is ignored", "javascript", "import('');\nimport(\"\");\n", {}},
        {"static imports come before dynamic ones", "typescript",
         "const { d } = await import('./d');\nimport s from './s';\n",
         {{"./s", {"s"}}, {"./d", {"d"}}}},
    });
}

// A dotted module gives its last segment, and an alias is ignored. "import os, sys" makes one
// import whose source is the first module. Absolute from-imports also list the module's last
// segment (b), but relative ones do not.
TEST(OutlineImports, PythonSources) {
    run_cases({
        {"dotted", "python", "import os.path\n", {{"os.path", {"path"}}}},
        {"aliased takes the name", "python", "import a.b as x\n", {{"a.b", {"b"}}}},
        {"two modules, one import", "python", "import os, sys\n", {{"os", {"os", "sys"}}}},
        {"current package", "python", "from . import x\n", {{".", {"x"}}}},
        {"relative module, parenthesised alias", "python", "from .m import (a as b)\n", {{".m", {"a"}}}},
        {"from dotted module", "python", "from a.b import c as d, e\n", {{"a.b", {"b", "c", "e"}}}},
        {"non-ASCII names", "python", "import caf\xC3\xA9.m\xC3\xB6\x64ul\n",
         {{"caf\xC3\xA9.m\xC3\xB6\x64ul", {"m\xC3\xB6\x64ul"}}}},
    });
}

// Only the exact modules typing and typing_extensions make a from-import type-only, not typingx
// and not a plain "import typing". Under TYPE_CHECKING, the if branch and its else branch count,
// even nested in a function and even when negated or qualified. An elif on TYPE_CHECKING does not
// count.
TEST(OutlineImports, PythonTypeOnlyImports) {
    using L = std::vector<std::string>;
    run_cases({
        {"typing and typing_extensions", "python",
         "from typing import List\nfrom typing_extensions import Self\nfrom typingx import A\nimport typing\n",
         {{"typing", {"typing", "List"}, L{"typing", "List"}},
          {"typing_extensions", {"typing_extensions", "Self"}, L{"typing_extensions", "Self"}},
          {"typingx", {"typingx", "A"}},
          {"typing", {"typing"}}}},
        {"TYPE_CHECKING guards at any depth, else branch, negated and qualified", "python",
         "from typing import TYPE_CHECKING\n"
         "if TYPE_CHECKING:\n    from a import B\nelse:\n    import c\n"
         "def f():\n    if not typing.TYPE_CHECKING:\n        if x:\n            import d\n"
         "if x:\n    pass\nelif TYPE_CHECKING:\n    import e\n"
         "import g\n",
         {{"typing", {"typing", "TYPE_CHECKING"}, L{"typing", "TYPE_CHECKING"}},
          {"a", {"a", "B"}, L{"a", "B"}},
          {"c", {"c"}, L{"c"}},
          {"d", {"d"}, L{"d"}},
          {"e", {"e"}},
          {"g", {"g"}}}},
    });
}

// Rust keeps the whole path text as its source and lists original names, leaving out globs. A Java
// wildcard drops .* and gives the package's last segment, and "import a." gives one empty
// specifier. A plain Kotlin import lists the full dotted text, while an aliased one lists both
// names. Scala's source is its first identifier only. Angle-bracket C includes produce nothing.
TEST(OutlineImports, CompiledLanguages) {
    run_cases({
        {"rust use list", "rust", "use a::{b, c as d, e::*};\nuse std::io;\n",
         {{"a::{b, c as d, e::*}", {"a", "b", "c"}}, {"std::io", {"io"}}}},
        {"go specs", "go", "package p\nimport (\n\tf \"a/b\"\n\t\"c/d\"\n\t. \"e/g\"\n)\n",
         {{"a/b", {"f"}}, {"c/d", {"d"}}, {"e/g", {"g"}}}},
        {"java", "java", "import a.b.C;\nimport a.b.*;\n", {{"a.b.C", {"C"}}, {"a.b", {"b"}}}},
        {"java missing name", "java", "import a.;\n", {{"a.", {""}}}},
        {"kotlin star import has its package as source", "kotlin",
         "import a.b.*\nimport a.b.C\nimport a.b.C as D\n",
         {{"a.b", {"b"}}, {"a.b.C", {"a.b.C"}}, {"a.b.C", {"C", "D"}}}},
        {"scala takes its first identifier", "scala", "import a.b.C\n", {{"a", {"C"}}}},
        {"csharp", "csharp", "using System.Text;\nusing System;\nusing X = A.B;\n",
         {{"System.Text", {"Text"}}, {"System", {}}, {"X", {"B"}}}},
        {"c includes, system headers not captured", "c", "#include \"a/b.h\"\n#include <stdio.h>\n",
         {{"a/b.h", {}}}},
        {"cpp", "cpp", "#include \"x.hpp\"\n", {{"x.hpp", {}}}},
        {"objc import", "objc", "#import \"Foo.h\"\n", {{"Foo.h", {}}}},
        {"swift", "swift", "import Foundation\n", {{"import Foundation", {"Foundation"}}}},
        {"solidity", "solidity", "import {A as B} from \"./x.sol\";\n",
         {{"import {A as B} from \"./x.sol\";", {}}}},
    });
}

// Ruby keeps require and require_relative with literal strings, with the file stem as specifier
// (tools). A require with a variable gets its whole call text as source and no specifiers, and
// include or puts are not imports. The CSS @import with no space before the string yields nothing.
// Dart lists the file stem followed by the shown names.
TEST(OutlineImports, ScriptingAndStyleLanguages) {
    run_cases({
        {"php use", "php", "<?php\nuse A\\B\\C;\nuse A\\B\\D as E;\n", {{"A\\B\\C", {"C"}}, {"A\\B\\D", {"E"}}}},
        {"ruby require filter", "ruby",
         "require 'json'\nrequire_relative \"lib/tools.rb\"\nrequire path\ninclude Foo\nputs 1\n",
         {{"json", {"json"}}, {"lib/tools.rb", {"tools"}}, {"require path", {}}}},
        {"css import forms", "css",
         "@import url(\"a.css\");\n@import 'b.css' screen;\n@import url(c.css);\n@import\"x.css\";\n",
         {{"a.css", {}}, {"b.css", {}}, {"c.css", {}}}},
        {"dart keeps the statement text as source", "dart", "import 'package:x/y.dart' show A, B;\n",
         {{"import 'package:x/y.dart' show A, B;", {"y", "A", "B"}}}},
        {"ocaml open", "ocaml", "open Foo.Bar\n", {{"open Foo.Bar", {"Bar"}}}},
    });
}

// Only the first require on a line is found (zzz is missed), and a CR LF ending still works. Empty
// or non-literal arguments and prerequire are skipped. The trailing-slash path gets no specifier.
// The Ruby case shows that this scan does not run for other languages.
TEST(OutlineImports, LuaRequires) {
    run_cases({
        {"dotted, slashed, trailing slash, only the first per line", "lua",
         "local json = require(\"lib.util.json\")\n"
         "local a = require 'a/b/'; local z = require('zzz')\n"
         "local x = 1\n"
         "local s = require 'socket'\r\n"
         "local e = require('')\n"
         "local y = require(name)\n"
         "local n = prerequire('nope')\n",
         {{"lib.util.json", {"json"}}, {"a/b/", {}}, {"socket", {"socket"}}}},
        {"a last line without a line feed", "lua", "local m = require \"m\"", {{"m", {"m"}}}},
        {"only lua is scanned", "ruby", "x = 1 # require('lib.x')\n", {}},
    });
}

}  // namespace
}  // namespace tarnid
