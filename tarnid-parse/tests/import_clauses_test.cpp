/*
 * Checks collect_imports, which walks one parsed import statement and appends each imported name
 * to a specifier list and each type-only name to a second list. Every case is parsed through one
 * shared AnalysisContext. The first node of the named kind is found by a depth-first search, and
 * the walker's two vectors are compared with the expected ones. Cases are grouped by language
 * family. Two tests call the walker directly, either to hand it a node from another grammar or to
 * seed its output vectors.
 */
#include "outline/import_clauses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "support/no_budget.h"

namespace tarnid {
namespace {

// One context for all cases: its grammar cache keeps each grammar's queries compiled once.
AnalysisContext& shared_context() {
    // A function-local static is built on the first call and lives until the program exits, so
    // every test below reuses it.
    static AnalysisContext context;
    return context;
}

// The first node of `kind` in document order.
std::optional<TSNode> find_kind(TSNode node, const char* kind) {
    // The node is checked before its children, and children are checked left to right, so the
    // result is the first match in preorder. Anonymous children are searched too, since
    // ts_node_child_count counts them.
    if (std::strcmp(ts_node_type(node), kind) == 0) return node;
    const std::uint32_t count = ts_node_child_count(node);
    for (std::uint32_t i = 0; i < count; ++i)
        if (auto found = find_kind(ts_node_child(node, i), kind)) return found;
    return std::nullopt;
}

// The two lists collect_imports fills for one statement. In the cases below, a type-only name
// appears in both lists.
struct Walked {
    std::vector<std::string> specifiers;
    std::vector<std::string> type_only;
};

// Parses `text` as `language` and walks its first `kind` node.
Walked walk_first(const char* language, const std::string& text, const char* kind) {
    AnalysisContext& context = shared_context();
    const TextIndex index = build_text_index(text);
    const ParseOutcome parsed = parse_text(context, language, index, testing::kUnreachableBudget);
    // EXPECT rather than ASSERT, so a failed parse or a missing statement marks the case but
    // returns empty lists and lets run_cases go on to the next row.
    EXPECT_TRUE(parsed.tree) << language << ": " << parsed.reason;
    Walked walked;
    if (!parsed.tree) return walked;
    const auto statement = find_kind(ts_tree_root_node(parsed.tree.get()), kind);
    EXPECT_TRUE(statement) << language << ": no " << kind << " in " << text;
    // Built over the whole tree rather than over the statement alone, and handed to the walker
    // together with the text index.
    NodeLinks links(ts_tree_root_node(parsed.tree.get()));
    if (statement) collect_imports(index, links, *statement, language, walked.specifiers, walked.type_only);
    return walked;
}

// One table row. The language name is used exactly as the walker compares it. type_only defaults
// to empty, so most rows leave it out.
struct ClauseCase {
    const char* language;
    std::string text;
    const char* kind;  // the statement node handed to the walker
    std::vector<std::string> specifiers;
    std::vector<std::string> type_only = {};
};

void run_cases(const std::vector<ClauseCase>& cases) {
    for (const ClauseCase& c : cases) {
        const Walked walked = walk_first(c.language, c.text, c.kind);
        EXPECT_EQ(walked.specifiers, c.specifiers) << c.language << ": " << c.text;
        EXPECT_EQ(walked.type_only, c.type_only) << c.language << ": " << c.text;
    }
}

// An alias is dropped in favor of the imported name, so `b as c` gives b. Default and namespace
// bindings are both taken. Only a per-specifier type marker fills type_only, and typeX shows the
// keyword is not matched as a prefix.
TEST(ImportClauses, ScriptClausesTakeImportedNamesNotAliases) {
    run_cases({
        {"typescript", "import D, { a, b as c, type T } from \"m\";\n", "import_statement",
         {"D", "a", "b", "T"}, {"T"}},
        {"typescript", "import * as ns from \"m\";\n", "import_statement", {"ns"}},
        {"typescript", "import D, * as ns from \"m\";\n", "import_statement", {"D", "ns"}},
        {"typescript", "import \"side\";\n", "import_statement", {}},
        {"typescript", "import { } from \"m\";\n", "import_statement", {}},
        // The statement-level type keyword is the caller's business, not the walker's.
        {"typescript", "import type { A } from \"m\";\n", "import_statement", {"A"}},
        {"typescript", "import { typeX } from \"m\";\n", "import_statement", {"typeX"}},
        {"javascript", "import D, { a as b } from 'm';\n", "import_statement", {"D", "a"}},
    });
}

// Dotted paths reduce to their last segment and aliases are dropped. In an absolute from-import,
// the module's last segment (b from a.b) comes before the imported names. A star import gives only
// the module's segment.
TEST(ImportClauses, PythonTakesLastSegments) {
    run_cases({
        {"python", "import a.b.c\n", "import_statement", {"c"}},
        {"python", "import a.b as x\n", "import_statement", {"b"}},
        {"python", "import os, a.b\n", "import_statement", {"os", "b"}},
        // The module's own dotted name is a child of the statement too.
        {"python", "from a.b import c as d, e\n", "import_from_statement", {"b", "c", "e"}},
        // A relative module is no dotted_name child of the statement.
        {"python", "from .m import x\n", "import_from_statement", {"x"}},
        {"python", "from . import x\n", "import_from_statement", {"x"}},
        {"python", "from .m import (a as b)\n", "import_from_statement", {"a"}},
        {"python", "from m import *\n", "import_from_statement", {"m"}},
    });
}

// A glob gives the segment before it (b in a::b::*). A glob inside a list gives nothing, self adds
// nothing of its own, and a nested path in a list (c::d) is dropped whole.
TEST(ImportClauses, RustUseTrees) {
    run_cases({
        {"rust", "use std::io;\n", "use_declaration", {"io"}},
        // The list's path a::b is descended into and gives nothing.
        {"rust", "use a::b::{c, d as e};\n", "use_declaration", {"c", "d"}},
        // A bare path identifier's parent is the scoped_use_list.
        {"rust", "use std::{fmt, io};\n", "use_declaration", {"std", "fmt", "io"}},
        {"rust", "use a::{b, c as d, e::*};\n", "use_declaration", {"a", "b", "c"}},
        {"rust", "use a::{self, b};\n", "use_declaration", {"a", "b"}},
        {"rust", "use a::b::*;\n", "use_declaration", {"b"}},
        {"rust", "use x as y;\n", "use_declaration", {"x"}},
        {"rust", "use a::b as c;\n", "use_declaration", {"b"}},
        {"rust", "use a::b::{c::d, e};\n", "use_declaration", {"e"}},
        {"rust", "use serde;\n", "use_declaration", {"serde"}},
    });
}

// An explicit local name wins, even _. A dot import or an unnamed import falls back to the last
// slash-separated segment, and a path ending in a slash gives nothing.
TEST(ImportClauses, GoSpecsTakeTheLocalNameOrTheLastPathSegment) {
    run_cases({
        {"go", "package p\nimport f \"a/b\"\n", "import_spec", {"f"}},
        {"go", "package p\nimport . \"a/b\"\n", "import_spec", {"b"}},
        {"go", "package p\nimport _ \"a/b\"\n", "import_spec", {"_"}},
        {"go", "package p\nimport \"fmt\"\n", "import_spec", {"fmt"}},
        {"go", "package p\nimport \"a/b/\"\n", "import_spec", {}},
        // The walk reaches the string literal through the whole declaration too.
        {"go", "package p\nimport (\n\t\"a/b\"\n\t\"c\"\n)\n", "import_declaration", {"b", "c"}},
    });
}

// Java keeps the last segment, or the package segment for a wildcard. Kotlin adds an alias after
// the imported name. Scala braces and a one-segment C# using give nothing. A C# alias using keeps
// the target's segment B, not X.
TEST(ImportClauses, JvmAndDotNetNames) {
    run_cases({
        {"java", "import a.b.C;\n", "import_declaration", {"C"}},
        {"java", "import a.b.*;\n", "import_declaration", {"b"}},
        {"java", "import static a.B.c;\n", "import_declaration", {"c"}},
        {"java", "import Foo;\n", "import_declaration", {"Foo"}},
        // A kotlin identifier without a following sibling is taken whole.
        {"kotlin", "import a.b.C\n", "import_header", {"a.b.C"}},
        {"kotlin", "import a.b.*\n", "import_header", {"b"}},
        {"kotlin", "import a.b.C as D\n", "import_header", {"C", "D"}},
        {"scala", "import a.b.C\n", "import_declaration", {"C"}},
        {"scala", "import a.b.{C, D}\n", "import_declaration", {}},
        {"csharp", "using System.Text;\n", "using_directive", {"Text"}},
        {"csharp", "using System;\n", "using_directive", {}},
        {"csharp", "using X = A.B;\n", "using_directive", {"B"}},
    });
}

// PHP, unlike TypeScript, takes the alias E. Ruby takes the stem of a literal path, gives nothing
// for a variable or an empty stem, and lists each constant of a scoped name. Dart lists the stem,
// or a whole dart: URI, then each show or hide name, and an as prefix replaces the stem.
TEST(ImportClauses, ScriptingLanguagePaths) {
    run_cases({
        {"php", "<?php\nuse A\\B\\C;\n", "namespace_use_declaration", {"C"}},
        {"php", "<?php\nuse A\\B\\D as E;\n", "namespace_use_declaration", {"E"}},
        {"php", "<?php\nuse F;\n", "namespace_use_declaration", {"F"}},
        {"ruby", "require \"lib/tools.rb\"\n", "call", {"tools"}},
        {"ruby", "require_relative 'x/y'\n", "call", {"y"}},
        {"ruby", "require 'lib/.rb'\n", "call", {}},
        {"ruby", "require path\n", "call", {}},
        {"ruby", "require Foo::Bar\n", "call", {"Foo", "Bar"}},
        {"dart", "import 'package:x/y.dart' show A, B;\n", "import_or_export", {"y", "A", "B"}},
        {"dart", "import 'dart:async' hide C;\n", "import_or_export", {"dart:async", "C"}},
        {"dart", "import 'package:a/b.dart' as b;\n", "import_or_export", {"b"}},
        {"elixir", "alias Foo.Bar\n", "call", {"Bar"}},
    });
}

// Swift keeps the dotted module whole, while OCaml keeps its last segment.
TEST(ImportClauses, OtherFamilies) {
    run_cases({
        {"swift", "import Foundation\n", "import_declaration", {"Foundation"}},
        {"swift", "import UIKit.UIView\n", "import_declaration", {"UIKit.UIView"}},
        {"ocaml", "open Foo.Bar\n", "open_module", {"Bar"}},
        {"ocaml", "open Foo\n", "open_module", {"Foo"}},
        // This solidity grammar has no import_declaration node, so no rule fires.
        {"solidity", "import {A as B, C} from \"./x.sol\";\n", "import_directive", {}},
        // Languages without rules give nothing.
        {"c", "#include \"a/b.h\"\n", "preproc_include", {}},
        {"cpp", "#include \"a/b.h\"\n", "preproc_include", {}},
        {"objc", "#import \"Foo.h\"\n", "preproc_include", {}},
        {"css", "@import url(\"a.css\");\n", "import_statement", {}},
        {"elm", "import Html exposing (div)\n", "import_clause", {}},
    });
}

// Where the parser inserted a missing node, a rule that copies text unchanged appends an empty
// string rather than skipping it.
TEST(ImportClauses, MissingNodesGiveEmptyNamesWhereTextIsTakenUnchanged) {
    run_cases({
        {"java", "import a.;\n", "import_declaration", {""}},
        {"swift", "import\n", "import_declaration", {""}},
        // The alias is missing, the imported name is still there.
        {"typescript", "import { a as } from \"m\";\n", "import_statement", {"a"}},
    });
}

// Names are cut at byte offsets that keep each multi-byte UTF-8 sequence whole. In the Go row,
// only the segment after the slash is taken.
TEST(ImportClauses, NonAsciiTextIsCutAtTheRightBytes) {
    run_cases({
        {"python", "import caf\xC3\xA9.m\xC3\xB6\x64ul\n", "import_statement", {"m\xC3\xB6\x64ul"}},
        {"go", "package p\nimport \"\xF0\x9F\x98\x80/\xC3\xA9t\xC3\xA9\"\n", "import_spec", {"\xC3\xA9t\xC3\xA9"}},
    });
}

// No solidity node has the kind the brace-list rule names, so a scala node of that kind stands in.
TEST(ImportClauses, BraceListTakesAliasesAndSkipsEmptyPieces) {
    AnalysisContext& context = shared_context();
    const std::string text = "import a.{A, B as C, D => E, }\nimport b.c\n";
    const TextIndex index = build_text_index(text);
    const ParseOutcome parsed = parse_text(context, "scala", index, testing::kUnreachableBudget);
    ASSERT_TRUE(parsed.tree);
    const TSNode root = ts_tree_root_node(parsed.tree.get());
    NodeLinks links(root);
    std::vector<std::string> specifiers;
    std::vector<std::string> type_only;
    // The walker is told solidity but gets the scala tree's first statement. The empty piece after
    // the trailing comma is skipped, `B as C` yields its alias, and `D => E` is kept as written.
    collect_imports(index, links, ts_node_named_child(root, 0), "solidity", specifiers, type_only);
    EXPECT_EQ(specifiers, (std::vector<std::string>{"A", "C", "D => E"}));
    // Without braces the walk descends, and solidity has no other rule.
    specifiers.clear();
    collect_imports(index, links, ts_node_named_child(root, 1), "solidity", specifiers, type_only);
    EXPECT_TRUE(specifiers.empty());
    EXPECT_TRUE(type_only.empty());
}

// The walker never clears its outputs, so the values already in both vectors stay ahead of the new
// ones.
TEST(ImportClauses, WalkerOnlyAppends) {
    AnalysisContext& context = shared_context();
    const std::string text = "import { a, type T } from \"m\";\n";
    const TextIndex index = build_text_index(text);
    const ParseOutcome parsed = parse_text(context, "typescript", index, testing::kUnreachableBudget);
    ASSERT_TRUE(parsed.tree);
    const auto statement = find_kind(ts_tree_root_node(parsed.tree.get()), "import_statement");
    ASSERT_TRUE(statement);
    NodeLinks links(ts_tree_root_node(parsed.tree.get()));
    std::vector<std::string> specifiers = {"kept"};
    std::vector<std::string> type_only = {"kept"};
    collect_imports(index, links, *statement, "typescript", specifiers, type_only);
    EXPECT_EQ(specifiers, (std::vector<std::string>{"kept", "a", "T"}));
    EXPECT_EQ(type_only, (std::vector<std::string>{"kept", "T"}));
    // Language names are compared exactly.
    std::vector<std::string> none;
    std::vector<std::string> none_type;
    collect_imports(index, links, *statement, "TypeScript", none, none_type);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none_type.empty());
}

}  // namespace
}  // namespace tarnid
