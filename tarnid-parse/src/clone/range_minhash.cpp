#include "clone/range_minhash.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tarnid {

void range_minhashes(const MinhashSeeds& seeds, std::span<const std::string_view> tokens,
                     std::span<const ShingleRange> ranges, std::span<MinhashValues* const> into) {
    for (MinhashValues* slots : into) slots->fill(0xFFFFFFFFu);
    const auto fold = [&](std::size_t range, std::size_t from, std::size_t to) {
        if (from < to) minhash_fold(seeds, tokens.subspan(from, to - from + 2), *into[range]);
    };

    // Outer ranges before the ranges they hold: by first shingle, then the longer one first.
    std::vector<std::size_t> order(ranges.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (ranges[a].first != ranges[b].first) return ranges[a].first < ranges[b].first;
        return ranges[a].last > ranges[b].last;
    });

    // The ranges that hold the current one, innermost last, each with the shingles folded so
    // far: all before `done`, in itself or in a range it holds.
    struct Open {
        std::size_t range;
        std::size_t done;
    };
    std::vector<Open> open;
    const auto close = [&] {
        const Open inner = open.back();
        open.pop_back();
        fold(inner.range, inner.done, ranges[inner.range].last);
        if (!open.empty()) minhash_merge(*into[open.back().range], *into[inner.range]);
    };
    for (const std::size_t r : order) {
        const ShingleRange& range = ranges[r];
        while (!open.empty() && ranges[open.back().range].last < range.last) close();
        if (!open.empty()) {
            Open& outer = open.back();
            fold(outer.range, outer.done, range.first);
            outer.done = std::max(outer.done, range.last);
        }
        open.push_back({r, range.first});
    }
    while (!open.empty()) close();
}

}  // namespace tarnid
