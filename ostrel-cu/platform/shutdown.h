#pragma once
// The process-wide end of work. Once requested it cannot be undone: every interruptible wait
// (sleeps, semaphores, the standard-input reader) returns early so that the threads can be joined.
#include <chrono>

namespace platform {

using Clock = std::chrono::steady_clock;

void requestShutdown();
bool shuttingDown();

// A descriptor that becomes readable once shutdown is requested, for poll-based waits.
int shutdownWakeDescriptor();

// Sleeps for `duration` (the C library's microsecond sleep); returns false when shutdown cut it short.
bool sleepFor(Clock::duration duration);

}  // namespace platform
