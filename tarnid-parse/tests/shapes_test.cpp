/*
 * Tests shape collection. Each case parses text with one shared context and a budget that is never
 * reached, collects shapes from the tree, and checks their names, kinds, lines, node counts or
 * hashes. Expected hashes are the wyhash of a structure string worked out by hand: each named
 * node's type, followed by its named children in parentheses. Together the cases pin the
 * twelve-line minimum, the nesting depth where the search stops, the cap of two hundred shapes in
 * pre-order, the depth where the structure is cut, and how kinds lose their suffixes and prefixes.
 */
#include "shape/shapes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/context.h"
#include "result/encoders.h"
#include "analysis/parse.h"
#include "support/no_budget.h"
#include "wyhash.h"

namespace tarnid {
namespace {

// A function-local static gives every case in the file the same context, built on first use,
// instead of a new one per parse.
AnalysisContext& shared_context() {
    static AnalysisContext context;
    return context;
}

// A failed parse records a test failure with the parser's reason and returns no shapes. Callers
// comparing lists then see an empty vector instead of dereferencing a null tree.
std::vector<Shape> shapes_of(std::string_view language, const std::string& text) {
    const TextIndex index = build_text_index(text);
    const ParseOutcome parsed = parse_text(shared_context(), language, index, testing::kUnreachableBudget);
    EXPECT_TRUE(parsed.tree) << parsed.reason;
    if (!parsed.tree) return {};
    return collect_shapes(index, parsed.tree.get());
}

// n line feeds, used to stretch a function or a module to a chosen number of lines.
std::string blank_lines(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// Lowercase hex with no zero padding, the form in which the shape hash is compared; sixteen digits
// and the terminator fit the buffer.
std::string hex(std::uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%" PRIx64, value);
    return buffer;
}

// A JavaScript function of `lines` lines (at least 3): header, return, blank lines, closing brace.
std::string js_function(const std::string& name, int lines, const std::string& body = "return a + b;") {
    return "function " + name + "(a, b) {\n  " + body + "\n" + blank_lines(lines - 3) + "}\n";
}

using NameKind = std::pair<std::string, std::string>;

// Reduces shapes to (name, kind) pairs in collection order, so a case compares the whole list at
// once and its order counts.
std::vector<NameKind> names_and_kinds(const std::vector<Shape>& shapes) {
    std::vector<NameKind> out;
    for (const Shape& s : shapes) out.emplace_back(s.name, s.kind);
    return out;
}

TEST(Shapes, TwelveLinesMakeAShapeElevenDoNot) {
    struct Case {
        const char* name;
        const char* language;
        std::string source;
        std::vector<NameKind> want;
    };
    // The 11- and 12-line functions put the minimum at twelve lines, counted from the header to
    // the closing brace inclusive.
    const std::vector<Case> cases = {
        {"function of 11 lines", "javascript", js_function("add", 11), {}},
        {"function of 12 lines", "javascript", js_function("add", 12), {{"add", "function"}}},
        // The root "module" covers the whole text: 11 lines and a final line feed span 11 rows.
        {"python text of 10 lines", "python", "x = 1\n" + blank_lines(9), {}},
        {"python text of 11 lines and a line feed", "python", "x = 1\n" + blank_lines(10),
         {{"(anonymous)", "module"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_and_kinds(shapes_of(c.language, c.source)), c.want) << c.name;
    }
    // A leading line feed shifts the function to rows 2 through 13, so line and end_line are
    // one-based and include both the header and the brace.
    const std::vector<Shape> shapes = shapes_of("javascript", "\n" + js_function("add", 12));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].line, 2u);
    EXPECT_EQ(shapes[0].end_line, 13u);
}

// Hash and node count of a small function, from the structure worked out by hand.
TEST(Shapes, StructureOfASmallFunction) {
    const std::vector<Shape> shapes = shapes_of("javascript", js_function("add", 12));
    ASSERT_EQ(shapes.size(), 1u);
    // Only named nodes appear here. Parentheses, braces, the keyword and the + operator are
    // anonymous and left out, and counting the types gives the 10 nodes checked below.
    const std::string structure =
        "function_declaration(identifier,formal_parameters(identifier,identifier),"
        "statement_block(return_statement(binary_expression(identifier,identifier))))";
    EXPECT_EQ(shapes[0].node_count, 10u);
    EXPECT_EQ(shapes[0].hash, hex(wyhash_bytes(structure)));
    EXPECT_NE(shapes[0].hash.front(), '0');

    // The JSON row holds name, kind, first line, end line, hash and node count, in that order.
    const std::string json = encode_shapes_json(shape_views(shapes));
    EXPECT_EQ(json, "[[\"add\",\"function\",1,12,\"" + shapes[0].hash + "\",10]]");
}

TEST(Shapes, HashFollowsNamedStructureOnly) {
    // Names, literal values, whitespace, line count and anonymous operator tokens leave the hash
    // unchanged. An extra term, a string in place of a number, or a comment node (which is named)
    // changes it.
    const std::string base = js_function("add", 12, "return a + b * 2;");
    struct Case {
        const char* name;
        std::string variant;
        bool same;
    };
    const std::vector<Case> cases = {
        {"renamed, other literal, re-indented, longer",
         "function   total(x,y)\n{\n\treturn x+y*  7;\n" + blank_lines(12) + "}\n", true},
        {"other operators (anonymous nodes)", js_function("add", 12, "return a - b / 2;"), true},
        {"one more term", js_function("add", 12, "return a + b * 2 + c;"), false},
        {"string instead of number", js_function("add", 12, "return a + b * 'x';"), false},
        {"a comment inside", js_function("add", 12, "return a + b * 2; // why"), false},
    };
    const std::vector<Shape> original = shapes_of("javascript", base);
    ASSERT_EQ(original.size(), 1u);
    for (const Case& c : cases) {
        const std::vector<Shape> other = shapes_of("javascript", c.variant);
        ASSERT_EQ(other.size(), 1u) << c.name;
        EXPECT_EQ(other[0].hash == original[0].hash, c.same) << c.name;
        // An equal hash comes from an equal structure string, so the node counts must match as
        // well.
        if (c.same) {
            EXPECT_EQ(other[0].node_count, original[0].node_count) << c.name;
        }
    }
}

TEST(Shapes, NamesAndKinds) {
    const std::string pad = blank_lines(10);
    struct Case {
        const char* name;
        const char* language;
        std::string source;
        std::vector<NameKind> want;
    };
    // An arrow function in a const yields two shapes, both named after the declarator, with
    // "function" before "arrow_function". An arrow function in a class field takes no name from
    // the field.
    const std::vector<Case> cases = {
        {"arrow function in a const", "javascript",
         "const handler = async (req) => {\n" + pad + "  return req;\n};\n",
         {{"handler", "function"}, {"handler", "arrow_function"}}},
        {"function value under an object key", "javascript",
         "const api = {\n  load: function () {\n" + pad + "    return 1;\n  },\n};\n",
         {{"load", "function_expression"}}},
        // The function's own name wins over the declarator's.
        {"named function expression in a var", "javascript",
         "var f = function g() {\n" + pad + "  return 1;\n};\n",
         {{"f", "function"}, {"g", "function_expression"}}},
        {"anonymous default export", "javascript", "export default function () {\n" + pad + "  return 1;\n}\n",
         {{"(anonymous)", "function_expression"}}},
        {"class, body and method in pre-order", "javascript",
         "class Foo {\n  method() {\n" + pad + "    return 1;\n  }\n}\n",
         {{"Foo", "class"}, {"(anonymous)", "class_body"}, {"method", "method"}}},
        {"arrow function in a class field", "javascript", "class A {\n  handler = () => {\n" + pad + "  };\n}\n",
         {{"A", "class"}, {"(anonymous)", "class_body"}, {"(anonymous)", "arrow_function"}}},
        {"python module, class and method", "python",
         "class Foo:\n    def bar(self):\n" + pad + "        return 1\n",
         {{"(anonymous)", "module"}, {"Foo", "class"}, {"bar", "function"}}},
        {"rust impl, struct and trait", "rust",
         "impl Foo {\n    fn new() -> i32 {\n" + pad + "        0\n    }\n}\nstruct Point {\n" + pad +
             "    x: i32,\n}\ntrait Area {\n" + pad + "    fn area(&self) -> f64;\n}\n",
         {{"(anonymous)", "impl"}, {"new", "function"}, {"Point", "struct"}, {"Area", "trait"}}},
        {"c++ class and function", "cpp",
         "class Foo {\n" + pad + "  int x;\n};\nint main() {\n" + pad + "  return 0;\n}\n",
         {{"Foo", "class"}, {"(anonymous)", "function"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_and_kinds(shapes_of(c.language, c.source)), c.want) << c.name;
    }
}

TEST(Shapes, KindSuffixAndPrefixRemoval) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"function_declaration", "function"},
        {"impl_item", "impl"},
        {"class_specifier", "class"},
        {"method_definition", "method"},
        {"local_function_statement", "function"},
        {"arrow_function", "arrow_function"},
        {"module", "module"},
        {"function_signature_item", "function_signature"},
        // The leftmost suffix goes, and only once.
        {"class_item_declaration", "class_declaration"},
        {"class_declaration_item", "class_item"},
        {"struct_item_item", "struct_item"},
        {"local_local_class", "local_class"},
        {"my_local_function", "my_local_function"},
    };
    // shape_kind drops one suffix, such as _declaration, _item, _specifier, _definition or
    // _statement, and one leading local_. So local_function_statement becomes function, while
    // my_local_function keeps its text because local_ counts only at the start.
    for (const auto& [kind, want] : cases) EXPECT_EQ(shape_kind(kind), want) << kind;
}

// Bare blocks put a function at any depth: program (0), k blocks (1..k), the function (k + 1).
TEST(Shapes, SearchStopsBelowDepthTen) {
    // With 9 blocks the function sits at depth 10 and is found. With 10 blocks it sits at depth 11
    // and is not, so depth 10 is the deepest the search reaches.
    for (const auto& [blocks, want] : std::vector<std::pair<int, std::size_t>>{{9, 1}, {10, 0}}) {
        std::string source;
        for (int i = 0; i < blocks; ++i) source += "{\n";
        source += js_function("deep", 12);
        for (int i = 0; i < blocks; ++i) source += "}\n";
        EXPECT_EQ(shapes_of("javascript", source).size(), want) << blocks << " blocks";
    }
}

TEST(Shapes, AtMostTwoHundredPerFile) {
    std::string source;
    // 201 twelve-line functions, of which the cap keeps the first 200 in source order. f199 starts
    // at row 199 * 12 + 1 = 2389, since each function takes 12 rows.
    for (int i = 0; i < 201; ++i) source += js_function("f" + std::to_string(i), 12);
    const std::vector<Shape> shapes = shapes_of("javascript", source);
    ASSERT_EQ(shapes.size(), 200u);
    EXPECT_EQ(shapes.front().name, "f0");
    EXPECT_EQ(shapes.back().name, "f199");
    EXPECT_EQ(shapes.back().line, 199u * 12 + 1);

    // Pre-order: an outer function before the one nested in it, and the cap counts both.
    source.clear();
    // Each outer function is 14 lines and wraps a twelve-line inner one, so both qualify. The 200
    // entries alternate outer and inner and stop at inner99, leaving outer100 and inner100 out.
    for (int i = 0; i < 101; ++i) {
        source += "function outer" + std::to_string(i) + "() {\n" + js_function("inner" + std::to_string(i), 12) +
                  "}\n";
    }
    const std::vector<Shape> nested = shapes_of("javascript", source);
    ASSERT_EQ(nested.size(), 200u);
    EXPECT_EQ(nested[0].name, "outer0");
    EXPECT_EQ(nested[1].name, "inner0");
    EXPECT_EQ(nested[199].name, "inner99");
}

// The structure is written down to depth 40 below the candidate; nodes at depth 41 are written
// without their children.
TEST(Shapes, StructureStopsBelowDepthForty) {
    for (const int parens : {38, 39, 50}) {
        const std::string source = "function f() {\n" + blank_lines(10) + "  " + std::string(parens, '(') + "1" +
                                   std::string(parens, ')') + ";\n}\n";
        // Chain below expression_statement (depth 2): the parentheses from depth 3, then the number.
        std::vector<std::string> chain(static_cast<std::size_t>(parens), "parenthesized_expression");
        chain.push_back("number");
        // Depths 3 through 41 hold 39 chain entries. With 38 parentheses the chain of 39 fits
        // whole. With 39, the last parenthesis at depth 41 is kept without its child, and the
        // number at depth 42 is dropped. With 50, everything below depth 41 is cut.
        const std::size_t kept = std::min<std::size_t>(chain.size(), 41 - 3 + 1);
        std::string structure = "function_declaration(identifier,formal_parameters,statement_block(expression_statement(";
        for (std::size_t i = 0; i < kept; ++i) structure += (i == 0 ? "" : "(") + chain[i];
        // kept - 1 parentheses close the nested chain, then three more close expression_statement,
        // statement_block and function_declaration.
        structure += std::string(kept - 1, ')') + ")))";

        const std::vector<Shape> shapes = shapes_of("javascript", source);
        ASSERT_EQ(shapes.size(), 1u) << parens;
        // Five nodes come before the chain: function_declaration, identifier, formal_parameters,
        // statement_block and expression_statement. Nodes cut off below depth 41 are not counted.
        EXPECT_EQ(shapes[0].node_count, 5 + kept) << parens;
        EXPECT_EQ(shapes[0].hash, hex(wyhash_bytes(structure))) << parens;
    }
}

}  // namespace
}  // namespace tarnid
