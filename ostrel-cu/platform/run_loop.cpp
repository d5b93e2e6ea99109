/*
 * Serves a mutex-guarded set of ready tasks, delayed tasks, timers and signalled sources on the
 * thread that calls run or runUntil. Producers lock, append and notify the condition variable.
 * Each serveOnce round waits until the earliest deadline or a wake, then takes everything due
 * while holding the lock. It runs that work with the lock released, in the order tasks, timers,
 * sources, and takes the lock again before returning. close empties the queues and makes later
 * additions no-ops.
 */
#include "run_loop.h"

#include <algorithm>

namespace platform {

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoopSource::signal() {
    // The source's mutex is held while wake takes the loop's mutex. addSource takes them in the
    // same order.
    std::lock_guard lock(mutex_);
    pending_ = true;
    if (loop_ != nullptr) loop_->wake();
}

void RunLoop::wake() {
    {
        std::lock_guard lock(mutex_);
        // signalled_ keeps a wake that arrives while the loop is busy from being lost, since the
        // next round then skips its wait.
        signalled_ = true;
    }
    wake_.notify_all();
}

void RunLoop::async(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        ready_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void RunLoop::asyncAfter(Clock::duration delay, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        delayed_.push_back(Delayed{Clock::now() + delay, std::move(task)});
    }
    wake_.notify_all();
}

void RunLoop::close() {
    std::vector<Task> dropped;
    std::vector<Delayed> droppedLater;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // The work is moved out under the lock so it is destroyed only after the lock has been
        // released.
        dropped.swap(ready_);
        droppedLater.swap(delayed_);
        timers_.clear();
        sources_.clear();
    }
    // Destroyed outside the lock: a sync() caller waiting on one of these wakes up here.
    dropped.clear();
    droppedLater.clear();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(Clock::duration interval, bool repeats,
                                              std::function<void()> fire) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(fire), Clock::now() + interval));
    {
        std::lock_guard lock(mutex_);
        if (!closed_) timers_.push_back(timer);
    }
    wake_.notify_all();
    return timer;
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        sources_.push_back(source);
    }
    std::lock_guard sourceLock(source->mutex_);
    source->loop_ = this;
    if (source->pending_) wake();
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

void RunLoop::run() {
    std::unique_lock lock(mutex_);
    while (!stopRequested_) serveOnce(lock, Clock::time_point::max());
    // The stop request is used up here, so a later run serves again.
    stopRequested_ = false;
}

bool RunLoop::runUntil(Clock::time_point deadline, const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (done) {
            // The condition runs without the lock, so it may itself call async or stop.
            lock.unlock();
            const bool finished = done();
            lock.lock();
            if (finished) return true;
        }
        if (stopRequested_) {
            stopRequested_ = false;
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        // With a condition, look again every few milliseconds: it may change on another thread.
        serveOnce(lock, done ? std::min(deadline, now + std::chrono::milliseconds(5)) : deadline);
    }
}

// One round: waits until something is due (or `until`), then runs what is due outside the lock.
bool RunLoop::serveOnce(std::unique_lock<std::mutex>& lock, Clock::time_point until) {
    Clock::time_point next = until;
    for (const auto& timer : timers_) next = std::min(next, timer->next_);
    for (const auto& item : delayed_) next = std::min(next, item.due);
    // Any queued task, wake or stop skips the wait. Spurious wakeups do no harm, because the due
    // checks below are made against the clock anyway.
    if (ready_.empty() && !signalled_ && !stopRequested_) {
        if (next == Clock::time_point::max()) {
            wake_.wait(lock);
        } else {
            wake_.wait_until(lock, next);
        }
    }
    signalled_ = false;

    std::vector<Task> tasks;
    tasks.swap(ready_);
    const Clock::time_point now = Clock::now();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (it->due <= now) {
            tasks.push_back(std::move(it->task));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::shared_ptr<Timer>> dueTimers;
    std::erase_if(timers_, [](const auto& timer) { return !timer->isValid(); });
    for (const auto& timer : timers_) {
        if (timer->next_ <= now) dueTimers.push_back(timer);
    }
    std::erase_if(sources_, [](const auto& source) { return !source->isValid(); });
    // Sources are copied so that a handler may add sources without the lock.
    std::vector<std::shared_ptr<RunLoopSource>> sources = sources_;
    lock.unlock();

    for (Task& task : tasks) {
        try {
            task();
        } catch (...) {
        }
    }
    tasks.clear();
    for (const auto& timer : dueTimers) {
        if (!timer->isValid()) continue;
        if (timer->repeats_) {
            // Missed fires are skipped, as with the platform's timers.
            timer->next_ += timer->interval_;
            // For example, with interval 100 ms, next fire at 1000 and now at 1350, next becomes
            // 1100, which is still late, so it moves to 1450.
            if (timer->next_ < now) timer->next_ = now + timer->interval_;
        } else {
            timer->invalidate();
        }
        try {
            timer->fire_();
        } catch (...) {
        }
    }
    for (const auto& source : sources) {
        bool pending;
        {
            std::lock_guard sourceLock(source->mutex_);
            pending = source->pending_;
            source->pending_ = false;
        }
        if (pending && source->isValid()) source->perform_();
    }
    lock.lock();
    return true;
}

}  // namespace platform
