// The barrel flag from hand-made outlines: the barrel paths and the re-export arithmetic.
#include "symbols/barrel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnid {
namespace {

// A hand-made outline given as counts: how many function entries, how many variable-like entries,
// the imports and the names the file exports.
struct Shape {
    int functions = 0;
    int variables = 0;  // half "variable", half "constant"
    std::vector<Import> imports;
    std::vector<std::string> exported;
};

// Functions are named f0, f1, … and variables v0, v1, …. Even k gives a "variable" and odd k a
// "constant", so five variables become three variables and two constants. Each exported name
// becomes one export entry of kind "variable".
Outline make_outline(const Shape& s) {
    Outline outline;
    for (int k = 0; k < s.functions; ++k) outline.entries.push_back({"f" + std::to_string(k), "function", 1, 1});
    for (int k = 0; k < s.variables; ++k) {
        outline.entries.push_back({"v" + std::to_string(k), k % 2 ? "constant" : "variable", 1, 1});
    }
    outline.imports = s.imports;
    for (const std::string& name : s.exported) {
        outline.exports.push_back({name, "variable", 1, std::nullopt, std::nullopt});
    }
    return outline;
}

Shape shape(int functions, int variables, std::vector<Import> imports = {}, std::vector<std::string> exported = {}) {
    return Shape{functions, variables, std::move(imports), std::move(exported)};
}

// Builds the outline, then takes the export name set from the outline's own exports. Each test
// therefore varies only the shape and the path.
bool barrel(const Shape& s, std::string_view rel_path) {
    const Outline outline = make_outline(s);
    return is_barrel(outline, export_name_set(outline.exports), rel_path);
}

// A star import from one source, with the lone specifier "*" and no type-only list.
Import star(std::string source) { return {std::move(source), {"*"}, std::nullopt}; }

// Makes n identical star imports. For example, stars(4) gives four imports of "*" from "./m".
std::vector<Import> stars(int n, const std::string& source = "./m") { return std::vector<Import>(n, star(source)); }

TEST(Barrel, BarrelPaths) {
    struct Case {
        std::string_view rel_path;
        bool barrel_path;
    };
    // Only a barrel file name inside some directory counts. A bare index.ts, a capitalised name, a
    // .cjs or .d.ts ending, a backslash separator or an extra suffix does not.
    const Case cases[] = {
        {"src/index.ts", true},      {"src/index.js", true},      {"src/index.tsx", true},
        {"src/index.mts", true},     {"src/index.mjs", true},     {"pkg/__init__.py", true},
        {"src/mod.rs", true},        {"crate/src/lib.rs", true},  {"a/b/c/index.ts", true},
        {"index.ts", false},         {"lib.rs", false},           {"__init__.py", false},
        {"src/Index.ts", false},     {"src/index.cjs", false},    {"src/myindex.ts", false},
        {"src/index.ts.bak", false}, {"src/index.d.ts", false},   {"src\\index.ts", false},
    };
    for (const Case& c : cases) {
        // No declarations and no imports: only the path can make a barrel.
        EXPECT_EQ(barrel({}, c.rel_path), c.barrel_path) << c.rel_path;
    }
}

TEST(Barrel, OwnDeclarationsOnABarrelPath) {
    // On a barrel path two function declarations still leave a barrel, but three do not.
    EXPECT_TRUE(barrel(shape(2, 0), "src/index.ts"));
    EXPECT_FALSE(barrel(shape(3, 0), "src/index.ts"));
    // Variables and constants are no own declarations.
    EXPECT_TRUE(barrel(shape(1, 10), "src/lib.rs"));
    EXPECT_FALSE(barrel(shape(1, 10), "src/main.rs"));
    // Too many declarations for the path, yet re-exports decide.
    EXPECT_TRUE(barrel(shape(3, 0, stars(12)), "src/index.ts"));
}

TEST(Barrel, ReExportArithmetic) {
    struct Case {
        const char* what;
        Shape shape;
        bool barrel;
    };
    // The labels write the ratio as own declarations over (declarations + re-exports + 1). It must
    // stay below 0.2, and at least three re-exports are needed. So one declaration with four stars
    // is 1/6 and passes, and with three stars it is 1/5 and fails. Three declarations with twelve
    // stars is 3/16 and passes.
    const Case cases[] = {
        {"four star imports, no declarations: 0/5", shape(0, 0, stars(4)), true},
        {"one declaration: 1/6", shape(1, 0, stars(4)), true},
        {"two declarations: 2/7", shape(2, 0, stars(4)), false},
        {"exactly 0.2 is not below it: 1/5", shape(1, 0, stars(3)), false},
        {"three re-exports are enough", shape(0, 0, stars(3)), true},
        {"two re-exports are too few", shape(0, 0, stars(2)), false},
        {"package imports add nothing", shape(0, 0, stars(4, "react")), false},
        {"empty sources add nothing", shape(0, 0, stars(4, "")), false},
        {"parent directories are relative", shape(0, 0, stars(3, "../lib")), true},
        {"exported specifiers count",
         shape(0, 0, {{"./a", {"a", "b"}, std::nullopt}, {"./c", {"c"}, std::nullopt}, {"./d", {"d"}, std::nullopt}},
          {"a", "c", "d"}),
         true},
        {"specifiers the file does not export do not",
         shape(0, 0, {{"./a", {"a", "b"}, std::nullopt}, {"./c", {"c"}, std::nullopt}, {"./d", {"d"}, std::nullopt}},
          {"a", "c"}),
         false},
        {"a specifier listed twice counts twice",
         shape(0, 0, {{"./a", {"a", "a", "a"}, std::nullopt}}, {"a"}), true},
        {"a star counts once whatever else is listed",
         shape(0, 0, {{"./a", {"a", "*", "b"}, std::nullopt}, {"./c", {"c"}, std::nullopt}},
          {"a", "b", "c"}),
         false},
        {"type-only specifiers are not looked at",
         shape(0, 0, {{"./t", {}, std::vector<std::string>{"A", "B", "C"}}}, {"A", "B", "C"}), false},
        {"constants do not count against re-exports", shape(0, 20, stars(3)), true},
    };
    // src/x.ts is no barrel path, so every case here stands on its imports and declarations alone.
    for (const Case& c : cases) EXPECT_EQ(barrel(c.shape, "src/x.ts"), c.barrel) << c.what;
    // A top-level index file is decided by re-exports alone.
    EXPECT_FALSE(barrel({}, "index.ts"));
    EXPECT_TRUE(barrel(shape(0, 0, stars(3)), "index.ts"));
}

}  // namespace
}  // namespace tarnid
