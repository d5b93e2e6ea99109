#pragma once
// malloc and free for a WebAssembly module, inside its own linear memory. The bookkeeping lives
// on the host side, so nothing the module writes can corrupt the allocator.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "wasm-rt.h"

namespace tarnid::wasm {

class LinearHeap {
public:
    // Blocks are carved from [start, ...) and the memory grows up to `max_pages` as needed.
    LinearHeap(wasm_rt_memory_t& memory, std::uint32_t start, std::uint32_t max_pages)
        : memory_(memory), top_(start), max_pages_(max_pages) {}

    // 0 when the memory cannot hold the block.
    std::uint32_t allocate(std::uint32_t size);
    // False for an address that is not a live block (a double or foreign free).
    bool release(std::uint32_t address);

    std::size_t live_blocks() const { return live_.size(); }

private:
    wasm_rt_memory_t& memory_;
    std::uint32_t top_;
    std::uint32_t max_pages_;
    std::unordered_map<std::uint32_t, std::uint32_t> live_;            // address -> rounded size
    std::map<std::uint32_t, std::vector<std::uint32_t>> free_by_size_;  // rounded size -> addresses
};

}  // namespace tarnid::wasm
