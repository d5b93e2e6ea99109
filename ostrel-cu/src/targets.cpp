#include "targets.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ax_readers.h"
#include "process_lookup.h"
#include "values.h"
#include "platform/accessibility.h"
#include "platform/screens.h"
#include "platform/window_list.h"
#include "platform/workspace.h"

namespace ostrel {

using platform::Pid;

namespace {

// A number read as an unsigned 32-bit value, as the platform's number objects convert.
std::string unsigned32Text(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 9.2e18) return "0";
    return std::to_string(static_cast<std::uint32_t>(static_cast<std::int64_t>(*value)));
}

bool sameScreen(const platform::Screen& a, const platform::Screen& b) {
    return a.frame == b.frame && a.screenNumber == b.screenNumber && a.backingScaleFactor == b.backingScaleFactor;
}

// `screen` and `displays`, with y counted down from the main screen's top edge.
void addScreens(Json& result) {
    const std::vector<platform::Screen> screens = platform::screens::screens();
    std::optional<platform::Screen> main = platform::screens::mainScreen();
    if (!main && !screens.empty()) main = screens.front();

    Json screen = Json::object();
    if (main) {
        screen["width"] = main->frame.size.width;
        screen["height"] = main->frame.size.height;
        screen["scale"] = main->backingScaleFactor;
    } else {
        screen["width"] = 1;
        screen["height"] = 1;
        screen["scale"] = 1;
    }
    const double top = main ? main->frame.maxY() : 0;

    Json displays = Json::array();
    bool primaryTaken = false;
    for (const platform::Screen& each : screens) {
        Json display = Json::object();
        display["id"] = std::to_string(each.screenNumber.value_or(0));
        display["bounds"] = boundsJSON(platform::makeRect(each.frame.minX(), top - each.frame.maxY(),
                                                          each.frame.width(), each.frame.height()));
        const bool primary = !primaryTaken && main && sameScreen(each, *main);
        primaryTaken = primaryTaken || primary;
        display["primary"] = primary;
        displays.push_back(std::move(display));
    }
    result["screen"] = std::move(screen);
    result["space"] = "points";
    result["displays"] = std::move(displays);
}

Json onScreenWindow(const Json& entry, bool front) {
    const Json& bounds = dict(member(entry, platform::kCGWindowBounds));
    const auto side = [&](const char* key) { return number(member(bounds, key)).value_or(0); };
    const Json* name = member(entry, platform::kCGWindowName);
    Json window = Json::object();
    window["id"] = unsigned32Text(number(member(entry, platform::kCGWindowNumber)));
    window["title"] = name != nullptr && name->is_string() ? name->get<std::string>() : std::string();
    window["bounds"] = boundsJSON(platform::makeRect(side("X"), side("Y"), side("Width"), side("Height")));
    window["focused"] = front;
    window["active"] = front;
    window["minimized"] = false;
    return window;
}

bool isRawTrue(const platform::AXUIElement& element, const char* attribute) {
    std::optional<platform::AXAnyValue> value;
    if (platform::AXUIElementCopyAttributeValue(element, attribute, value) != platform::kAXErrorSuccess || !value) return false;
    const auto* flag = std::get_if<platform::AXNumber>(&*value);
    return flag != nullptr && flag->isBoolean && flag->value != 0;
}

// Minimised windows are off the window list; only accessibility knows them. A short time-out
// keeps an application that does not answer from holding up the whole list.
void addMinimisedWindows(Pid pid, Json& windows, std::set<std::string>& ids) {
    const platform::AXUIElement application = platform::AXUIElementCreateApplication(pid);
    platform::AXUIElementSetMessagingTimeout(application, kMinimisedLookupTimeout);
    for (const platform::AXUIElement& element : axElements(application, "AXWindows")) {
        if (!isRawTrue(element, "AXMinimized")) continue;
        std::uint32_t number_ = 0;
        if (platform::AXUIElementGetWindow(element, number_) != platform::kAXErrorSuccess) continue;
        std::string id = std::to_string(number_);
        if (!ids.insert(id).second) continue;
        Json window = Json::object();
        window["id"] = std::move(id);
        window["title"] = axString(element, "AXTitle").value_or("");
        window["focused"] = false;
        window["active"] = false;
        window["minimized"] = true;
        windows.push_back(std::move(window));
    }
}

}  // namespace

Json targets(const Json&) {
    Json result = Json::object();
    addScreens(result);

    const std::vector<Json> list = platform::CGWindowListCopyWindowInfo(
        platform::kCGWindowListOptionOnScreenOnly | platform::kCGWindowListExcludeDesktopElements, platform::kCGNullWindowID);
    const auto frontmost = platform::workspace::frontmostApplication();

    Json apps = Json::array();
    std::vector<std::string> bundleIds;  // of `apps`, in order
    for (const platform::RunningApplication& app : platform::workspace::runningApplications()) {
        if (app.activationPolicy != platform::ActivationPolicy::regular || app.isTerminated || !app.bundleIdentifier) continue;
        const Pid pid = app.processIdentifier;
        const bool isFront = frontmost && frontmost->processIdentifier == pid;

        Json windows = Json::array();
        std::set<std::string> ids;
        for (const Json& entry : list) {
            const auto owner = number(member(entry, platform::kCGWindowOwnerPID));
            const auto layer = number(member(entry, platform::kCGWindowLayer));
            if (!owner || *owner != pid || !layer || *layer != 0) continue;
            Json window = onScreenWindow(entry, isFront && windows.empty());
            ids.insert(window["id"].get<std::string>());
            windows.push_back(std::move(window));
        }
        addMinimisedWindows(pid, windows, ids);

        const std::string& bundleId = *app.bundleIdentifier;
        std::size_t index = 0;
        while (index < bundleIds.size() && bundleIds[index] != bundleId) ++index;
        if (index < bundleIds.size()) {
            Json& merged = apps[index];
            for (Json& window : windows) merged["windows"].push_back(std::move(window));
            if (app.isActive) merged["active"] = true;
            continue;
        }
        Json object = Json::object();
        object["id"] = bundleId;
        object["name"] = app.localizedName.value_or(bundleId);
        object["pid"] = pid;
        object["active"] = app.isActive;
        object["windows"] = std::move(windows);
        apps.push_back(std::move(object));
        bundleIds.push_back(bundleId);
    }
    // Each object names the best running instance of its bundle.
    for (std::size_t i = 0; i < bundleIds.size(); ++i) {
        if (const auto best = pidForBundle(bundleIds[i])) apps[i]["pid"] = *best;
    }
    result["apps"] = std::move(apps);
    return result;
}

}  // namespace ostrel
