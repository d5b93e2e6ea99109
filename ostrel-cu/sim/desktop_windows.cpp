// The simulated window server: the window list, which window takes a mouse event, and screen
// capture (windows drawn as coloured rectangles over the desktop's background).
#include <algorithm>
#include <cmath>

#include "desktop.h"
#include "platform/dispatch.h"
#include "platform/window_list.h"

namespace sim {

using namespace platform;

// Builds the window list, hit-tests points and answers screen-capture requests from windows_,
// nodes_ and the applications, walking windows in orderedWindows() order. Windows whose
// application liveApp cannot find are left out of the list and the capture content. The program's
// own windows come from hostWindows_, weak references each guarded by its own mutex, and their
// frames go through flipped. The capture calls compute their result under mutex_ and deliver it
// through globalQueue after capture_.delayMs, so completion runs asynchronously even on error.
std::vector<Json> Desktop::windowList(std::uint32_t options) {
    std::lock_guard lock(mutex_);
    std::vector<Json> entries;
    for (std::uint32_t number : orderedWindows()) {
        const Window& window = windows_.at(number);
        const App* app = liveApp(window.pid);
        if (app == nullptr) continue;
        const bool onScreen = isOnScreen(window);
        // With the on-screen-only option, hidden windows are dropped; desktop elements are dropped
        // by their own option.
        if ((options & kCGWindowListOptionOnScreenOnly) != 0 && !onScreen) continue;
        if ((options & kCGWindowListExcludeDesktopElements) != 0 && window.desktopElement) continue;
        const Node& windowNode = nodes_.at(window.node);
        // A window node without a frame is still listed, with Rect{} as its bounds.
        const Rect frame = windowNode.frame.value_or(Rect{});
        Json entry = {
            {kCGWindowNumber, window.number},
            {kCGWindowOwnerPID, window.pid},
            {kCGWindowLayer, window.layer},
            {kCGWindowBounds, {{"X", frame.origin.x}, {"Y", frame.origin.y}, {"Width", frame.size.width},
                               {"Height", frame.size.height}}},
            {"kCGWindowAlpha", 1},
            {"kCGWindowSharingState", window.sharable ? 1 : 0},
        };
        if (app->name) entry[kCGWindowOwnerName] = *app->name;
        // The on-screen key is absent, not false, for windows off screen.
        if (onScreen) entry[kCGWindowIsOnscreen] = true;
        // As on the platform, other applications' window titles need the screen-recording permission.
        const auto title = windowNode.attributes.find("AXTitle");
        // A stored AXTitle that is not a string gives no name at all.
        if (screenRecording_ && title != windowNode.attributes.end() && std::holds_alternative<std::string>(title->second)) {
            entry[kCGWindowName] = std::get<std::string>(title->second);
        }
        // Overrides are applied last, so they win over every computed key, owner name and title
        // included.
        for (const auto& [key, value] : window.listOverrides.items()) {
            if (value.is_null()) {
                entry.erase(key);
            } else {
                entry[key] = value;
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Windows that ignore the mouse (the program's overlay among them) let it through. The program's
// windows stack with the applications' by level, in front of those of their own level; events for
// one process and look-ups in one application see that application's windows only.
std::optional<std::uint32_t> Desktop::windowTakingMouse(Point at, std::optional<Pid> onlyPid,
                                                        std::uint32_t* windowNumber) {
    std::optional<std::pair<int, std::uint32_t>> host;  // level and number of the program's window there
    // With onlyPid set, host stays empty, so the loop below never stops early and no host window
    // number is reported.
    if (!onlyPid) {
        for (const auto& weak : hostWindows_) {
            const auto record = weak.lock();
            if (!record) continue;
            std::lock_guard recordLock(record->mutex);
            if (!record->visible || record->ignoresMouseEvents || !flipped(record->frame).contains(at)) continue;
            // Among several host windows containing the point the highest level wins; on equal
            // levels the first one found is kept.
            if (!host || record->level > host->first) host = {record->level, record->number};
        }
    }
    for (std::uint32_t number : orderedWindows()) {
        const Window& window = windows_.at(number);
        // Example: a host window at level 3 stops the loop at an application window of layer 3 or
        // lower, whereas one of layer 5 is still tested.
        if (host && host->first >= window.layer) break;
        if (!isOnScreen(window) || window.ignoresMouse || (onlyPid && window.pid != *onlyPid)) continue;
        const Node& windowNode = nodes_.at(window.node);
        if (!windowNode.frame || !windowNode.frame->contains(at)) continue;
        if (windowNumber != nullptr) *windowNumber = number;
        return number;
    }
    // The result is nullopt when a host window is hit, but windowNumber then names it; when
    // nothing is hit, windowNumber is left untouched.
    if (host && windowNumber != nullptr) *windowNumber = host->second;
    return std::nullopt;
}

void Desktop::shareableContent(
    bool excludingDesktopWindows, bool onScreenWindowsOnly,
    std::function<void(std::optional<capture::SCShareableContent>, std::optional<PlatformErrorDescription>)> completion) {
    std::optional<capture::SCShareableContent> content;
    std::optional<PlatformErrorDescription> error;
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        delay = capture_.delayMs;
        // The permission is checked first, so contentError and noContent only take effect once
        // screen recording is granted.
        if (!screenRecording_) {
            error = PlatformErrorDescription{"The user declined TCCs for application, window, display capture"};
        } else if (capture_.contentError) {
            error = PlatformErrorDescription{*capture_.contentError};
        } else if (!capture_.noContent) {
            content.emplace();
            // Display bounds and node frames are used as stored, while host window frames below
            // pass through flipped.
            for (const Display& display : displays_) content->displays.push_back({display.id, display.bounds});
            for (std::uint32_t number : orderedWindows()) {
                const Window& window = windows_.at(number);
                if (!window.sharable || (onScreenWindowsOnly && !isOnScreen(window)) ||
                    (excludingDesktopWindows && window.desktopElement) || liveApp(window.pid) == nullptr) {
                    continue;
                }
                content->windows.push_back({number, nodes_.at(window.node).frame.value_or(Rect{}), window.pid});
            }
            // The program's own windows are shareable content too while they are on screen.
            for (const auto& weak : hostWindows_) {
                const auto record = weak.lock();
                if (!record) continue;
                std::lock_guard recordLock(record->mutex);
                if (onScreenWindowsOnly && !record->visible) continue;
                // Host windows carry no pid and skip the sharable, desktop-element and
                // live-application checks; only visibility filters them.
                content->windows.push_back({record->number, flipped(record->frame), std::nullopt});
            }
        }
    }
    // Even with a zero delay the result arrives on the global queue, never inside this call.
    globalQueue().asyncAfter(std::chrono::milliseconds(delay),
                             [completion = std::move(completion), content = std::move(content), error]() mutable {
                                 completion(std::move(content), error);
                             });
}

void Desktop::captureImage(const capture::SCContentFilter& filter, const capture::SCStreamConfiguration& configuration,
                           std::function<void(std::optional<Image>, std::optional<PlatformErrorDescription>)> completion) {
    std::optional<Image> image;
    std::optional<PlatformErrorDescription> error;
    int delay = 0;
    // The composition is built from the arguments alone, so it needs no lock.
    Composition what;
    what.pointer = configuration.showsCursor;
    if (filter.window) what.onlyWindow = filter.window->windowID;
    for (const auto& window : filter.excludedWindows) what.excluded.push_back(window.windowID);
    {
        std::lock_guard lock(mutex_);
        delay = capture_.delayMs;
        // Unlike shareableContent, the permission is not consulted here; only imageError fails the
        // call.
        if (capture_.imageError) {
            error = PlatformErrorDescription{*capture_.imageError};
        } else if (configuration.width > 0 && configuration.height > 0) {
            // A window filter takes precedence over a display filter; with neither, Rect{} is
            // composed.
            const Rect area = filter.window ? filter.window->frame
                              : filter.display ? filter.display->frame
                                               : Rect{};
            Image picture = composeLocked(area, configuration.width, configuration.height, what);
            image = std::move(picture);
        }
        // Every call is journaled, failed ones included, with null for an absent window or
        // display.
        journal_.record({{"kind", "capture"}, {"width", configuration.width}, {"height", configuration.height},
                         {"showsCursor", configuration.showsCursor},
                         {"window", filter.window ? Json(filter.window->windowID) : Json()},
                         {"excluded", what.excluded},
                         {"display", filter.display ? Json(filter.display->displayID) : Json()}});
    }
    globalQueue().asyncAfter(std::chrono::milliseconds(delay),
                             [completion = std::move(completion), image = std::move(image), error]() mutable {
                                 completion(std::move(image), error);
                             });
}

}  // namespace sim
