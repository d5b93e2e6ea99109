// The simulated window server: the window list and screen capture (windows drawn as coloured
// rectangles over the desktop's background).
#include <algorithm>
#include <cmath>

#include "desktop.h"
#include "platform/dispatch.h"
#include "platform/window_list.h"

namespace sim {

using namespace platform;

namespace {

constexpr std::uint32_t kDesktopColor = 0x1d2433;

void fill(Image& image, double x0, double y0, double x1, double y1, std::uint32_t rgb) {
    const int left = std::max(0, static_cast<int>(std::floor(x0)));
    const int top = std::max(0, static_cast<int>(std::floor(y0)));
    const int right = std::min(image.width, static_cast<int>(std::ceil(x1)));
    const int bottom = std::min(image.height, static_cast<int>(std::ceil(y1)));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                               static_cast<std::size_t>(x)) * 4];
            pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
            pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
            pixel[2] = static_cast<std::uint8_t>(rgb);
            pixel[3] = 255;
        }
    }
}

}  // namespace

std::vector<Json> Desktop::windowList(std::uint32_t options) {
    std::lock_guard lock(mutex_);
    std::vector<Json> entries;
    for (std::uint32_t number : orderedWindows()) {
        const Window& window = windows_.at(number);
        const App* app = liveApp(window.pid);
        if (app == nullptr) continue;
        const bool onScreen = isOnScreen(window);
        if ((options & kCGWindowListOptionOnScreenOnly) != 0 && !onScreen) continue;
        if ((options & kCGWindowListExcludeDesktopElements) != 0 && window.desktopElement) continue;
        const Node& windowNode = nodes_.at(window.node);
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
        if (onScreen) entry[kCGWindowIsOnscreen] = true;
        // As on the platform, other applications' window titles need the screen-recording permission.
        const auto title = windowNode.attributes.find("AXTitle");
        if (screenRecording_ && title != windowNode.attributes.end() && std::holds_alternative<std::string>(title->second)) {
            entry[kCGWindowName] = std::get<std::string>(title->second);
        }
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

void Desktop::shareableContent(
    bool excludingDesktopWindows, bool onScreenWindowsOnly,
    std::function<void(std::optional<capture::SCShareableContent>, std::optional<PlatformErrorDescription>)> completion) {
    std::optional<capture::SCShareableContent> content;
    std::optional<PlatformErrorDescription> error;
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        delay = capture_.delayMs;
        if (!screenRecording_) {
            error = PlatformErrorDescription{"The user declined TCCs for application, window, display capture"};
        } else if (capture_.contentError) {
            error = PlatformErrorDescription{*capture_.contentError};
        } else if (!capture_.noContent) {
            content.emplace();
            for (const Display& display : displays_) content->displays.push_back({display.id, display.bounds});
            for (std::uint32_t number : orderedWindows()) {
                const Window& window = windows_.at(number);
                if (!window.sharable || (onScreenWindowsOnly && !isOnScreen(window)) ||
                    (excludingDesktopWindows && window.desktopElement) || liveApp(window.pid) == nullptr) {
                    continue;
                }
                content->windows.push_back({number, nodes_.at(window.node).frame.value_or(Rect{}), window.pid});
            }
        }
    }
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
    {
        std::lock_guard lock(mutex_);
        delay = capture_.delayMs;
        if (capture_.imageError) {
            error = PlatformErrorDescription{*capture_.imageError};
        } else if (configuration.width > 0 && configuration.height > 0) {
            const Rect area = filter.window ? filter.window->frame
                              : filter.display ? filter.display->frame
                                               : Rect{};
            Image picture = makeImage(configuration.width, configuration.height, kDesktopColor);
            const double sx = area.width() > 0 ? configuration.width / area.width() : 1;
            const double sy = area.height() > 0 ? configuration.height / area.height() : 1;
            auto draw = [&](const Window& window) {
                const Rect frame = nodes_.at(window.node).frame.value_or(Rect{});
                fill(picture, (frame.minX() - area.minX()) * sx, (frame.minY() - area.minY()) * sy,
                     (frame.maxX() - area.minX()) * sx, (frame.maxY() - area.minY()) * sy, window.color);
            };
            if (filter.window) {
                if (const auto it = windows_.find(filter.window->windowID); it != windows_.end()) draw(it->second);
            } else {
                std::vector<std::uint32_t> order = orderedWindows();
                std::reverse(order.begin(), order.end());  // back to front
                for (std::uint32_t number : order) {
                    const Window& window = windows_.at(number);
                    const bool excluded = std::any_of(filter.excludedWindows.begin(), filter.excludedWindows.end(),
                                                      [&](const auto& other) { return other.windowID == number; });
                    if (!excluded && window.sharable && isOnScreen(window)) draw(window);
                }
            }
            image = std::move(picture);
        }
        journal_.record({{"kind", "capture"}, {"width", configuration.width}, {"height", configuration.height},
                         {"showsCursor", configuration.showsCursor},
                         {"window", filter.window ? Json(filter.window->windowID) : Json()},
                         {"display", filter.display ? Json(filter.display->displayID) : Json()}});
    }
    globalQueue().asyncAfter(std::chrono::milliseconds(delay),
                             [completion = std::move(completion), image = std::move(image), error]() mutable {
                                 completion(std::move(image), error);
                             });
}

}  // namespace sim
