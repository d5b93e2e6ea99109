#pragma once
// The processor time this thread has used. Bounds on work use it: a busy machine stretches the wall
// clock of the same work, which a processor-time bound ignores.
#include <time.h>

#include <chrono>

namespace tarnid::testing {

inline std::chrono::nanoseconds thread_processor_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace tarnid::testing
