#pragma once
// The minhash slots of many ranges of one token stream's shingles at once. A slot is a minimum,
// so a range's slots are the minimum of the slots of ranges inside it and of its shingles outside
// them: nested ranges (the entries of nested declarations) fold each shingle once, in the
// innermost range that holds it, instead of once per enclosing range.
#include <cstddef>
#include <span>
#include <string_view>

#include "clone/minhash.h"

namespace tarnid {

// Shingles [first, last) of a stream: shingle i is tokens i, i + 1 and i + 2.
struct ShingleRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// *into[i]: the fold of the shingles of ranges[i] into slots that start at 0xFFFFFFFF. Every range
// lies within the stream's shingles.
void range_minhashes(const MinhashSeeds& seeds, std::span<const std::string_view> tokens,
                     std::span<const ShingleRange> ranges, std::span<MinhashValues* const> into);

}  // namespace tarnid
