// Token signatures: the tokens of a slice, the entries that qualify, the blocks in the body and
// the regular-expression literal spans.
#include "clone/token_signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/parse.h"
#include "clone/minhash.h"
#include "analysis/token_pattern.h"
#include "js/text.h"
#include "support/no_budget.h"
#include "tables.h"

namespace tarnid {
namespace {

// The UTF-8 bytes of U+FFFD; the tokenizer emits two of these for each character outside the Basic
// Multilingual Plane, one per UTF-16 half.
const std::string kFffd = "\xEF\xBF\xBD";

using Tokens = std::vector<std::string>;

// Tokenizes one slice with the pattern for job_language in a fresh context. lua_rule turns on Lua
// long-comment skipping, and spans are byte ranges of the slice, each read as one "$S". The views
// are copied into strings so the result outlives the call.
Tokens tokens_of(std::string_view job_language, std::string_view slice, bool lua_rule = false,
                 std::vector<SliceSpan> spans = {}) {
    AnalysisContext context;
    std::vector<std::string_view> out;
    tokenize_slice(token_pattern_for(context, job_language), lua_rule, slice, spans, out);
    return Tokens(out.begin(), out.end());
}

// Builds an expected signature block: each MinHash value from fresh seeds is written as four
// bytes, least significant first, the layout Outcome::block reads back. Comparisons with these
// blocks hold only if make_minhash_seeds() gives the seeds the context uses.
std::string block_of(const Tokens& tokens) {
    const std::vector<std::string_view> views(tokens.begin(), tokens.end());
    std::string block;
    for (const std::uint32_t v : minhash_signature(make_minhash_seeds(), views)) {
        for (int k = 0; k < 4; ++k) block.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    }
    return block;
}

// Builds an outline entry of kind "function"; an empty end_line gives an entry with no end line.
OutlineEntry entry(std::string name, std::uint32_t line, std::optional<std::uint32_t> end_line) {
    OutlineEntry e;
    e.name = std::move(name);
    e.kind = "function";
    e.line = line;
    e.end_line = end_line;
    return e;
}

// One parsed file; runs the stage for any job language in one context, its own or one the caller
// keeps (so that grammars and patterns are compiled once for many files).
class Source {
    // Declared before context so that it is constructed first; context binds to *owned_ when no
    // shared context is given.
    std::unique_ptr<AnalysisContext> owned_;

public:
    Source(std::string_view path_language, std::string text) : Source(path_language, std::move(text), nullptr) {}
    // Parses the text with the path language, looks up that language's grammar, and splits the
    // text into the raw lines that add_token_signatures receives.
    Source(std::string_view path_language, std::string text, AnalysisContext* shared)
        : owned_(shared ? nullptr : std::make_unique<AnalysisContext>()),
          context(shared ? *shared : *owned_),
          text_(std::move(text)) {
        index_ = build_text_index(text_);
        ParseOutcome parsed = parse_text(context, path_language, index_, testing::kUnreachableBudget);
        tree_ = std::move(parsed.tree);
        grammar_ = grammar_entry(context.grammars, path_language);
        std::size_t start = 0;
        for (;;) {
            const std::size_t lf = text_.find('\n', start);
            // Lines are split at '\n' only, so a CR LF line keeps its '\r', and a text ending in a
            // line feed gets an empty last line: "a\nb\n" gives "a", "b" and "".
            raw_lines_.push_back(std::string_view(text_).substr(start, lf == std::string::npos ? lf : lf - start));
            if (lf == std::string::npos) break;
            start = lf + 1;
        }
    }
    // Copying is refused because the raw_lines_ views point into text_.
    Source(const Source&) = delete;

    struct Outcome {
        std::optional<std::string_view> decline;
        AnalysisResult result;
        std::string body;
        // A block is the 512 bytes starting at the signature's offset in the shared body.
        std::string block(std::size_t i) const { return body.substr(result.tokenSignatures.at(i).offset, 512); }
    };

    // The job language picks the tokens, while the tree and grammar come from the path language;
    // decline is set when the stage refuses the file.
    Outcome run(std::string_view job_language, const std::vector<OutlineEntry>& entries) {
        EXPECT_TRUE(tree_ != nullptr && grammar_ != nullptr);
        Outcome o;
        o.decline = add_token_signatures(context, job_language, text_, raw_lines_, entries, *grammar_,
                                         tree_.get(), index_, o.result, o.body);
        return o;
    }

