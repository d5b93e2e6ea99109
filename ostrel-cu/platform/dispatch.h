#pragma once
// Dispatch queues and semaphores, std::thread based: serial queues, the global concurrent queue,
// delayed execution and semaphores with time-outs. The main queue is the main run loop's
// (run_loop.h).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "shutdown.h"

namespace platform {

using Task = std::function<void()>;

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    virtual void async(Task task) = 0;
    virtual void asyncAfter(Clock::duration delay, Task task) = 0;
    // Runs the task on the queue and waits for it. Returns false when the queue dropped the task
    // without running it (the queue stopped); the task then never runs.
    bool sync(Task task);
};

// A queue served by up to `maxWorkers` threads: one makes a serial queue. Workers are started on
// demand and live until stop().
class WorkQueue : public DispatchQueue {
public:
    WorkQueue(std::string label, std::size_t maxWorkers);
    ~WorkQueue() override;
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void async(Task task) override;
    void asyncAfter(Clock::duration delay, Task task) override;
    // Drops the tasks not yet started, lets the running ones finish and joins the workers. Later
    // tasks are dropped at once. Must not be called from one of this queue's workers.
    void stop();
    const std::string& label() const { return label_; }

private:
    struct Delayed {
        Clock::time_point due;
        std::uint64_t order;
        Task task;
        bool operator>(const Delayed& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    void enqueue(Clock::time_point due, Task task);
    void work();

    const std::string label_;
    const std::size_t maxWorkers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> ready_;
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopped_ = false;
};

class SerialQueue : public WorkQueue {
public:
    explicit SerialQueue(std::string label) : WorkQueue(std::move(label), 1) {}
};

enum class QualityOfService { userInitiated, defaultQoS, utility, background };

// The global concurrent queue. All qualities of service share one pool here.
WorkQueue& globalQueue(QualityOfService qos = QualityOfService::defaultQoS);

// A counting semaphore. wait() gives false on time-out, and also when shutdown is requested, so
// that no thread stays blocked on a signal that will never come.
class Semaphore {
public:
    explicit Semaphore(long value = 0) : value_(value) {}
    void signal();
    bool wait(Clock::time_point deadline);
    bool waitFor(Clock::duration timeout) { return wait(Clock::now() + timeout); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    long value_;
};

}  // namespace platform
