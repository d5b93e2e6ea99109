#pragma once
// The main run loop: timers, the main queue and run-loop sources, served by whichever thread calls
// run() (the program's main thread; a test's own thread in-process).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dispatch.h"

namespace platform {

class RunLoop;

class Timer {
public:
    void invalidate() { valid_ = false; }
    bool isValid() const { return valid_; }

private:
    friend class RunLoop;
    Timer(Clock::duration interval, bool repeats, std::function<void()> fire, Clock::time_point first)
        : interval_(interval), repeats_(repeats), fire_(std::move(fire)), next_(first) {}
    const Clock::duration interval_;
    const bool repeats_;
    const std::function<void()> fire_;
    Clock::time_point next_;  // touched by the serving thread only
    std::atomic<bool> valid_{true};
};

// A source that another thread signals; its handler then runs on the run loop's thread.
class RunLoopSource {
public:
    explicit RunLoopSource(std::function<void()> perform) : perform_(std::move(perform)) {}
    void signal();
    void invalidate() { valid_ = false; }
    bool isValid() const { return valid_; }

private:
    friend class RunLoop;
    const std::function<void()> perform_;
    std::mutex mutex_;
    RunLoop* loop_ = nullptr;
    bool pending_ = false;
    std::atomic<bool> valid_{true};
};

class RunLoop : public DispatchQueue {
public:
    static RunLoop& main();

    RunLoop() = default;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Serves until stop().
    void run();
    // Serves until `done` gives true (checked after each round) or the deadline passes; for tests.
    bool runUntil(Clock::time_point deadline, const std::function<bool()>& done = {});
    void stop();

    void async(Task task) override;
    void asyncAfter(Clock::duration delay, Task task) override;
    // Drops every queued task and refuses new ones; for the end of the process.
    void close();

    std::shared_ptr<Timer> scheduleTimer(Clock::duration interval, bool repeats,
                                         std::function<void()> fire);
    void addSource(const std::shared_ptr<RunLoopSource>& source);

private:
    friend class RunLoopSource;
    struct Delayed {
        Clock::time_point due;
        Task task;
    };

    bool serveOnce(std::unique_lock<std::mutex>& lock, Clock::time_point until);
    void wake();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> ready_;
    std::vector<Delayed> delayed_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<RunLoopSource>> sources_;
    bool stopRequested_ = false;
    bool closed_ = false;
    bool signalled_ = false;
};

// The main queue: the main run loop.
inline RunLoop& mainQueue() { return RunLoop::main(); }

}  // namespace platform
