#pragma once
// The signatures of entries whose slices overlap (a stretch of the text), from shared tokens:
// the stretch is tokenized once, and each slice takes its tokens as a range of the stretch's,
// tokenizing on its own only where it must (see token_run.h). A slice that never stands where a
// shared run does (its start falls inside one of the run's tokens and the pairing of quotes never
// realigns) becomes a run of its own, which the slices nested in it can share in turn.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "analysis/context.h"
#include "clone/minhash.h"
#include "clone/slice_tokenizer.h"

namespace tarnid {

inline constexpr std::size_t kMinSignatureTokens = 8;

// One qualifying entry's slice of the text, [start, end), and the limit its regex-literal spans
// must end by (the slice's end before it is cut at the end of the text).
struct EntrySlice {
    std::size_t entry = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t span_limit = 0;
};

// What the signatures of one job share: the pattern, the Lua rule, the spans and the seeds.
struct SignatureInput {
    TokenPattern& pattern;
    bool lua = false;
    std::string_view text;
    std::span<const OffsetPair> spans;  // sorted by start; empty when the job language takes none
    const MinhashSeeds& seeds;
    // Tokens that runs made from slices may hold; by default the stretch's count and 65,536.
    std::optional<std::size_t> run_budget = std::nullopt;

    SliceTokenizer tokenizer(std::size_t end, std::size_t span_limit) const {
        return SliceTokenizer(pattern, lua, text.substr(0, end), SpanLookup(spans, span_limit));
    }
};

// `members`, sorted by start, overlap into one stretch that ends at `end` and whose spans end by
// `span_limit` (the greatest of theirs). out[i] is members[i]'s signature when made[i] (its slice
// has kMinSignatureTokens tokens or more).
void stretch_signatures(const SignatureInput& in, std::span<const EntrySlice> members, std::size_t end,
                        std::size_t span_limit, std::span<MinhashValues> out, std::span<std::uint8_t> made);

}  // namespace tarnid
