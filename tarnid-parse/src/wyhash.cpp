/*
 * Hashes a byte string to 64 bits with a fixed seed. Inputs up to 16 bytes are packed into two
 * words by overlapping reads; longer ones are folded into seed 48 and then 16 bytes at a time. A
 * final multiply-and-fold mixes in the length.
 */
#include "wyhash.h"


namespace tarnid {

namespace {

constexpr std::uint64_t kS0 = 0xa0761d6478bd642fULL;
constexpr std::uint64_t kS1 = 0xe7037ed1a0b428dbULL;
constexpr std::uint64_t kS2 = 0x8ebc6af09c88c6e3ULL;
constexpr std::uint64_t kS3 = 0x589965cc75374cc3ULL;
// mix(0 ^ s0, s1): the seed word for seed 0.
constexpr std::uint64_t kSeed0 = 0x1ff5c2923a788d2cULL;

// Replaces a and b with the low and high halves of their 128-bit product.
inline void mum(std::uint64_t& a, std::uint64_t& b) noexcept {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    a = static_cast<std::uint64_t>(r);
    b = static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept {
    mum(a, b);
    return a ^ b;
}

// Little-endian reads; the byte order is fixed by the output, not by the host.
inline std::uint64_t r8(const unsigned char* p) noexcept {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

inline std::uint64_t r4(const unsigned char* p) noexcept {
    return std::uint64_t(p[0]) | (std::uint64_t(p[1]) << 8) | (std::uint64_t(p[2]) << 16) |
           (std::uint64_t(p[3]) << 24);
}

inline std::uint64_t r3(const unsigned char* p, std::size_t k) noexcept {
    // For 1 to 3 bytes, reads the first, middle and last byte: n = 1 uses p[0] three times, and n
    // = 3 reads p[0], p[1], p[2].
    return (std::uint64_t(p[0]) << 16) | (std::uint64_t(p[k >> 1]) << 8) | p[k - 1];
}

}  // namespace

std::uint64_t wyhash_bytes(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::uint64_t seed = kSeed0;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n <= 16) {
        if (n >= 4) {
            // step is 0 for 4 to 7 bytes, 4 for 8 to 15 and 8 for 16, so all four 4-byte reads
            // stay in range and overlap on short input.
            const std::size_t step = (n >> 3) << 2;
            a = (r4(p) << 32) | r4(p + step);
            b = (r4(p + n - 4) << 32) | r4(p + n - 4 - step);
        } else if (n > 0) {
            a = r3(p, n);
        }
    } else {
        std::size_t i = n;
        if (i > 48) {
            std::uint64_t see1 = seed;
            std::uint64_t see2 = seed;
            do {
                seed = mix(r8(p) ^ kS1, r8(p + 8) ^ seed);
                see1 = mix(r8(p + 16) ^ kS2, r8(p + 24) ^ see1);
                see2 = mix(r8(p + 32) ^ kS3, r8(p + 40) ^ see2);
                p += 48;
                i -= 48;
            } while (i > 48);
            seed ^= see1 ^ see2;
        }
        while (i > 16) {
            seed = mix(r8(p) ^ kS1, r8(p + 8) ^ seed);
            p += 16;
            i -= 16;
        }
        // The last 16 bytes are read even where they overlap bytes already folded in: with n = 17,
        // one pass leaves i = 1, and a starts 15 bytes before p.
        a = r8(p + i - 16);
        b = r8(p + i - 8);
    }
    a ^= kS1;
    b ^= seed;
    mum(a, b);
    return mix(a ^ kS0 ^ n, b ^ kS1);
}

}  // namespace tarnid
