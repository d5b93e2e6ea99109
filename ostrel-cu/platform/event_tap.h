#pragma once
// The event tap object behind CFMachPortRef: the desktop hands it events from any thread; its
// run-loop source calls the callback with them, in order, on the run loop's thread.
#include <deque>
#include <memory>
#include <mutex>

#include "events.h"

namespace platform {

class EventTap : public std::enable_shared_from_this<EventTap> {
public:
    EventTap(CGEventMask mask, CGEventTapCallBack callback, void* userInfo)
        : mask_(mask), callback_(std::move(callback)), userInfo_(userInfo) {}

    // Whether the tap listens to events of this type; the disabled notices always pass.
    bool wants(CGEventType type) const;
    // Queues the event for the callback when the tap is enabled; a no-op otherwise.
    void deliver(const CGEventRef& event);
    void setEnabled(bool enabled);
    // The system stops the tap and tells its callback so with the notice; false when it was off.
    bool disableWithNotice(CGEventType notice);
    bool isEnabled() const;
    std::shared_ptr<RunLoopSource> runLoopSource();

private:
    void drain();

    const CGEventMask mask_;
    const CGEventTapCallBack callback_;
    void* const userInfo_;
    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::deque<CGEventRef> queue_;
    std::shared_ptr<RunLoopSource> source_;
};

}  // namespace platform
