#pragma once
// 128-value minhash of a token stream's three-token shingles.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "analysis/context.h"

namespace tarnid {

using MinhashValues = std::array<std::uint32_t, 128>;

// The 32-bit finaliser of MurmurHash3 applied to (shingle hash XOR seed).
inline std::uint32_t minhash_mix(std::uint32_t hash, std::uint32_t seed) noexcept {
    std::uint32_t x = hash ^ seed;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// Low 32 bits of the hash of t0 NUL t1 NUL t2.
std::uint32_t shingle_hash(std::string_view t0, std::string_view t1, std::string_view t2);

// Slot j: the smallest minhash_mix(shingle hash, seed j) over all shingles; 0xFFFFFFFF when the
// stream has fewer than three tokens. Uses vector instructions where the processor has them.
MinhashValues minhash_signature(const MinhashSeeds& seeds, std::span<const std::string_view> tokens);

// Folds the shingles of `tokens` (every run of three) into `slots`, slot by slot the smaller value:
// a stream's signature is the fold of its parts, wherever they overlap by two tokens.
void minhash_fold(const MinhashSeeds& seeds, std::span<const std::string_view> tokens, MinhashValues& slots);

// Slot by slot the smaller value: the signature of the union of two sets of shingles.
void minhash_merge(MinhashValues& slots, const MinhashValues& other) noexcept;

// The same, one slot at a time: the reference the vector form must equal.
MinhashValues minhash_signature_scalar(const MinhashSeeds& seeds, std::span<const std::string_view> tokens);

}  // namespace tarnid
