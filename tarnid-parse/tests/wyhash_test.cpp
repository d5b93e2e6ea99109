#include "wyhash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace tarnid {
namespace {

// Bytes (i * 7 + 3) mod 256: no zero runs, so every read position matters.
std::string sample(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

TEST(Wyhash, KnownValues) {
    EXPECT_EQ(wyhash_bytes("abc"), 0x02a4f1d7cb516c72ULL);
    EXPECT_EQ(wyhash_bytes(""), 0x0409638ee2bde459ULL);
}

// Expected values come from a separate big-integer formulation of the same algorithm; the
// lengths cover every branch (0, 1-3, 4-16, 17-48, over 48 with and without a 16-byte tail).
TEST(Wyhash, EveryLengthBranch) {
    struct Case {
        std::size_t n;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {0, 0x0409638ee2bde459ULL},   {1, 0xac4c24d5552ac9edULL},   {2, 0xebe89e81a69e242eULL},
        {3, 0x5f537215ae3e82f9ULL},   {4, 0x6cbf4a473d35cedeULL},   {8, 0xdd7753dcc1e7d7a2ULL},
        {15, 0x2f88fdb9da44ad2bULL},  {16, 0x853aa766ce2f8c64ULL},  {17, 0x8c406b9bd1cbf3ffULL},
        {32, 0x73d5bf9042fec682ULL},  {47, 0x62645a794bd2263fULL},  {48, 0x446d9fb23a188f73ULL},
        {49, 0x271253a8708703e1ULL},  {95, 0xbf2456fd5a765f20ULL},  {96, 0x8461f4e504f284fbULL},
        {97, 0xde2063f25fd5deacULL},  {200, 0x252464e8bd50954cULL},
    };
    std::set<std::uint64_t> seen;
    for (const Case& c : cases) {
        const std::uint64_t h = wyhash_bytes(sample(c.n));
        EXPECT_EQ(h, c.hash) << "length " << c.n;
        seen.insert(h);
    }
    EXPECT_EQ(seen.size(), std::size(cases));
}

TEST(Wyhash, LengthEntersTheHash) {
    EXPECT_EQ(wyhash_bytes(std::string("abc\0", 4)), 0x5e608f3803e60d5dULL);
    EXPECT_NE(wyhash_bytes(std::string("abc\0", 4)), wyhash_bytes("abc"));
    EXPECT_NE(wyhash_bytes(std::string(17, '\0')), wyhash_bytes(std::string(16, '\0')));
    EXPECT_NE(wyhash_bytes(std::string(49, '\0')), wyhash_bytes(std::string(48, '\0')));
}

// Reads must not depend on alignment: the same bytes at an odd address hash the same.
TEST(Wyhash, UnalignedInput) {
    const std::string s = sample(101);
    const std::string shifted = "x" + s;
    for (std::size_t n : {5u, 17u, 49u, 100u}) {
        EXPECT_EQ(wyhash_bytes(std::string_view(shifted).substr(1, n)),
                  wyhash_bytes(std::string_view(s).substr(0, n)));
    }
}

}  // namespace
}  // namespace tarnid
