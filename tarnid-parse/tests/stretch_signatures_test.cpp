// Signatures of nested slices from shared tokens equal each slice's own, also where slices start
// inside the shared run's tokens and pair quotes otherwise than it does, and where the runs
// such slices would make are over their budget.
#include "clone/stretch_signatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/token_pattern.h"
#include "clone/token_signatures.h"

namespace tarnid {
namespace {

struct Nesting {
    std::string text;
    std::vector<EntrySlice> slices;  // sorted by start, each inside the one before
};

// `levels` openers, each on lines of its own, then as many closers; slice i runs from the start
// of opener i to the end of closer i.
Nesting nest(int levels, std::string (*opener)(int), std::string closer) {
    Nesting n;
    std::vector<std::size_t> starts;
    for (int i = 0; i < levels; ++i) {
        starts.push_back(n.text.size());
        n.text += opener(i);
    }
    std::vector<std::size_t> ends(levels);
    for (int i = levels - 1; i >= 0; --i) {
        n.text += closer;
        ends[i] = n.text.size() - 1;  // before the line feed
    }
    for (int i = 0; i < levels; ++i) n.slices.push_back({static_cast<std::size_t>(i), starts[i], ends[i], ends[i]});
    return n;
}

std::vector<std::optional<MinhashValues>> each_alone(AnalysisContext& context, std::string_view language,
                                                     const Nesting& n) {
    std::vector<std::optional<MinhashValues>> out;
    std::vector<std::string_view> tokens;
    for (const EntrySlice& s : n.slices) {
        tokenize_slice(token_pattern_for(context, language), false,
                       std::string_view(n.text).substr(s.start, s.end - s.start), {}, tokens);
        out.push_back(tokens.size() >= kMinSignatureTokens
                          ? std::optional(minhash_signature(context.minhash_seeds, tokens))
                          : std::nullopt);
    }
    return out;
}

TEST(StretchSignatures, NestedSlicesEqualEachSliceAlone) {
    struct Case {
        const char* label;
        const char* language;
        Nesting nesting;
    };
    const std::vector<Case> cases = {
        // One apostrophe a level: a slice pairs the quotes of the levels below it one level off
        // from the slices an odd number of levels out.
        {"quotes", "elisp",
         nest(120, [](int i) { return "(defun f" + std::to_string(i) + " (a) ; c\n  (require 'm) (run a) \"x\n\"\n"; },
              ")\n")},
        // A block comment that closes on each opener's line: slices step on their own briefly.
        {"comments", "javascript",
         nest(120, [](int i) { return "/* doc\n */ function f" + std::to_string(i) + "(a) { g(a, `t\n`);\n"; },
              "}\n")},
        // Nothing crosses a line start: every slice stands where the shared run does.
        {"plain", "rust", nest(120, [](int i) { return "fn f" + std::to_string(i) + "(a: i32) -> i32 {\n"; }, "}\n")},
    };
    for (const Case& c : cases) {
        AnalysisContext context;
        const auto expected = each_alone(context, c.language, c.nesting);
        // With runs made from slices, and with none allowed.
        for (const std::optional<std::size_t> budget : {std::optional<std::size_t>(), std::optional<std::size_t>(0)}) {
            const SignatureInput in{token_pattern_for(context, c.language), false, c.nesting.text, {},
                                    context.minhash_seeds, budget};
            const std::vector<EntrySlice>& slices = c.nesting.slices;
            std::vector<MinhashValues> out(slices.size());
            std::vector<std::uint8_t> made(slices.size());
            stretch_signatures(in, slices, slices.front().end, slices.front().span_limit, out, made);
            for (std::size_t i = 0; i < slices.size(); ++i) {
                ASSERT_EQ(made[i] != 0, expected[i].has_value()) << c.label << " slice " << i;
                if (made[i]) {
                    ASSERT_EQ(out[i], *expected[i]) << c.label << " slice " << i << " budget " << budget.has_value();
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarnid
