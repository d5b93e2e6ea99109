/*
 * Holds a process-wide shutdown flag that is set at most once. requestShutdown wakes threads
 * blocked in sleepFor through a condition variable, and wakes descriptor pollers with a byte
 * written to a non-blocking pipe.
 */
#include "shutdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

struct ShutdownState {
    std::atomic<bool> requested{false};
    std::mutex mutex;
    std::condition_variable wake;
    int pipeFds[2] = {-1, -1};

    ShutdownState() {
        // If the pipe cannot be made, both ends are -1, so no byte is written and the wake
        // descriptor is -1.
        if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) pipeFds[0] = pipeFds[1] = -1;
    }
};

ShutdownState& state() {
    static ShutdownState instance;
    return instance;
}

}  // namespace

void requestShutdown() {
    ShutdownState& s = state();
    {
        std::lock_guard lock(s.mutex);
        // The flag is set under the mutex so a sleeper between its check and its wait cannot miss
        // the notify. A second request returns here.
        if (s.requested.exchange(true)) return;
    }
    s.wake.notify_all();
    if (s.pipeFds[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = write(s.pipeFds[1], &byte, 1);
        (void)ignored;
    }
}

bool shuttingDown() { return state().requested.load(); }

int shutdownWakeDescriptor() { return state().pipeFds[0]; }

bool sleepFor(Clock::duration duration) {
    ShutdownState& s = state();
    std::unique_lock lock(s.mutex);
    // Returns true when the full duration passes with no shutdown, and false once shutdown is
    // requested, immediately if it already was.
    return !s.wake.wait_for(lock, duration, [&] { return s.requested.load(); });
}

}  // namespace platform
