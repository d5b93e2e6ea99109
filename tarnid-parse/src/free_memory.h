#pragma once
// Hands freed heap pages back to the system. A large syntax tree is hundreds of thousands of
// small blocks: freed, they stay in the process as scattered free space that the next large
// buffer (a job's answer) does not reuse, so the job's peak held both.
#include <cstddef>

namespace tarnid {

// Worth its cost only after a large free: `freed_hint` is a size the caller expects was freed.
void return_free_memory(std::size_t freed_hint);

}  // namespace tarnid
