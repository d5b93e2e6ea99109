// Displays on the simulated desktop: the screens in the window system's space, and the
// screen-parameters notification.
#include "desktop.h"
#include "platform/run_loop.h"

namespace sim {

// Keeps the simulated displays, parsed from JSON, and turns them into platform screens whose
// frames are flipped into the window system's bottom-up coordinates. setDisplays replaces the
// whole list under mutex_ and then queues every registered screen-parameters handler on the main
// queue. mainDisplay and flipped take no lock of their own, and screens calls them with mutex_
// held. mainScreen builds the screen list first, then picks the entry at the main display's index,
// falling back to the first.
const Display* Desktop::mainDisplay() {
    for (const Display& display : displays_) {
        if (display.main) return &display;
    }
    // With no display marked main the first one stands in, and only an empty list gives null; if
    // several are marked main, the earliest wins.
    return displays_.empty() ? nullptr : &displays_.front();
}

void Desktop::setDisplaysLocked(const Json& displays) {
    // Entries are parsed into a local vector first, so a missing "id" or "bounds" throws from at()
    // before displays_ is touched, leaving the old list in place.
    std::vector<Display> parsed;
    for (const Json& entry : displays) {
        Display display;
        display.id = entry.at("id").get<std::uint32_t>();
        const Json& bounds = entry.at("bounds");
        display.bounds = platform::makeRect(bounds.at(0).get<double>(), bounds.at(1).get<double>(),
                                            bounds.at(2).get<double>(), bounds.at(3).get<double>());
        // Absent keys give a scale of 1 and a non-main display.
        display.scale = entry.value("scale", 1.0);
        display.main = entry.value("main", false);
        parsed.push_back(display);
    }
    displays_ = std::move(parsed);
}

void Desktop::setDisplays(const Json& displays) {
    {
        std::lock_guard lock(mutex_);
        setDisplaysLocked(displays);
    }
    // Called after the lock is released, because notifyScreenObservers takes the same
    // non-recursive mutex_ itself.
    notifyScreenObservers();
}

void Desktop::notifyScreenObservers() {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(mutex_);
        // A copy is taken so the handlers are queued without holding the lock.
        observers = screenObservers_;
    }
    // Each handler is queued asynchronously, once per setDisplays call.
    for (auto& observer : observers) platform::mainQueue().async(observer);
}

void Desktop::addScreenParametersObserver(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    screenObservers_.push_back(std::move(handler));
}

// The window system counts y upwards from the primary screen's bottom edge.
Rect Desktop::flipped(const Rect& rect) {
    const Display* primary = mainDisplay();
    // Example: primary bounds y 0, height 1080 give top 1080; a rect at y 100 with height 200 has
    // maxY 300, so its flipped y is 780. With no displays the top is 0.
    const double top = primary ? primary->bounds.maxY() : 0;
    return platform::makeRect(rect.minX(), top - rect.maxY(), rect.width(), rect.height());
}

std::vector<platform::Screen> Desktop::screens() {
    std::lock_guard lock(mutex_);
    std::vector<platform::Screen> out;
    for (const Display& display : displays_) {
        platform::Screen screen;
        screen.frame = flipped(display.bounds);
        screen.backingScaleFactor = display.scale;
        screen.screenNumber = display.id;
        out.push_back(screen);
    }
    return out;
}

std::optional<platform::Screen> Desktop::mainScreen() {
    // screens() locks mutex_ itself, so it runs before the lock here, and the list may change in
    // between; hence the index is checked against both sizes.
    const std::vector<platform::Screen> all = screens();
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < displays_.size() && i < all.size(); ++i) {
        if (displays_[i].main) return all[i];
    }
    if (all.empty()) return std::nullopt;
    return all.front();
}

}  // namespace sim
