/*
 * Hands out 16-byte-aligned blocks of a module's linear memory by bumping top_ and growing the
 * memory as needed, and reuses a freed block only for a request of the same rounded size. live_
 * keeps each block's rounded size, so release files the block under that size and refuses any
 * address that is not live. Freed blocks are never merged or given back to top_.
 */
#include "wasm_grammar/linear_heap.h"

#include <cstring>

namespace tarnid::wasm {

namespace {
constexpr std::uint32_t kAlign = 16;  // what the module's malloc would guarantee
constexpr std::uint64_t kPageSize = 65536;
}  // namespace

std::uint32_t LinearHeap::allocate(std::uint32_t size) {
    // Rounding runs in 64 bits: 0 and 1 give 16, 17 gives 32, and a size near UINT32_MAX fails
    // instead of wrapping.
    const std::uint64_t rounded64 = (std::uint64_t{size == 0 ? 1 : size} + kAlign - 1) / kAlign * kAlign;
    if (rounded64 > UINT32_MAX) return 0;
    const auto rounded = static_cast<std::uint32_t>(rounded64);
    std::uint32_t address = 0;
    // Reuse a freed block of exactly this size; a scanner allocates few distinct sizes.
    if (auto it = free_by_size_.find(rounded); it != free_by_size_.end() && !it->second.empty()) {
        address = it->second.back();
        it->second.pop_back();
    } else {
        const std::uint64_t end = std::uint64_t{top_} + rounded;
        if (end > memory_.size) {
            const std::uint64_t pages = (end + kPageSize - 1) / kPageSize;
            if (pages > max_pages_ || wasm_rt_grow_memory(&memory_, static_cast<std::uint32_t>(pages - memory_.pages)) == UINT32_MAX)
                return 0;
        }
        address = top_;
        top_ = static_cast<std::uint32_t>(end);
    }
    // Reused blocks are zeroed as well as fresh ones.
    std::memset(memory_.data + address, 0, rounded);
    live_.emplace(address, rounded);
    return address;
}

bool LinearHeap::release(std::uint32_t address) {
    if (address == 0) return true;
    auto it = live_.find(address);
    if (it == live_.end()) return false;
    free_by_size_[it->second].push_back(address);
    live_.erase(it);
    return true;
}

}  // namespace tarnid::wasm
