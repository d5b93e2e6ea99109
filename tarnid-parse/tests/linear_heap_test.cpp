// The allocator that serves a WebAssembly module's malloc and free inside its linear memory.
#include "wasm_grammar/linear_heap.h"

#include <gtest/gtest.h>

namespace tarnid::wasm {
namespace {

struct Memory {
    wasm_rt_memory_t m{};
    explicit Memory(std::uint32_t pages) { wasm_rt_allocate_memory(&m, pages, 4); }
    ~Memory() { wasm_rt_free_memory(&m); }
};

TEST(LinearHeap, BlocksAreAlignedZeroedDisjointAndReused) {
    Memory memory(1);
    LinearHeap heap(memory.m, 1024, 4);
    const std::uint32_t a = heap.allocate(10);
    const std::uint32_t b = heap.allocate(0);  // still a block of its own
    const std::uint32_t c = heap.allocate(17);
    EXPECT_EQ(a, 1024u);
    EXPECT_EQ(b, 1040u);
    EXPECT_EQ(c, 1056u);
    memory.m.data[a] = 0x5A;
    EXPECT_TRUE(heap.release(a));
    EXPECT_EQ(heap.allocate(16), a);  // a block of the same rounded size comes back...
    EXPECT_EQ(memory.m.data[a], 0);   // ...cleared
    EXPECT_EQ(heap.allocate(20), 1088u);  // another size never takes it
    EXPECT_EQ(heap.live_blocks(), 4u);
}

TEST(LinearHeap, ForeignAndDoubleFreesAreRefused) {
    Memory memory(1);
    LinearHeap heap(memory.m, 1024, 4);
    const std::uint32_t a = heap.allocate(8);
    EXPECT_TRUE(heap.release(0));  // free(NULL)
    EXPECT_FALSE(heap.release(a + 8));
    EXPECT_TRUE(heap.release(a));
    EXPECT_FALSE(heap.release(a));
}

TEST(LinearHeap, MemoryGrowsUpToItsLimitAndNoFurther) {
    Memory memory(1);
    LinearHeap heap(memory.m, 1024, 3);
    const std::uint32_t big = heap.allocate(100'000);  // needs a second page
    ASSERT_NE(big, 0u);
    EXPECT_EQ(memory.m.pages, 2u);
    memory.m.data[big + 99'999] = 1;  // the whole block lies inside the grown memory
    EXPECT_EQ(heap.allocate(100'000), 0u);  // would need a fourth page
    EXPECT_NE(heap.allocate(60'000), 0u);   // the third page still serves
    EXPECT_EQ(memory.m.pages, 3u);
    EXPECT_EQ(heap.allocate(0xFFFFFFF0u), 0u);
}

}  // namespace
}  // namespace tarnid::wasm
