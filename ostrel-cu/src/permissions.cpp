#include "permissions.h"

#include "event_tap.h"
#include "globals.h"
#include "platform/accessibility.h"
#include "platform/capture_access.h"
#include "platform/dispatch.h"
#include "platform/run_loop.h"
#include "platform/settings.h"
#include "platform/workspace.h"

namespace ostrel {
namespace {

const char* stateText(bool granted) { return granted ? "granted" : "not-determined"; }

// On the main thread, where the tap and its source live.
void retryInstallTap() {
    if (!eventTapAvailable) installTap();
}

void requestScreenCapture() { (void)platform::CGRequestScreenCaptureAccess(); }

}  // namespace

Json permissions() {
    const bool trusted = platform::AXIsProcessTrusted();
    const bool screen = platform::CGPreflightScreenCaptureAccess();
    if (trusted && !eventTapAvailable) platform::mainQueue().async(retryInstallTap);
    const std::optional<bool> previous = screenPermissionSeen;
    screenPermissionSeen = screen;

    Json result = Json::object();
    result["screenRecording"] = stateText(screen);
    result["accessibility"] = stateText(trusted);
    result["input"] = stateText(trusted);
    result["howToGrant"] = Json::array(
        {"System Settings → Privacy & Security → Accessibility → enable the app that launched Ostrel (Terminal/iTerm/Ostrel)",
         "System Settings → Privacy & Security → Screen Recording → enable the app that launched Ostrel (Terminal/iTerm/Ostrel)"});
    if (previous && *previous != screen) result["restartRequired"] = true;
    return result;
}

Json requestAccess(const Json& request) {
    const Json* which = member(request, "which");
    const std::string wanted = which != nullptr && which->is_string() ? which->get<std::string>() : std::string();
    bool opened = false;
    if (wanted == "accessibility" || wanted == "input") {
        (void)platform::AXIsProcessTrustedWithOptions(true);
        platform::workspace::openURL(platform::settings::accessibilityPaneURL);
        opened = true;
    } else if (wanted == "screenRecording") {
        platform::globalQueue(platform::QualityOfService::defaultQoS).async(requestScreenCapture);
        platform::workspace::openURL(platform::settings::screenRecordingPaneURL);
        opened = true;
    }
    Json result = Json::object();
    result["opened"] = opened;
    return result;
}

}  // namespace ostrel
