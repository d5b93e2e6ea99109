// The platform's screens, screen-capture access and screen capture, answered by the current
// simulated desktop.
#include "current.h"
#include "platform/capture_access.h"
#include "platform/screen_capture.h"
#include "platform/screens.h"

namespace platform {

namespace screens {

// Each screen call forwards to whatever desktop sim::current() returns at the time of the call;
// nothing is cached here.
std::vector<Screen> screens() { return sim::current()->screens(); }

std::optional<Screen> mainScreen() { return sim::current()->mainScreen(); }

// The handler is moved into the desktop, and when it runs is up to the desktop.
void addScreenParametersObserver(std::function<void()> handler) {
    sim::current()->addScreenParametersObserver(std::move(handler));
}

}  // namespace screens

// Preflight and request map to two distinct desktop queries, so the request path can differ from a
// plain check.
bool CGPreflightScreenCaptureAccess() { return sim::current()->preflightScreenCapture(); }

bool CGRequestScreenCaptureAccess() { return sim::current()->requestScreenCapture(); }

namespace capture {

void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                         std::function<void(std::optional<SCShareableContent>, std::optional<PlatformErrorDescription>)>
                             completion) {
    // Both capture calls move their completion into the desktop; whether it runs at once or later
    // is the desktop's choice.
    sim::current()->shareableContent(excludingDesktopWindows, onScreenWindowsOnly, std::move(completion));
}

void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                  std::function<void(std::optional<Image>, std::optional<PlatformErrorDescription>)> completion) {
    sim::current()->captureImage(filter, configuration, std::move(completion));
}

}  // namespace capture

}  // namespace platform
