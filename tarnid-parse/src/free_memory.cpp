#include "free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnid {

namespace {
// Below this the pages are few and the walk over the heap would cost more than they weigh.
constexpr std::size_t kWorthReturning = std::size_t{8} << 20;
}  // namespace

void return_free_memory(std::size_t freed_hint) {
    if (freed_hint < kWorthReturning) return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tarnid
