// A text built from pieces and cut to a length in UTF-16 units answers as the whole text would,
// however it was split and however long a piece is.
#include "textutil/capped_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarnid {
namespace {

const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

std::optional<std::string> cap(const std::vector<std::string>& pieces, std::uint64_t max, std::uint64_t keep) {
    CappedText text(max);
    for (const std::string& piece : pieces) text.append(piece);
    return std::move(text).finish(keep, "~");
}

TEST(CappedText, CutsThePiecesAsOneText) {
    const std::string six = "ab" + kGrin + "cd";  // 6 units
    const std::string million(1'000'000, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::uint64_t max;
        std::uint64_t keep;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"at the limit stays whole", {six}, 6, 3, six},
        {"the cut falls inside a pair", {six}, 5, 3, std::nullopt},
        {"the cut after a pair", {six}, 5, 4, "ab" + kGrin + "~"},
        {"split into pieces", {"ab", kGrin, "", "cd"}, 5, 4, "ab" + kGrin + "~"},
        {"a pair that crosses the limit", {"abc", kGrin}, 4, 4, std::nullopt},
        {"a pair that ends at the limit", {"abc", kGrin}, 5, 4, "abc" + kGrin},
        {"empty", {}, 3, 2, ""},
        {"a long piece, then more", {million, "tail"}, 120, 117, std::string(117, 'x') + "~"},
        {"a short head, then a long piece", {"ab", million}, 5, 3, "abx~"},
    };
    for (const Case& c : cases) EXPECT_EQ(cap(c.pieces, c.max, c.keep), c.want) << c.what;
}

TEST(CappedText, KnowsWhenLaterPiecesNoLongerMatter) {
    CappedText text(4);
    text.append("abcd");
    EXPECT_FALSE(text.over());
    EXPECT_EQ(text.units(), 4u);
    text.append(kGrin);
    EXPECT_TRUE(text.over());
    text.append("more");
    EXPECT_EQ(std::move(text).finish(2, "~"), "ab~");
}

}  // namespace
}  // namespace tarnid
