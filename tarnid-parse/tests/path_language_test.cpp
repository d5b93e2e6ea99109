#include "lang/path_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnid {
namespace {

struct PathCase {
    std::string path;
    std::string expected;
};

void expect_languages(const std::vector<PathCase>& cases, const std::string& text = "") {
    for (const auto& c : cases) EXPECT_EQ(path_language(c.path, text), c.expected) << c.path;
}

TEST(PathLanguage, FileNamesPrefixesAndExtensions) {
    expect_languages({
        // Whole file names, lower-cased first.
        {"/p/Dockerfile", "dockerfile"},
        {"/p/GNUmakefile", "makefile"},
        {"/p/BUILD", "bazel"},
        {"/p/Podfile", "ruby"},
        {"/p/.editorconfig", "ini"},
        // A file name wins over its extension.
        {"/p/package-lock.json", "lockfile"},
        {"/p/pnpm-lock.yaml", "lockfile"},
        // Prefix rules: the dot belongs to the prefix; they win over the extension.
        {"/p/Dockerfile.dev", "dockerfile"},
        {"/p/Dockerfile.json", "dockerfile"},
        {"/p/dockerfile.", "dockerfile"},
        {"/p/Containerfile.prod", "dockerfile"},
        {"/p/Makefile.am", "makefile"},
        {"/p/justfile.x", "just"},
        {"/p/dockerfile-dev", "unknown"},
        {"/p/dockerfiles", "unknown"},
        {"/p/my.dockerfile.dev", "unknown"},
        // Extensions: the last dot, lower-cased.
        {"X.PY", "python"},
        {"/p/types.d.ts", "typescript"},
        {"/p/App.TSX", "typescript"},
        {"/p/lib.c++", "cpp"},
        {"/p/theme.zsh-theme", "bash"},
        {"/p/.zshrc", "bash"},
        {"/p/.bashrc", "unknown"},
        {"/p/README", "unknown"},
        {"/p/notes.txt", "unknown"},
        {"/p/name.", "unknown"},
        {"/p/", "unknown"},
        {"", "unknown"},
        // The extension comes from the base name only.
        {"/p/src.rs/Makefile", "makefile"},
        {"/p/src.rs/NOTES", "unknown"},
        // Backslashes separate too.
        {"C:\\src\\App\\Main.RS", "rust"},
        {"C:/src\\a.b/Gemfile", "ruby"},
        {"/p/dir\\", "unknown"},
    });
}

TEST(PathLanguage, LowerCasingIsUnicode) {
    expect_languages({
        // U+212A KELVIN SIGN lower-cases to "k".
        {"/p/Ma\xE2\x84\xAA" "efile", "makefile"},
        {"/p/Main.\xE2\x84\xAAT", "kotlin"},
        // Other non-ASCII characters never match a table key but leave the rest alone.
        {"/p/\xC4\xB0NDEX.JS", "javascript"},
        {"/p/Dockerfile.\xC3\x89t\xC3\xA9", "dockerfile"},
        {"/p/a.\xC3\xA9", "unknown"},
    });
}

TEST(PathLanguage, HeaderPathsAreSniffed) {
    const std::string cpp = "namespace util {\n}\n";
    const std::string objc = "@interface Foo\n@end\n";
    const std::string c = "int x;\n";
    struct Case {
        std::string path;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/p/util.h", cpp, "cpp"},
        {"/p/util.h", objc, "objc"},
        {"/p/util.h", c, "c"},
        {"/p/FOO.H", cpp, "cpp"},
        {"/p/.h", cpp, "cpp"},
        {"C:\\inc\\util.h", cpp, "cpp"},
        // Sniffed whichever rule named the file; the sniff keeps that language otherwise.
        {"/p/makefile.h", c, "makefile"},
        {"/p/makefile.h", objc, "objc"},
        // Not ".h" paths: their text is never read.
        {"/p/util.hpp", objc, "cpp"},
        {"/p/util.hh", objc, "cpp"},
        {"/p/util.c", cpp, "c"},
        {"/p/util.h ", cpp, "unknown"},
        {"/inc.h/README", cpp, "unknown"},
        {"/inc.h/", cpp, "unknown"},
    };
    for (const auto& k : cases) EXPECT_EQ(path_language(k.path, k.text), k.expected) << k.path;
}

}  // namespace
}  // namespace tarnid
