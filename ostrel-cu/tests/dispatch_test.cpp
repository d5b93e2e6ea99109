// The real threads behind the platform layer: queues, semaphores, the run loop and its sources.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/dispatch.h"
#include "platform/event_tap.h"
#include "platform/run_loop.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;

TEST(Dispatch, SerialQueueRunsOneTaskAtATimeInOrder) {
    platform::SerialQueue queue("test.serial");
    std::vector<int> order;  // touched only by the queue's tasks
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    // Every tenth task sleeps 2 ms to widen the window in which a second task could overlap. The
    // running counter would catch that.
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            if (i % 10 == 0) std::this_thread::sleep_for(2ms);
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    std::vector<int> seen;
    // sync runs after all fifty queued tasks and returns true when its task ran, so the snapshot
    // holds every value.
    ASSERT_TRUE(queue.sync([&] { seen = order; }));
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(overlapped);
}

TEST(Dispatch, DelayedTasksRunByTheirTimeNotTheirOrder) {
    std::mutex mutex;
    std::vector<int> order;
    platform::Semaphore done;
    const auto record = [&](int value) {
        std::lock_guard lock(mutex);
        order.push_back(value);
    };
    platform::SerialQueue queue("test.delayed");  // stopped before the state its tasks use goes
    const auto start = Clock::now();
    // Queued in the reverse of their due order. Each must still run by its delay: 0, then 50 ms,
    // then 400 ms.
    queue.asyncAfter(400ms, [&] { record(2); done.signal(); });
    queue.asyncAfter(50ms, [&] { record(1); });
    queue.async([&] { record(0); });
    ASSERT_TRUE(done.waitFor(5s));
    EXPECT_GE(Clock::now() - start, 400ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, std::vector<int>({0, 1, 2}));
}

TEST(Dispatch, AStoppedQueueDropsTasksAndReleasesSyncCallers) {
    auto queue = std::make_unique<platform::SerialQueue>("test.stopped");
    platform::Semaphore started;
    platform::Semaphore release;
    std::atomic<bool> droppedRan{false};
    // This task blocks the queue until release is signalled, so the sync call and stop below
    // arrive while it is still running.
    queue->async([&] {
        started.signal();
        release.waitFor(5s);
    });
    ASSERT_TRUE(started.waitFor(5s));
    std::atomic<int> syncResult{-1};
    std::thread caller([&] { syncResult = queue->sync([&] { droppedRan = true; }) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    std::thread stopper([&] { queue->stop(); });
    std::this_thread::sleep_for(20ms);
    // Releasing the blocker lets stop finish. The queued sync task is then dropped and its caller
    // gets false.
    release.signal();
    stopper.join();
    caller.join();
    EXPECT_EQ(syncResult, 0);
    EXPECT_FALSE(droppedRan);
    // A task queued after stop never runs. This is checked straight away.
    queue->async([&] { droppedRan = true; });
    EXPECT_FALSE(droppedRan);
}

TEST(Dispatch, GlobalQueueRunsTasksConcurrently) {
    // Two tasks that each wait for the other can only finish side by side.
    platform::Semaphore a;
    platform::Semaphore b;
    platform::Semaphore done;
    platform::globalQueue().async([&] {
        a.signal();
        if (b.waitFor(5s)) done.signal();
    });
    platform::globalQueue().async([&] {
        b.signal();
        if (a.waitFor(5s)) done.signal();
    });
    // Waited twice, once for each task's signal.
    EXPECT_TRUE(done.waitFor(5s));
    EXPECT_TRUE(done.waitFor(5s));
}

TEST(Dispatch, SemaphoreCountsAndTimesOut) {
    // Starts with a count of 1, so the first wait succeeds at once and the second times out after
    // at least 60 ms.
    platform::Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.waitFor(0ms));
    const auto start = Clock::now();
    EXPECT_FALSE(semaphore.waitFor(60ms));
    EXPECT_GE(Clock::now() - start, 60ms);
    std::thread later([&] {
        std::this_thread::sleep_for(20ms);
        semaphore.signal();
    });
    EXPECT_TRUE(semaphore.waitFor(5s));
    later.join();
}

TEST(RunLoop, ServesTasksTimersAndSourcesOnItsOwnThread) {
    platform::RunLoop loop;
    const auto self = std::this_thread::get_id();
    std::atomic<int> tasks{0};
    std::atomic<int> ticks{0};
    std::atomic<int> performed{0};
    std::atomic<bool> elsewhere{false};
    const auto here = [&] {
        if (std::this_thread::get_id() != self) elsewhere = true;
    };
    // Every callback records whether it ran off the test thread. The one-shot 5 ms timer adds to
    // tasks, so the target is 10 posted tasks plus 1.
    auto timer = loop.scheduleTimer(10ms, true, [&] {
        here();
        ++ticks;
    });
    auto once = loop.scheduleTimer(5ms, false, [&] { ++tasks; });
    auto source = std::make_shared<platform::RunLoopSource>([&] {
        here();
        ++performed;
    });
    loop.addSource(source);
    std::thread other([&] {
        for (int i = 0; i < 10; ++i) loop.async([&] {
            here();
            ++tasks;
        });
        // Signalled from another thread, yet the source must perform on the loop's thread.
        source->signal();
    });
    EXPECT_TRUE(loop.runUntil(Clock::now() + 5s, [&] { return tasks == 11 && ticks >= 3 && performed >= 1; }));
    other.join();
    // After invalidation, 40 ms more of looping must add no ticks. The one-shot timer is already
    // invalid after firing.
    timer->invalidate();
    const int stopped = ticks;
    loop.runUntil(Clock::now() + 40ms);
    EXPECT_EQ(ticks, stopped);
    EXPECT_FALSE(once->isValid());
    EXPECT_FALSE(elsewhere);
}

TEST(RunLoop, SyncFromAnotherThreadWaitsForTheLoop) {
    platform::RunLoop loop;
    std::atomic<bool> done{false};
    int value = 0;  // written on the loop, read after sync returns
    std::thread caller([&] {
        // sync blocks the caller until the loop, run below on the test thread, executes the task
        // and returns true.
        EXPECT_TRUE(loop.sync([&] { value = 42; }));
        done = true;
    });
    EXPECT_TRUE(loop.runUntil(Clock::now() + 5s, [&] { return done.load(); }));
    caller.join();
    EXPECT_EQ(value, 42);
}

TEST(RunLoop, ClosingReleasesSyncCallersWithoutRunningTheirTasks) {
    platform::RunLoop loop;
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread caller([&] { result = loop.sync([&] { ran = true; }) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    // The loop is closed without ever running, so the pending sync returns false and its task is
    // skipped.
    loop.close();
    caller.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
}

TEST(EventTap, DeliversEnabledEventsOfItsMaskInOrderOnTheLoop) {
    platform::RunLoop loop;
    std::vector<platform::CGEventType> seen;
    const auto self = std::this_thread::get_id();
    bool elsewhere = false;
    auto tap = std::make_shared<platform::EventTap>(
        platform::CGEventMask{1} << platform::kCGEventLeftMouseDown | platform::CGEventMask{1} << platform::kCGEventKeyDown,
        [&](platform::CGEventTapProxy, platform::CGEventType type, const platform::CGEventRef& event, void*) {
            if (std::this_thread::get_id() != self) elsewhere = true;
            seen.push_back(type);
            // The callback returns the event unchanged.
            return event;
        },
        nullptr);
    const auto post = [&](platform::CGEventType type) { tap->deliver(std::make_shared<platform::CGEvent>(type)); };
    // A tap that is not yet enabled drops events, so this one is never seen.
    post(platform::kCGEventLeftMouseDown);  // before enabling: not seen
    loop.addSource(platform::CFMachPortCreateRunLoopSource(tap, 0));
    platform::CGEventTapEnable(tap, true);
    std::thread poster([&] {
        post(platform::kCGEventKeyDown);
        post(platform::kCGEventMouseMoved);  // outside the mask
        post(platform::kCGEventLeftMouseDown);
        post(platform::kCGEventTapDisabledByTimeout);  // notices always pass
    });
    poster.join();
    // The wait ends at three events. They must be the key down, the left down and the timeout
    // notice, in posting order.
    loop.runUntil(Clock::now() + 5s, [&] { return seen.size() >= 3; });
    EXPECT_EQ(seen, std::vector<platform::CGEventType>({platform::kCGEventKeyDown, platform::kCGEventLeftMouseDown,
                                                        platform::kCGEventTapDisabledByTimeout}));
    EXPECT_FALSE(elsewhere);
}

}  // namespace
