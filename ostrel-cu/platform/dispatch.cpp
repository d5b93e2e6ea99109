#include "dispatch.h"

#include <future>
#include <memory>

namespace platform {

bool DispatchQueue::sync(Task task) {
    auto job = std::make_shared<std::packaged_task<void()>>(std::move(task));
    std::future<void> done = job->get_future();
    async([job] { (*job)(); });
    job.reset();
    try {
        done.get();
        return true;
    } catch (const std::future_error&) {
        return false;  // dropped unrun: the promise was destroyed with the queue's copy
    }
}

WorkQueue::WorkQueue(std::string label, std::size_t maxWorkers)
    : label_(std::move(label)), maxWorkers_(maxWorkers == 0 ? 1 : maxWorkers) {}

WorkQueue::~WorkQueue() { stop(); }

void WorkQueue::async(Task task) { enqueue(Clock::time_point::min(), std::move(task)); }

void WorkQueue::asyncAfter(Clock::duration delay, Task task) {
    enqueue(Clock::now() + delay, std::move(task));
}

void WorkQueue::enqueue(Clock::time_point due, Task task) {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (due == Clock::time_point::min()) {
        ready_.push_back(std::move(task));
    } else {
        delayed_.push(Delayed{due, nextOrder_++, std::move(task)});
    }
    // Every ready task needs a worker of its own, unless idle ones are about to take them; a
    // delayed task needs someone watching the clock.
    const bool needWorker = due == Clock::time_point::min() ? ready_.size() > idle_ : idle_ == 0;
    if (needWorker && workers_.size() < maxWorkers_) {
        workers_.emplace_back([this] { work(); });
    }
    lock.unlock();
    wake_.notify_one();
}

void WorkQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_) return;
        const Clock::time_point now = Clock::now();
        while (!delayed_.empty() && delayed_.top().due <= now) {
            ready_.push_back(std::move(const_cast<Delayed&>(delayed_.top()).task));
            delayed_.pop();
        }
        if (!ready_.empty()) {
            Task task = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            try {
                task();
            } catch (...) {
                // A task's failure ends that task only.
            }
            task = nullptr;  // release captures outside the lock
            lock.lock();
            continue;
        }
        ++idle_;
        if (delayed_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: the heap may grow (and move its elements) while we wait.
            const Clock::time_point due = delayed_.top().due;
            wake_.wait_until(lock, due);
        }
        --idle_;
    }
}

void WorkQueue::stop() {
    std::vector<std::thread> workers;
    std::deque<Task> dropped;
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> droppedLater;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(ready_);
        droppedLater.swap(delayed_);
        workers.swap(workers_);
    }
    wake_.notify_all();
    dropped.clear();  // destroyed outside the lock: a dropped sync() wakes its caller here
    while (!droppedLater.empty()) droppedLater.pop();
    for (std::thread& worker : workers) {
        if (worker.joinable()) worker.join();
    }
}

WorkQueue& globalQueue(QualityOfService) {
    static WorkQueue queue("global", 64);
    return queue;
}

void Semaphore::signal() {
    // Notified under the lock: the waiter may destroy the semaphore as soon as it sees the count.
    std::lock_guard lock(mutex_);
    ++value_;
    wake_.notify_one();
}

bool Semaphore::wait(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Short slices let a shutdown end the wait without a registry of waiters.
    constexpr auto slice = std::chrono::milliseconds(50);
    while (value_ <= 0) {
        if (shuttingDown()) return false;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        wake_.wait_until(lock, std::min(deadline, now + slice));
    }
    --value_;
    return true;
}

}  // namespace platform
