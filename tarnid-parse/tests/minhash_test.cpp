// The minhash of a token stream against its plain definition.
#include "clone/minhash.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "wyhash.h"

namespace tarnid {
namespace {

// Mixes the 32 bits by shifts, xors and multiplies; the multiplies wrap modulo 2^32 because the
// type is unsigned, and this matches what the tested signature's slots are checked against.
std::uint32_t murmur_finaliser(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// Slot j is the minimum over the shingles of finaliser(low32(wyhash(t_i NUL t_i+1 NUL t_i+2)) ^ seed j).
MinhashValues by_definition(const MinhashSeeds& seeds, const std::vector<std::string>& tokens) {
    MinhashValues out;
    // Each of the 128 slots starts at 0xFFFFFFFF, so a stream of fewer than three tokens has no
    // shingle and leaves every slot there, as ShortStreamsAndSeparators expects.
    for (std::size_t j = 0; j < 128; ++j) {
        std::uint32_t best = 0xFFFFFFFFu;
        // Written as i + 3 <= size rather than i < size - 3 so that a short stream does not
        // underflow the unsigned size.
        for (std::size_t i = 0; i + 3 <= tokens.size(); ++i) {
            std::string shingle = tokens[i];
            // The zero bytes keep token boundaries in the hashed bytes, so {"a","bc","d"} and
            // {"ab","c","d"} hash different shingles.
            shingle.push_back('\0');
            shingle += tokens[i + 1];
            shingle.push_back('\0');
            shingle += tokens[i + 2];
            // Only the low 32 bits of the 64-bit hash are kept before the seed is xored in.
            const auto h = static_cast<std::uint32_t>(wyhash_bytes(shingle));
            best = std::min(best, murmur_finaliser(h ^ seeds[j]));
        }
        out[j] = best;
    }
    return out;
}

MinhashValues signature(const std::vector<std::string>& tokens) {
    // The views borrow from tokens, which outlives the call.
    const std::vector<std::string_view> views(tokens.begin(), tokens.end());
    return minhash_signature(make_minhash_seeds(), views);
}

TEST(Minhash, SeedsAreTheLcgSuccessors) {
    const MinhashSeeds seeds = make_minhash_seeds();
    EXPECT_EQ(seeds[0], 0x42D0D7C4u);
    // The product and sum wrap modulo 2^32, giving one step of the generator from seeds[0].
    EXPECT_EQ(seeds[1], 1664525u * 0x42D0D7C4u + 1013904223u);
    EXPECT_EQ(seeds[127], 0x00AC9E39u);
}

TEST(Minhash, EqualsThePlainDefinition) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<std::vector<std::string>> streams = {
        {"a", "b", "c"},
        {"function", "$I", "(", "$I", ")", "{", "return", "$I", "+", "$N", ";", "}"},
        {"$I", "$I", "$I", "$I", "$I", "$I", "$I", "$I"},  // one shingle, many times
        {"x", "y", "z", "x", "y", "z", "x", "y", "z", "w"},
        {"é", fffd, fffd, "$S", "=>", "日", "$N", "$I"},
        {std::string(300, 'k'), "$I", std::string(90, 'q'), "$N"},  // longer than any real token
        {"", "", "", "$I"},
    };
    const MinhashSeeds seeds = make_minhash_seeds();
    for (const auto& tokens : streams) {
        EXPECT_EQ(signature(tokens), by_definition(seeds, tokens)) << tokens.size() << " tokens";
    }
}

TEST(Minhash, VectorFormEqualsTheScalarForm) {
    std::mt19937 random(7);
    const std::vector<std::string> vocabulary = {"$I", "$S", "$N", "(", ")", "{", "}", ";", "return", "if", "\xEF\xBF\xBD"};
    const MinhashSeeds seeds = make_minhash_seeds();
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 399, so streams of fewer than three tokens are drawn too.
        std::vector<std::string_view> tokens(random() % 400);
        for (auto& t : tokens) t = vocabulary[random() % vocabulary.size()];
        ASSERT_EQ(minhash_signature(seeds, tokens), minhash_signature_scalar(seeds, tokens)) << round;
    }
}

TEST(Minhash, ShortStreamsAndSeparators) {
    MinhashValues untouched;
    untouched.fill(0xFFFFFFFFu);
    EXPECT_EQ(signature({}), untouched);
    EXPECT_EQ(signature({"a", "b"}), untouched);
    EXPECT_NE(signature({"a", "b", "c"}), untouched);
    // The zero byte between tokens keeps "a|bc" and "ab|c" apart.
    EXPECT_NE(signature({"a", "bc", "d"}), signature({"ab", "c", "d"}));
    // Shingles are ordered; a repeated shingle changes nothing.
    EXPECT_NE(signature({"a", "b", "c"}), signature({"c", "b", "a"}));
    // Both streams have the shingle set {abc, bca, cab}: the first repeats abc, the second repeats
    // bca and cab, and a minimum ignores repeats.
    EXPECT_EQ(signature({"a", "b", "c", "a", "b", "c"}), signature({"b", "c", "a", "b", "c", "a", "b"}));
}

}  // namespace
}  // namespace tarnid
