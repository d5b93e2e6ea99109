/*
 * Computes 128-slot minhash signatures over a token stream's three-token shingles. Each shingle is
 * hashed once by shingle_hash. A fold function then mixes that hash with every seed and keeps the
 * per-slot minimum. The fold is chosen once per process: the AVX2 form where the build and
 * processor allow, the scalar one otherwise. Entry points either start fresh slots at 0xFFFFFFFF
 * or fold into the caller's slots, and minhash_merge combines signatures slot by slot.
 */
#include "clone/minhash.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TARNID_MINHASH_AVX2 1
#endif

#include "wyhash.h"

namespace tarnid {

namespace {

constexpr std::size_t kSlots = std::tuple_size_v<MinhashValues>;

using FoldFn = void (*)(std::uint32_t hash, const std::uint32_t* seeds, std::uint32_t* slots);

void fold_scalar(std::uint32_t hash, const std::uint32_t* seeds, std::uint32_t* slots) {
    for (std::size_t j = 0; j < kSlots; ++j) {
        const std::uint32_t x = minhash_mix(hash, seeds[j]);
        if (x < slots[j]) slots[j] = x;
    }
}

#ifdef TARNID_MINHASH_AVX2
// Eight slots per step; the finaliser costs most of a signature.
__attribute__((target("avx2"))) void fold_avx2(std::uint32_t hash, const std::uint32_t* seeds,
                                                std::uint32_t* slots) {
    const __m256i h = _mm256_set1_epi32(static_cast<int>(hash));
    const __m256i c1 = _mm256_set1_epi32(static_cast<int>(0x85EBCA6Bu));
    const __m256i c2 = _mm256_set1_epi32(static_cast<int>(0xC2B2AE35u));
    // Steps of eight need the slot count to be a multiple of eight (128 here); each lane repeats
    // minhash_mix, and unaligned loads and stores need no alignment of seeds or slots.
    for (std::size_t j = 0; j < kSlots; j += 8) {
        __m256i x = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(seeds + j)), h);
        x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
        x = _mm256_mullo_epi32(x, c1);
        x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 13));
        x = _mm256_mullo_epi32(x, c2);
        x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
        auto* out = reinterpret_cast<__m256i*>(slots + j);
        // _mm256_min_epu32 compares unsigned, matching the scalar `x < slots[j]` on uint32_t.
        _mm256_storeu_si256(out, _mm256_min_epu32(_mm256_loadu_si256(out), x));
    }
}
#endif

FoldFn pick_fold() {
#ifdef TARNID_MINHASH_AVX2
    if (__builtin_cpu_supports("avx2")) return fold_avx2;
#endif
    return fold_scalar;
}

void fold_with(FoldFn fold, const MinhashSeeds& seeds, std::span<const std::string_view> tokens,
               MinhashValues& slots) {
    // Written as i + 2 < size to avoid unsigned underflow; fewer than three tokens fold nothing,
    // and five tokens give shingles at i = 0, 1, 2.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        fold(shingle_hash(tokens[i], tokens[i + 1], tokens[i + 2]), seeds.data(), slots.data());
    }
}

MinhashValues signature_with(FoldFn fold, const MinhashSeeds& seeds, std::span<const std::string_view> tokens) {
    MinhashValues slots;
    slots.fill(0xFFFFFFFFu);
    fold_with(fold, seeds, tokens, slots);
    return slots;
}

FoldFn best_fold() {
    // The function-local static runs the processor check once, even with concurrent first calls.
    static const FoldFn fold = pick_fold();
    return fold;
}

}  // namespace

std::uint32_t shingle_hash(std::string_view t0, std::string_view t1, std::string_view t2) {
    // The two extra bytes are the NUL separators, so ("ab","c","") and ("a","bc","") hash
    // different bytes.
    const std::size_t n = t0.size() + t1.size() + t2.size() + 2;
    // Tokens are short (placeholders, punctuation, keywords): the stack buffer nearly always fits.
    char local[128];
    std::string heap;
    char* p = local;
    if (n > sizeof local) {
        heap.resize(n);
        p = heap.data();
    }
    char* w = p;
    const auto put = [&w](std::string_view t) {
        if (!t.empty()) std::memcpy(w, t.data(), t.size());
        w += t.size();
    };
    put(t0);
    *w++ = '\0';
    put(t1);
    *w++ = '\0';
    put(t2);
    return static_cast<std::uint32_t>(wyhash_bytes(std::string_view(p, n)));
}

MinhashValues minhash_signature(const MinhashSeeds& seeds, std::span<const std::string_view> tokens) {
    return signature_with(best_fold(), seeds, tokens);
}

void minhash_fold(const MinhashSeeds& seeds, std::span<const std::string_view> tokens, MinhashValues& slots) {
    fold_with(best_fold(), seeds, tokens, slots);
}

void minhash_merge(MinhashValues& slots, const MinhashValues& other) noexcept {
    for (std::size_t j = 0; j < kSlots; ++j) slots[j] = std::min(slots[j], other[j]);
}

MinhashValues minhash_signature_scalar(const MinhashSeeds& seeds, std::span<const std::string_view> tokens) {
    return signature_with(fold_scalar, seeds, tokens);
}

}  // namespace tarnid
