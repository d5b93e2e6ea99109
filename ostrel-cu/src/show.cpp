#include "show.h"

#include <cstdint>
#include <optional>

#include "ax_readers.h"
#include "error.h"
#include "process_lookup.h"
#include "resolve_target.h"
#include "target.h"
#include "values.h"
#include "platform/accessibility.h"
#include "platform/shutdown.h"
#include "platform/window_list.h"
#include "platform/workspace.h"

namespace ostrel {

using platform::Pid;

namespace {

// The first layer-0 window on screen belongs to the process (and, for a window, is that window).
bool isInFront(Pid pid, bool isWindow, std::uint32_t window) {
    const auto front = platform::workspace::frontmostApplication();
    if (!front || front->processIdentifier != pid) return false;
    const auto list = platform::CGWindowListCopyWindowInfo(
        platform::kCGWindowListOptionOnScreenOnly | platform::kCGWindowListExcludeDesktopElements, platform::kCGNullWindowID);
    for (const Json& entry : list) {
        const auto layer = number(member(entry, platform::kCGWindowLayer));
        if (!layer || *layer != 0) continue;
        if (number(member(entry, platform::kCGWindowOwnerPID)) != static_cast<double>(pid)) return false;
        return !isWindow || number(member(entry, platform::kCGWindowNumber)) == static_cast<double>(window);
    }
    return false;
}

}  // namespace

void show(const Json& targetObject) {
    const Target target = readTarget(targetObject);
    if (target.kind == "display") return;
    const std::optional<Pid> pid = targetPid(targetObject);
    const auto running = pid ? platform::workspace::runningApplication(*pid) : std::nullopt;
    if (!running) throw OstrelError(14, "target application not found");

    const bool isWindow = target.kind == "window";
    std::optional<platform::AXUIElement> window;
    if (isWindow) window = resolveAXTarget(targetObject).rootElement;

    // Only the front test below decides; the outcome of each request is not looked at.
    platform::workspace::activate(*pid, 0);
    const platform::AXAnyValue yes = platform::AXNumber{1, true};
    const platform::AXAnyValue no = platform::AXNumber{0, true};
    platform::AXUIElementSetAttributeValue(platform::AXUIElementCreateApplication(*pid), "AXFrontmost", yes);
    if (window) {
        if (axBool(*window, "AXMinimized") == true) platform::AXUIElementSetAttributeValue(*window, "AXMinimized", no);
        platform::AXUIElementPerformAction(*window, "AXRaise");
        platform::AXUIElementSetAttributeValue(*window, "AXMain", yes);
    }

    // It parses: targetPid found the window by it.
    const std::uint32_t wanted = isWindow ? parseWindowNumber(target.id).value_or(0) : 0;
    const auto deadline = platform::Clock::now() + kShowWait;
    while (platform::Clock::now() < deadline) {
        if (isInFront(*pid, isWindow, wanted)) return;
        if (!platform::sleepFor(kShowPoll)) break;
    }
    if (isWindow) throw OstrelError(15, "window " + std::to_string(wanted) + " did not come to the front");
    throw OstrelError(15, running->localizedName.value_or("the app") + " did not become the front app");
}

Json showTarget(const Json& request) {
    show(dict(member(request, "target")));
    return Json::object();
}

}  // namespace ostrel
