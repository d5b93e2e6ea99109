#pragma once
// Screens (NSScreen) and the screen-parameters notification.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geometry.h"

namespace platform {

struct Screen {
    // In the window system's space: bottom-left origin at the primary screen's bottom-left corner.
    Rect frame;
    double backingScaleFactor = 1;
    // "NSScreenNumber" of the device description; none when the description lacks it.
    std::optional<std::uint32_t> screenNumber;
};

namespace screens {

std::vector<Screen> screens();
std::optional<Screen> mainScreen();

// NSApplicationDidChangeScreenParametersNotification, delivered on the main queue.
void addScreenParametersObserver(std::function<void()> handler);

}  // namespace screens
}  // namespace platform