    // The plain rule, entry by entry: each qualifying entry's slice tokenized on its own.
    Outcome run_each_alone(std::string_view job_language, const std::vector<OutlineEntry>& entries) {
        Outcome o;
        std::vector<OffsetPair> spans;
        // Regex literal spans are used only for these two job languages. They arrive as UTF-16
        // unit ranges, are mapped to byte offsets and are sorted by start, and the stable sort
        // keeps equal starts in the order found.
        if (job_language == "typescript" || job_language == "javascript") {
            auto found = regex_literal_spans(*grammar_, tree_.get());
            EXPECT_TRUE(found) << "the oracle takes a path grammar with regex literals";
            if (found) spans = std::move(*found);
            map_unit_ranges(index_, spans);
            std::stable_sort(spans.begin(), spans.end(), [](auto& a, auto& b) { return a.first < b.first; });
        }
        // starts[i] is the byte offset of line i + 1, with one extra entry past the last line; for
        // "a\nb\nc" the entries are 0, 2, 4 and 6.
        std::vector<std::size_t> starts = {0};
        for (const std::string_view line : raw_lines_) starts.push_back(starts.back() + line.size() + 1);
        const std::size_t n = raw_lines_.size();
        std::vector<std::string_view> tokens;
        for (const OutlineEntry& e : entries) {
            // An entry without an end line counts as ending on its own line, and only entries
            // spanning six or more lines, with end minus line of at least 5, go on.
            const std::uint32_t end = e.end_line.value_or(e.line);
            if (end < e.line || end - e.line < 5) continue;
            // Line numbers beyond the text are clamped to the entry past the last line, so such a
            // slice starts at or beyond the end of the text.
            const std::size_t s = starts[std::min<std::size_t>(static_cast<std::uint32_t>(e.line - 1), n)];
            const std::size_t end_start = starts[std::min<std::size_t>(end, n)];
            const std::size_t limit = std::max(end_start == 0 ? 0 : end_start - 1, s);
            // A slice that starts at or past the text end is empty, and limit is capped by the
            // text size because the entry past the last line lies one byte beyond it.
            const std::string_view slice = s >= text_.size() ? std::string_view()
                                                             : std::string_view(text_).substr(s, std::min(limit, text_.size()) - s);
            std::vector<SliceSpan> slice_spans;
            // Only spans lying wholly within s to limit are kept, shifted to slice offsets; a span
            // that starts where the last kept one starts replaces that span's end instead of being
            // added.
            for (const auto& [start, stop] : spans) {
                if (start < s || start > limit || stop > limit) continue;
                if (!slice_spans.empty() && slice_spans.back().start == start - s) {
                    slice_spans.back().end = stop - s;
                } else {
                    slice_spans.push_back({start - s, stop - s});
                }
            }
            tokenize_slice(token_pattern_for(context, job_language), job_language == "lua", slice, slice_spans, tokens);
            // Fewer than eight tokens sign nothing: in LineAndTokenThresholds, seven identifiers
            // give no block and eight give one.
            if (tokens.size() < 8) continue;
            TokenSignature signature;
            signature.name = e.name;
            signature.line = e.line;
            signature.end_line = end;
            // The offset is the body size before the block is appended, so blocks follow each
            // other in entry order and skipped entries leave no gap.
            signature.offset = o.body.size();
            signature.length = 512;
            // Four bytes per value, least significant first, as in block_of.
            for (const std::uint32_t v : minhash_signature(context.minhash_seeds, tokens)) {
                for (int k = 0; k < 4; ++k) o.body.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
            }
            o.result.tokenSignatures.push_back(std::move(signature));
        }
        return o;
    }

