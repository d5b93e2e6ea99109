#include "resolve_target.h"

#include <chrono>
#include <functional>

#include "ax_readers.h"
#include "error.h"
#include "globals.h"
#include "process_lookup.h"
#include "target.h"
#include "values.h"
#include "platform/shutdown.h"
#include "platform/window_list.h"
#include "platform/workspace.h"

namespace ostrel {

using platform::AXUIElement;
using platform::Pid;

namespace {

constexpr int kQuickCountBudget = 36;
constexpr int kRichTree = 13;
constexpr auto kFillWait = std::chrono::milliseconds(1500);
constexpr auto kFillPoll = std::chrono::milliseconds(80);

// The first window-list entry carrying that number, among the windows the options select.
const Json* windowEntry(const std::vector<Json>& windows, std::optional<std::uint32_t> wanted) {
    if (!wanted) return nullptr;
    for (const Json& entry : windows) {
        if (number(member(entry, platform::kCGWindowNumber)).value_or(0) == *wanted) return &entry;
    }
    return nullptr;
}

Pid processOf(const Target& target) {
    if (target.kind == "app") {
        if (const auto pid = pidForBundle(target.id)) return *pid;
        throw OstrelError(1, "application not found: " + target.id);
    }
    if (target.kind == "window") {
        const auto windows = platform::CGWindowListCopyWindowInfo(platform::kCGWindowListExcludeDesktopElements,
                                                                  platform::kCGNullWindowID);
        const Json* entry = windowEntry(windows, parseWindowNumber(target.id));
        const auto owner = entry != nullptr ? number(member(*entry, platform::kCGWindowOwnerPID)) : std::nullopt;
        if (!owner) throw OstrelError(2, "window not found: " + target.id);
        return static_cast<Pid>(*owner);
    }
    const auto front = platform::workspace::frontmostApplication();
    if (!front) throw OstrelError(3, "no frontmost application");
    return front->processIdentifier;
}

std::optional<std::uint32_t> windowNumberOf(const AXUIElement& element) {
    std::uint32_t number_ = 0;
    if (platform::AXUIElementGetWindow(element, number_) != platform::kAXErrorSuccess) return std::nullopt;
    return number_;
}

AXUIElement chooseRoot(const Target& target, const AXUIElement& application) {
    if (target.kind == "window") {
        const std::uint32_t wanted = parseWindowNumber(target.id).value_or(0);
        const auto windows = platform::CGWindowListCopyWindowInfo(platform::kCGWindowListOptionAll, platform::kCGNullWindowID);
        std::optional<std::string> listTitle;
        if (const Json* entry = windowEntry(windows, wanted)) {
            if (const Json* name = member(*entry, platform::kCGWindowName); name != nullptr && name->is_string()) {
                listTitle = name->get<std::string>();
            }
        }
        // A window whose number reads is matched by its number alone; the title only stands in for
        // a number that cannot be read (two windows are often titled alike).
        for (const AXUIElement& window : axElements(application, "AXWindows")) {
            if (const auto number = windowNumberOf(window)) {
                if (*number == wanted) return window;
            } else if (listTitle && axString(window, "AXTitle") == listTitle) {
                return window;
            }
        }
        throw OstrelError(4, "AX window not found");
    }
    if (target.kind == "app") {
        if (auto focused = axElement(application, "AXFocusedWindow")) return *focused;
        const auto windows = axElements(application, "AXWindows");
        return windows.empty() ? application : windows.front();
    }
    if (target.kind == "display") {
        if (auto focused = axElement(application, "AXFocusedWindow")) return *focused;
        throw OstrelError(5, "frontmost application has no focused AX window");
    }
    return application;
}

}  // namespace

int quickCount(const AXUIElement& element, int budget) {
    int counter = 0;
    const std::function<void(const AXUIElement&)> visit = [&](const AXUIElement& current) {
        if (counter >= budget) return;
        ++counter;
        for (const AXUIElement& child : axElements(current, "AXChildren")) {
            if (counter >= budget) break;
            visit(child);
        }
    };
    visit(element);
    return counter;
}

void enableFullAccessibility(const AXUIElement& application, Pid pid) {
    if (!accessibilityEnabledPIDs.insert(pid).second) return;  // one attempt per process, whatever its outcome
    std::optional<AXUIElement> window = axElement(application, "AXFocusedWindow");
    if (!window) {
        const auto windows = axElements(application, "AXWindows");
        if (!windows.empty()) window = windows.front();
    }
    if (window && quickCount(*window, kQuickCountBudget) >= kRichTree) return;

    const platform::AXAnyValue on = platform::AXNumber{1, true};
    bool asked = platform::AXUIElementSetAttributeValue(application, "AXManualAccessibility", on) == platform::kAXErrorSuccess;
    if (!asked) {
        asked = platform::AXUIElementSetAttributeValue(application, "AXEnhancedUserInterface", on) == platform::kAXErrorSuccess;
    }
    if (!asked || !window) return;

    const auto deadline = std::chrono::steady_clock::now() + kFillWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!platform::sleepFor(kFillPoll)) return;
        if (quickCount(*window, kQuickCountBudget) >= kRichTree) return;
    }
}

ResolvedTarget resolveAXTarget(const Json& targetObject) {
    const Target target = readTarget(targetObject);
    const Pid pid = processOf(target);

    const AXUIElement application = platform::AXUIElementCreateApplication(pid);
    platform::AXUIElementSetMessagingTimeout(application, kResolvedMessagingTimeout);
    enableFullAccessibility(application, pid);
    std::string appId = std::to_string(pid);
    std::string name = appId;
    if (const auto running = platform::workspace::runningApplication(pid)) {
        appId = running->bundleIdentifier.value_or(appId);
        name = running->localizedName.value_or(appId);
    }

    const AXUIElement root = chooseRoot(target, application);
    platform::AXUIElementSetMessagingTimeout(root, kResolvedMessagingTimeout);
    const std::string title = axString(root, "AXTitle").value_or("");
    std::string label = name;
    label.push_back('\0');
    label += title;
    return ResolvedTarget{root, pid, windowNumberOf(root).value_or(0), appId, label};
}

}  // namespace ostrel
