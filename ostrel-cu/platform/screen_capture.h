#pragma once
// ScreenCaptureKit's one-shot screenshot: shareable content, content filters, the stream
// configuration and the screenshot. Completion handlers run on the service's own queues.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geometry.h"
#include "image.h"
#include "workspace.h"

namespace platform::capture {

struct SCDisplay {
    std::uint32_t displayID = 0;
    Rect frame;  // global points, top-left origin
};

struct SCWindow {
    std::uint32_t windowID = 0;
    Rect frame;  // global points, top-left origin
    std::optional<Pid> owningPid;
};

struct SCShareableContent {
    std::vector<SCDisplay> displays;
    std::vector<SCWindow> windows;
};

void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                         std::function<void(std::optional<SCShareableContent>,
                                            std::optional<PlatformErrorDescription>)> completion);

struct SCContentFilter {
    std::optional<SCWindow> window;    // initWithDesktopIndependentWindow:
    std::optional<SCDisplay> display;  // initWithDisplay:excludingWindows:
    std::vector<SCWindow> excludedWindows;
    Rect contentRect() const;
};

SCContentFilter filterWithDesktopIndependentWindow(const SCWindow& window);
SCContentFilter filterWithDisplay(const SCDisplay& display, std::vector<SCWindow> excludingWindows);

struct SCStreamConfiguration {
    bool showsCursor = true;
    int width = 0;
    int height = 0;
};

void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                  std::function<void(std::optional<Image>, std::optional<PlatformErrorDescription>)> completion);

}  // namespace platform::capture
