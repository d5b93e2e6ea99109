/*
 * Buffers events handed in from any thread and replays them in order to the tap's callback, on the
 * run loop that runs its source. Producers queue under the mutex and signal the source afterwards.
 * The source is made lazily and reaches the tap through a weak pointer, so a released tap is
 * skipped.
 */
#include "event_tap.h"

namespace platform {

bool EventTap::wants(CGEventType type) const {
    if (type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput) return true;
    // Types 64 and up have no bit in the mask and are refused; type 22 (scroll wheel) tests bit
    // 22.
    return type < 64 && (mask_ & (CGEventMask{1} << type)) != 0;
}

void EventTap::deliver(const CGEventRef& event) {
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(mutex_);
        if (!enabled_ || !event || !wants(event->type())) return;
        // The tap sees the event as it was when it passed: later changes by the poster stay out.
        queue_.push_back(std::make_shared<CGEvent>(*event));
        source = source_;
    }
    if (source) source->signal();
}

bool EventTap::disableWithNotice(CGEventType notice) {
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(mutex_);
        if (!enabled_) return false;
        enabled_ = false;
        queue_.push_back(std::make_shared<CGEvent>(notice));
        source = source_;
    }
    if (source) source->signal();
    return true;
}

void EventTap::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool EventTap::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

std::shared_ptr<RunLoopSource> EventTap::runLoopSource() {
    std::lock_guard lock(mutex_);
    if (!source_) {
        std::weak_ptr<EventTap> weak = weak_from_this();
        source_ = std::make_shared<RunLoopSource>([weak] {
            if (auto tap = weak.lock()) tap->drain();
        });
        // Events queued before the source existed had nothing to signal, so the first drain is
        // requested here.
        if (!queue_.empty()) source_->signal();
    }
    return source_;
}

void EventTap::drain() {
    for (;;) {
        CGEventRef event;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            event = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so the callback may queue events or toggle the tap; the event it
        // returns is unused.
        callback_(CGEventTapProxy{}, event->type(), event, userInfo_);
    }
}

std::shared_ptr<RunLoopSource> CFMachPortCreateRunLoopSource(const CFMachPortRef& tap, long) {
    return tap ? tap->runLoopSource() : nullptr;
}

}  // namespace platform