    AnalysisContext& context;

private:
    std::string text_;
    TextIndex index_;
    TreeHandle tree_;
    const GrammarEntry* grammar_ = nullptr;
    std::vector<std::string_view> raw_lines_;
};

// Identifiers become "$I", numbers "$N" and strings "$S", while words in cloneKeywords stay as
// written, case-sensitively: "const" stays and "Const" becomes "$I". Other ASCII characters are
// one token each, so "->" gives two. The non-ASCII letters here stand for themselves, but an
// astral character gives two kFffd tokens.
TEST(TokenSigTokens, Normalisation) {
    struct Case {
        std::string slice;
        Tokens tokens;
    };
    const std::vector<Case> cases = {
        {"return foo(1, 'a') // done", {"return", "$I", "(", "$N", ",", "$S", ")"}},
        {"x1 0x1F 0b101 0o17 1_000.5e-3f 42L 1e5x", {"$I", "$N", "$N", "$N", "$N", "$N", "$N", "$I"}},
        {"$el _x const Const this", {"$I", "$I", "const", "$I", "this"}},
        // Triple quotes are one literal; escapes and line feeds stay inside strings and templates.
        {R"("""a"b""" '''c'd''' "e\"f" 'g\'h' `i
${j}`)",
         {"$S", "$S", "$S", "$S", "$S"}},
        {"'open\nx", {"$S", "$I", "$I"}},  // an unclosed quote is one punctuation token
        {"a->b != c;", {"$I", "-", ">", "$I", "!", "=", "$I", ";"}},
        {"é 日本", {"é", "日", "本"}},
        {"a\xF0\x9D\x92\xB3" "b", {"$I", kFffd, kFffd, "$I"}},  // U+1D4B3 counts as two halves
        {"\xC2\xA0\xE3\x80\x80\r\n\t", {}},                    // white space only
    };
    // Every slice is read with the typescript comment syntax.
    for (const Case& c : cases) EXPECT_EQ(tokens_of("typescript", c.slice), c.tokens) << c.slice;
}

// The job language picks the comment syntax. An unclosed block comment runs to the end of the
// slice and a line comment to the end of its line. A language name with none of these forms,
// including a wrongly cased name, splits "//" into two punctuation tokens.
TEST(TokenSigTokens, CommentsPerJobLanguage) {
    struct Case {
        std::string language;
        std::string slice;
        Tokens tokens;
    };
    const std::vector<Case> cases = {
        {"typescript", "a // b\nc /* d\ne */ f /* open\ng", {"$I", "$I", "$I"}},
        {"rust", "a // b # c\nd", {"$I", "$I"}},
        {"python", "a # b // c\nd // e", {"$I", "$I", "/", "/", "$I"}},
        {"python", "a = \"#x\" # c", {"$I", "=", "$S"}},
        {"ocaml", "a (* b *) c (* open\nd", {"$I", "$I"}},
        {"elisp", "a ; b\nc", {"$I", "$I"}},
        {"ini", "a ; b\nc", {"$I", "$I"}},
        {"svg", "a <!-- b --> c <!-- open\nd", {"$I", "$I"}},
        {"sql", "a -- b\nc /* d */ e - f", {"$I", "$I", "$I", "-", "$I"}},
        {"lua", "a -- b\nc /* d */", {"$I", "$I", "/", "*", "$I", "*", "/"}},
        {"elm", "a -- b\nc {- d -} e", {"$I", "$I", "$I"}},
        {"css", "a /* b */ c // d", {"$I", "$I", "/", "/", "$I"}},
        {"markdown", "a // b # c -- d", {"$I", "/", "/", "$I", "#", "$I", "-", "-", "$I"}},
        {"TypeScript", "a // b", {"$I", "/", "/", "$I"}},  // names are exact
    };
    for (const Case& c : cases) EXPECT_EQ(tokens_of(c.language, c.slice), c.tokens) << c.language << ": " << c.slice;
}

// The tokens by the plain rule: an unanchored search of the combined pattern from the position,
// the capture of the group "comment", and the Lua long comments found with a text search.
Tokens plain_tokens(const JsRegex& combined, bool lua, std::string_view slice) {
    Tokens out;
    std::size_t pos = 0;
    while (pos <= slice.size()) {
        if (lua) {
            // Under the Lua rule, JavaScript white space is skipped first, so a long comment is
            // only seen where a token would start.
            pos = slice.size() - js_trim_start(slice.substr(pos)).size();
            if (pos == slice.size()) break;
            // A long comment opens with "--[", a run of '=' and '[', and it closes at ']', the
            // same run and ']'. For "--[==[ a ]] b ]==] x" the close is "]==]", so scanning
            // resumes before " x". If no '[' follows the run, or no close exists, the text falls
            // through to the combined pattern.
            if (slice.substr(pos).starts_with("--[")) {
                const std::size_t level = slice.find_first_not_of('=', pos + 3);
                if (level != std::string_view::npos && slice[level] == '[') {
                    const std::string close = "]" + std::string(level - pos - 3, '=') + "]";
                    const std::size_t at = slice.find(close, level + 1);
                    if (at != std::string_view::npos) {
                        pos = at + close.size();
                        continue;
                    }
                }
            }
        }
        // An unanchored search from pos: capture 0 is the whole match and capture 1 is the comment
        // group, whose matches are dropped.
        const auto caps = combined.captures(slice, pos);
        if (!caps) break;
        const std::string_view m = (*caps)[0]->in(slice);
        pos = (*caps)[0]->end;
        if ((*caps)[1]) continue;
        // The first byte classifies the match: a quote gives "$S", a digit gives "$N", and an
        // ASCII letter, '_' or '$' gives a keyword or "$I". In the default C locale a non-ASCII
        // byte is not alphabetic, so a match such as "é" stays as written, and a four-byte match,
        // the UTF-8 length of an astral character, gives two kFffd tokens.
        const char b = m.front();
        if (b == '"' || b == '\'' || b == '`') {
            out.push_back("$S");
        } else if (std::isdigit(static_cast<unsigned char>(b))) {
            out.push_back("$N");
        } else if (std::isalpha(static_cast<unsigned char>(b)) || b == '_' || b == '$') {
            out.push_back(tables().cloneKeywords.contains(m) ? std::string(m) : "$I");
        } else if (m.size() == 4) {
            out.insert(out.end(), 2, kFffd);
        } else {
            out.push_back(std::string(m));
        }
    }
    return out;
}

// tokenize_slice must give the same tokens as plain_tokens, which searches the combined pattern
// from each position. This must hold for every text and language, with and without the Lua rule.
TEST(TokenSigTokens, EqualsThePlainRule) {
    // Texts over the characters that open comments, strings and numbers, white space included.
    const std::vector<std::string> atoms = {"/", "*", "#", "(", ")", ";", "-", "{", "}", "<", "!", "[", "]", "=",
                                            "a", "if", "1", ".", "e", " ", "\n", "\r", "\"", "'", "`", "\\",
                                            "\xC2\xA0", "\xE2\x80\x83", "\xF0\x9F\x98\x80", "é",
                                            "$", "_", "Z9", "\x01", "\x7F", "@", "~"};
    std::vector<std::string> texts = {"<!-- x -->", "<!-", "(* x *)", "{- x -}", "/* x */ y", "--[==[ a ]] ]==] b",
                                      "--[[ open\nx", R"("""a"b""" '''c''')", "0x1F 1_0.5e-3f 42L"};
    for (const std::string& a : atoms) {
        for (const std::string& b : atoms) texts.push_back(a + b);
    }
    // A fixed seed gives the same 1500 texts on every run, each made of 0 to 23 atoms.
    std::mt19937 random(11);
    for (int i = 0; i < 1500; ++i) {
        std::string t;
        for (std::size_t n = random() % 24; n > 0; --n) t += atoms[random() % atoms.size()];
        texts.push_back(t);
    }
    for (const std::string language :
         {"typescript", "python", "ocaml", "ini", "html", "sql", "lua", "elm", "css", "markdown"}) {
        // Each language gets a fresh context; tokens is reused across calls, and each call's
        // result is compared on its own.
        AnalysisContext context;
        TokenPattern& pattern = token_pattern_for(context, language);
        const JsRegex combined = compile_js_regex(combined_pattern_text(language));
        std::vector<std::string_view> tokens;
        for (const bool lua : {false, true}) {
            for (const std::string& text : texts) {
                tokenize_slice(pattern, lua, text, {}, tokens);
                ASSERT_EQ(Tokens(tokens.begin(), tokens.end()), plain_tokens(combined, lua, text))
                    << language << (lua ? " (lua rule) '" : " '") << text << "'";
            }
        }
    }
}

// A long comment closes only at brackets with the same '=' run: in "x--[[ ]=] ]]y" the "]=]" lies
// inside the comment and the "]]" ends it.
TEST(TokenSigTokens, LuaLongComments) {
    struct Case {
        std::string slice;
        Tokens tokens;
    };
    const std::vector<Case> cases = {
        {"--[==[ a ]] b ]==] x", {"$I"}},
        {"--[[ a\n b ]] x", {"$I"}},
        {"a --[[ b ]] c", {"$I", "$I"}},
        {"x--[[ ]=] ]]y", {"$I", "$I"}},
        {"--[[ open\nx", {"$I"}},  // unclosed: a line comment only
        {"--[=x ]=]\ny", {"$I"}},  // no "[" after the "=" run
        {"--[==", {}},
        {"--[[", {}},
        {"\xC2\xA0 --[[ a ]]x", {"$I"}},  // JavaScript white space before the opener
    };
    for (const Case& c : cases) EXPECT_EQ(tokens_of("lua", c.slice, true), c.tokens) << c.slice;
    // Without the rule "--" comments run to the end of their line.
    EXPECT_EQ(tokens_of("lua", "--[[ a\n b ]] x", false), (Tokens{"$I", "]", "]", "$I"}));
}

// Spans are byte offsets in the slice: 11 to 17 covers "/a+b/g", which then reads as one "$S".
// With no span, the literal splits into punctuation and identifiers.
TEST(TokenSigTokens, SpansReplaceRegexLiterals) {
    const std::string slice = "const re = /a+b/g;";
    EXPECT_EQ(tokens_of("javascript", slice, false, {{11, 17}}), (Tokens{"const", "$I", "=", "$S", ";"}));
    EXPECT_EQ(tokens_of("javascript", slice),
              (Tokens{"const", "$I", "=", "/", "$I", "+", "$I", "/", "$I", ";"}));
    // A span that does not reach past the match resumes after the match.
    EXPECT_EQ(tokens_of("javascript", slice, false, {{11, 11}}),
              (Tokens{"const", "$I", "=", "$S", "$I", "+", "$I", "/", "$I", ";"}));
    // Spans count only where a match starts.
    EXPECT_EQ(tokens_of("javascript", "'/x/' y /", false, {{1, 4}, {8, 9}}), (Tokens{"$S", "$I", "$S"}));
}

TEST(TokenSignatures, RegexLiteralSpansComeFromThePathGrammar) {
    // The regex holds quotes, so without its span the tokens differ; non-ASCII text before it
    // tests the unit-to-byte mapping.
    const std::string text =
        "function f(a, b) {\n"
        "  const s = \"é\xF0\x9D\x92\xB3\";\n"
        "  const re = /'[a-z]+'/g;\n"
        "  const q = a / b / 2;\n"
        "  return re;\n"
        "}\n";
    const Tokens head = {"function", "$I", "(", "$I", ",", "$I", ")", "{", "const", "$I", "=", "$S", ";",
                         "const", "$I", "="};
    const Tokens tail = {";", "const", "$I", "=", "$I", "/", "$I", "/", "$N", ";", "return", "$I", ";", "}"};
    const auto with = [&](const Tokens& middle) {
        Tokens all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        std::string path_language;
        std::string job_language;
        Tokens middle;
    };
    // Spans are found whenever the job language is javascript or typescript, whichever of the two
    // grammars parsed the file. For other job languages, the quotes inside the literal read as a
    // string between two slashes followed by "g".
    const std::vector<Case> cases = {
        {"javascript", "javascript", {"$S"}},
        {"typescript", "typescript", {"$S"}},
        {"typescript", "javascript", {"$S"}},
        {"javascript", "typescript", {"$S"}},
        {"javascript", "python", {"/", "$S", "/", "$I"}},  // spans only for the two job languages
        {"typescript", "rust", {"/", "$S", "/", "$I"}},
    };
    for (const Case& c : cases) {
        Source source(c.path_language, text);
        const auto o = source.run(c.job_language, {entry("f", 1, 6)});
        ASSERT_FALSE(o.decline) << c.path_language << "/" << c.job_language;
        ASSERT_EQ(o.result.tokenSignatures.size(), 1u);
        EXPECT_EQ(o.block(0), block_of(with(c.middle))) << c.path_language << "/" << c.job_language;
    }
}

TEST(TokenSignatures, RegexSpansAreCountedFromTheSliceStart) {
    // The literal on line 1 lies before the slice; the one on line 3 inside it, holding a quote.
    const std::string text = "x = /a/;\ny = 1 / 2\nr = /'/g\nz\nw\nv\nu\n";
    Source source("javascript", text);
    const auto o = source.run("javascript", {entry("e", 2, 7)});
    ASSERT_EQ(o.result.tokenSignatures.size(), 1u);
    EXPECT_EQ(o.block(0), block_of({"$I", "=", "$N", "/", "$N", "$I", "=", "$S", "$I", "$I", "$I", "$I"}));
}

// The python grammar yields no regex literal spans, so a typescript or javascript job declines
// when any entry qualifies, leaving the result and body empty. Entries that are too short or have
// no end need no spans, and "tsx" is not one of the job languages that asks for them.
TEST(TokenSignatures, DeclinesWhenTheJobNeedsSpansThePathGrammarLacks) {
    const std::string text = "def f(a):\n    b = a\n    c = b\n    d = c\n    e = d\n    return e\n";
    struct Case {
        std::string job_language;
        std::vector<OutlineEntry> entries;
        bool declined;
    };
    const std::vector<Case> cases = {
        {"typescript", {entry("f", 1, 6)}, true},
        {"javascript", {entry("short", 1, 5), entry("f", 1, 6)}, true},
        {"typescript", {entry("short", 1, 5), entry("open", 1, std::nullopt)}, false},
        {"tsx", {entry("f", 1, 6)}, false},
        {"python", {entry("f", 1, 6)}, false},
    };
    for (const Case& c : cases) {
        Source source("python", text);
        const auto o = source.run(c.job_language, c.entries);
        if (c.declined) {
            EXPECT_EQ(o.decline, std::optional<std::string_view>("regex literal spans are missing")) << c.job_language;
            EXPECT_TRUE(o.result.tokenSignatures.empty());
            EXPECT_TRUE(o.body.empty());
            EXPECT_TRUE(source.context.regexes.empty()) << "declined before the pattern is compiled";
        } else {
            EXPECT_FALSE(o.decline) << c.job_language;
        }
    }
}

TEST(TokenSignatures, LineAndTokenThresholds) {
    // Twenty lines of three identifiers each.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "a b c\n";
    struct Case {
        std::uint32_t line;
        std::optional<std::uint32_t> end_line;
        bool signs;
    };
    const std::vector<Case> cases = {
        {10, 14, false}, {10, 15, true}, {10, std::nullopt, false}, {15, 10, false}, {1, 0, false},
        {18, 23, true},  // six lines, the last three past the end of the text
        {40, 50, false},  // starts past the end: empty slice
    };
    Source source("python", text);
    for (const Case& c : cases) {
        const auto o = source.run("python", {entry("e", c.line, c.end_line)});
        EXPECT_EQ(o.result.tokenSignatures.size(), c.signs ? 1u : 0u) << c.line;
    }

    struct Count {
        std::string text;
        bool signs;
    };
    // Seven identifiers over six lines sign nothing; eight sign a block of eight "$I".
    for (const Count& c : {Count{"a b\nc\nd\ne\nf\ng\n", false}, Count{"a b\nc d\ne\nf\ng\nh\n", true}}) {
        Source small("python", c.text);
        const auto o = small.run("python", {entry("e", 1, 6)});
        ASSERT_EQ(o.result.tokenSignatures.size(), c.signs ? 1u : 0u) << c.text;
        if (c.signs) {
            EXPECT_EQ(o.block(0), block_of(Tokens(8, "$I")));
        }
    }
}

TEST(TokenSignatures, SlicesRunFromLineToEndLine) {
    // Each line holds two distinct keywords, so the tokens show which lines the slice covered.
    const std::vector<Tokens> lines = {{"if", "else"},   {"for", "while"},  {"try", "except"},
                                       {"return", "yield"}, {"pass", "raise"}, {"lambda", "def"},
                                       {"class", "import"}, {"from", "as"},    {"with", "async"}};
    const auto tokens_of_lines = [&](std::size_t first, std::size_t last) {
        Tokens out;
        for (std::size_t i = first; i <= last && i <= lines.size(); ++i) out.insert(out.end(), lines[i - 1].begin(), lines[i - 1].end());
        return out;
    };
    // Both line ends must give the same blocks, because the '\r' left in a CR LF line is white
    // space.
    for (const std::string eol : {"\n", "\r\n"}) {
        std::string text;
        for (const Tokens& l : lines) text += l[0] + " " + l[1] + eol;
        text.pop_back();  // no line feed after the last line
        if (eol == "\r\n") text.pop_back();
        Source source("python", text);
        const auto o = source.run("python", {entry("mid", 2, 7), entry("tail", 4, 99), entry("head", 1, 6)});
        ASSERT_EQ(o.result.tokenSignatures.size(), 3u);
        EXPECT_EQ(o.block(0), block_of(tokens_of_lines(2, 7))) << "eol " << eol.size();
        EXPECT_EQ(o.block(1), block_of(tokens_of_lines(4, 9)));
        EXPECT_EQ(o.block(2), block_of(tokens_of_lines(1, 6)));
    }
}

// The sparse entry spans six lines but yields only six tokens, so it signs nothing. The outer
// block still starts at 1024, right after the second block, and the body is three blocks long.
// Outer covers every line, so its tokens are the other two runs with the six identifiers between
// them.
TEST(TokenSignatures, BlocksFollowOutlineOrderWithoutGaps) {
    std::string text;
    for (int i = 0; i < 6; ++i) text += "def f(a, b): return a\n";  // lines 1-6
    for (int i = 0; i < 6; ++i) text += "x\n";                       // lines 7-12: six tokens
    for (int i = 0; i < 6; ++i) text += "class K(B): pass\n";        // lines 13-18
    Source source("python", text);
    const auto o = source.run("python", {entry("first", 1, 6), entry("sparse", 7, 12), entry("second", 13, 18),
                                         entry("outer", 1, 18)});
    ASSERT_FALSE(o.decline);
    const auto& sigs = o.result.tokenSignatures;
    ASSERT_EQ(sigs.size(), 3u);
    EXPECT_EQ(o.body.size(), 3u * 512);
    const std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint64_t>> expected = {
        {"first", 1, 6, 0}, {"second", 13, 18, 512}, {"outer", 1, 18, 1024}};
    for (std::size_t i = 0; i < sigs.size(); ++i) {
        EXPECT_EQ(sigs[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(sigs[i].line, std::get<1>(expected[i]));
        EXPECT_EQ(sigs[i].end_line, std::get<2>(expected[i]));
        EXPECT_EQ(sigs[i].offset, std::get<3>(expected[i]));
        EXPECT_EQ(sigs[i].length, 512u);
    }
    const Tokens def = {"def", "$I", "(", "$I", ",", "$I", ")", ":", "return", "$I"};
    const Tokens cls = {"class", "$I", "(", "$I", ")", ":", "pass"};
    Tokens first, second, outer;
    for (int i = 0; i < 6; ++i) first.insert(first.end(), def.begin(), def.end());
    for (int i = 0; i < 6; ++i) second.insert(second.end(), cls.begin(), cls.end());
    outer = first;
    for (int i = 0; i < 6; ++i) outer.push_back("$I");
    outer.insert(outer.end(), second.begin(), second.end());
    EXPECT_EQ(o.block(0), block_of(first));
    EXPECT_EQ(o.block(1), block_of(second));
    EXPECT_EQ(o.block(2), block_of(outer));
}

TEST(TokenSignatures, OverlappingEntriesEqualEachSliceTokenizedAlone) {
    // Lines of pieces that open or close comments, strings, templates, triple quotes, Lua long
    // comments and regex literals, so that tokens cross line starts and ends: the slices of
    // nested, overlapping and repeated entries start and end inside them.
    const std::vector<std::string> pieces = {
        "/*", "*/", "//", "#", "--", "--[[", "]]", "--[=[", "]=]", "(*", "*)", "{-", "-}", "<!--", "-->",
        "\"", "'", "`", R"(""")", "'''", "\\", "x = /a+[/]b/g;", "/", "/ 2 /", "{", "}", "(", ")",
        "function f(a) {", "return", "if", "é", "\xF0\x9F\x98\x80", "1.5e3", "0x1F", "a_1", "$b",
        " ", "\t", "\r", "\xC2\xA0"};
    // A fixed seed keeps the texts and entries the same on every run.
    std::mt19937 random(17);
    const auto text_of = [&](std::size_t lines) {
        std::string text;
        for (std::size_t l = 0; l < lines; ++l) {
            for (std::size_t k = random() % 7; k > 0; --k) text += pieces[random() % pieces.size()] + " ";
            text += random() % 9 == 0 ? "\r\n" : "\n";
        }
        return text;
    };
    // Nested runs (each inside the one before), overlapping ones, a repeat, an open one and ones
    // that run past the last line.
    const auto entries_for = [&](std::uint32_t lines) {
        std::vector<OutlineEntry> out;
        std::uint32_t line = 1 + random() % 3;
        std::uint32_t end = lines + random() % 3;
        // The nested loop only adds entries of six or more lines, and their end lines may lie past
        // the text.
        while (line + 5 <= end) {
            out.push_back(entry("n" + std::to_string(out.size()), line, end));
            line += random() % 3;
            end -= random() % 3;
        }
        for (int k = 0; k < 6; ++k) {
            const std::uint32_t first = 1 + random() % lines;
            out.push_back(entry("o" + std::to_string(k), first, first + 3 + random() % 12));
        }
        // The six "o" entries make out non-empty, so the modulo is defined.
        out.push_back(out[random() % out.size()]);
        // The entry without an end goes in at a random place and counts as a single line, so it
        // never signs.
        out.insert(out.begin() + random() % out.size(), entry("open", 2, std::nullopt));
        return out;
    };
    struct Pair {
        const char* path_language;
        const char* job_language;
    };
    const Pair pairs[] = {{"javascript", "javascript"}, {"typescript", "typescript"}, {"javascript", "typescript"},
                          {"python", "python"},         {"lua", "lua"},               {"c", "c"},
                          {"python", "ocaml"},          {"python", "html"},           {"python", "sql"},
                          {"python", "elm"},            {"python", "css"},            {"python", "markdown"}};
    std::size_t signed_entries = 0;
    // One context serves all 480 sources, so compiled grammars and patterns are reused across
    // rounds and pairs.
    AnalysisContext context;
    for (int round = 0; round < 40; ++round) {
        const std::uint32_t lines = 8 + random() % 40;
        const std::string text = text_of(lines);
        for (const Pair& p : pairs) {
            Source source(p.path_language, text, &context);
            const std::vector<OutlineEntry> entries = entries_for(lines);
            const auto shared = source.run(p.job_language, entries);
            const auto alone = source.run_each_alone(p.job_language, entries);
            ASSERT_FALSE(shared.decline);
            ASSERT_EQ(shared.result.tokenSignatures.size(), alone.result.tokenSignatures.size())
                << p.job_language << " round " << round;
            for (std::size_t i = 0; i < alone.result.tokenSignatures.size(); ++i) {
                const TokenSignature& a = alone.result.tokenSignatures[i];
                const TokenSignature& b = shared.result.tokenSignatures[i];
                // Names, lines and offsets must match entry by entry, and the bodies must match
                // byte for byte.
                ASSERT_EQ(std::tie(a.name, a.line, a.end_line, a.offset), std::tie(b.name, b.line, b.end_line, b.offset));
            }
            ASSERT_EQ(shared.body, alone.body) << p.job_language << " round " << round << ":\n" << text;
            signed_entries += alone.result.tokenSignatures.size();
        }
    }
    // At least 2000 signed entries in all keep the comparison from passing on empty output.
    EXPECT_GT(signed_entries, 2000u);
}

TEST(TokenSignatures, LuaRuleFollowsTheJobLanguage) {
    const std::string text = "local function f()\n  --[[ gone\n  ]] x = 1\n  y = 2\n  return x\nend\n";
    struct Case {
        std::string job_language;
        Tokens tokens;
    };
    const std::vector<Case> cases = {
        {"lua", {"$I", "function", "$I", "(", ")", "$I", "=", "$N", "$I", "=", "$N", "return", "$I", "$I"}},
        {"sql", {"$I", "function", "$I", "(", ")", "]", "]", "$I", "=", "$N", "$I", "=", "$N", "return", "$I",
                 "$I"}},
    };
    for (const Case& c : cases) {
        Source source("lua", text);
        const auto o = source.run(c.job_language, {entry("f", 1, 6)});
        ASSERT_EQ(o.result.tokenSignatures.size(), 1u);
        EXPECT_EQ(o.block(0), block_of(c.tokens)) << c.job_language;
    }
}

// Compiled patterns are cached in context.regexes under the address of the comment syntax, so
// languages sharing a syntax share one pattern.
TEST(TokenSignatures, PatternCacheIsKeyedByCommentSyntax) {
    const std::string text = "def f(a):\n    # note\n    b = a\n    c = b\n    d = c\n    return d\n";
    Source source("python", text);
    // No qualifying entry: nothing is compiled.
    source.run("python", {entry("f", 1, 5)});
    EXPECT_TRUE(source.context.regexes.empty());

    const auto py = source.run("python", {entry("f", 1, 6)});
    ASSERT_EQ(source.context.regexes.size(), 1u);
    const TokenPattern* python_pattern = source.context.regexes.at(&comment_syntax("python")).get();
    // The cached pattern's text is python's anchored pattern.
    EXPECT_EQ(python_pattern->regex.js_pattern(), anchored_pattern_text("python"));

    // The job language, not the path language, picks the comment syntax.
    const auto c = source.run("c", {entry("f", 1, 6)});
    EXPECT_EQ(source.context.regexes.size(), 2u);
    const Tokens common_head = {"def", "$I", "(", "$I", ")", ":"};
    const Tokens common_tail = {"$I", "=", "$I", "$I", "=", "$I", "$I", "=", "$I", "return", "$I"};
    Tokens py_tokens = common_head, c_tokens = common_head;
    c_tokens.insert(c_tokens.end(), {"#", "$I"});
    py_tokens.insert(py_tokens.end(), common_tail.begin(), common_tail.end());
    c_tokens.insert(c_tokens.end(), common_tail.begin(), common_tail.end());
    EXPECT_EQ(py.block(0), block_of(py_tokens));
    // The c syntax has no '#' comment, so "# note" gives "#" and "$I" in its block.
    EXPECT_EQ(c.block(0), block_of(c_tokens));

    const auto again = source.run("python", {entry("f", 1, 6)});
    EXPECT_EQ(source.context.regexes.size(), 2u);
    // The second python run reuses the cached pattern at the same address and writes the same
    // body.
    EXPECT_EQ(source.context.regexes.at(&comment_syntax("python")).get(), python_pattern);
    EXPECT_EQ(again.body, py.body);

    // Languages of one syntax share its pattern, however many a caller names.
    for (int i = 0; i < 50; ++i) {
        const auto other = source.run("lang" + std::to_string(i), {entry("f", 1, 6)});
        ASSERT_EQ(other.result.tokenSignatures.size(), 1u);
    }
    // The fifty made-up names together add one cache entry, bringing the count to three.
    EXPECT_EQ(source.context.regexes.size(), 3u);
}

}  // namespace
}  // namespace tarnid
