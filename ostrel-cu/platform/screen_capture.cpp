/*
 * Builds content filters that hold either one window or a display with windows to leave out.
 */
#include "screen_capture.h"

namespace platform::capture {

Rect SCContentFilter::contentRect() const {
    // The rect starts at origin zero, and a window takes precedence over a display.
    if (window) return makeRect(0, 0, window->frame.width(), window->frame.height());
    if (display) return makeRect(0, 0, display->frame.width(), display->frame.height());
    return Rect{};
}

SCContentFilter filterWithDesktopIndependentWindow(const SCWindow& window) {
    SCContentFilter filter;
    filter.window = window;
    return filter;
}

SCContentFilter filterWithDisplay(const SCDisplay& display, std::vector<SCWindow> excludingWindows) {
    SCContentFilter filter;
    filter.display = display;
    filter.excludedWindows = std::move(excludingWindows);
    return filter;
}

}  // namespace platform::capture
