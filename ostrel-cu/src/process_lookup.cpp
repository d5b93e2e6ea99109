#include "process_lookup.h"

#include <algorithm>
#include <tuple>

#include "target.h"
#include "values.h"
#include "platform/window_list.h"

namespace ostrel {

using platform::RunningApplication;

std::map<platform::Pid, int> windowCountsByPID() {
    std::map<platform::Pid, int> counts;
    const auto windows = platform::CGWindowListCopyWindowInfo(
        platform::kCGWindowListOptionOnScreenOnly | platform::kCGWindowListExcludeDesktopElements, platform::kCGNullWindowID);
    for (const Json& entry : windows) {
        const auto layer = number(member(entry, platform::kCGWindowLayer));
        const auto owner = number(member(entry, platform::kCGWindowOwnerPID));
        if (layer && *layer == 0 && owner) ++counts[static_cast<platform::Pid>(*owner)];
    }
    return counts;
}

bool compareAppInstances(const RunningApplication& a, const RunningApplication& b,
                         const std::map<platform::Pid, int>& windowCounts) {
    const auto count = [&](const RunningApplication& app) {
        const auto it = windowCounts.find(app.processIdentifier);
        return it == windowCounts.end() ? 0 : it->second;
    };
    const auto rank = [&](const RunningApplication& app) {
        // Larger is better for the first three; the pid breaks ties the other way.
        return std::make_tuple(count(app), app.activationPolicy == platform::ActivationPolicy::regular, app.isActive);
    };
    if (rank(a) != rank(b)) return rank(a) > rank(b);
    return a.processIdentifier < b.processIdentifier;
}

std::optional<platform::Pid> pidForBundle(const std::string& bundleId) {
    std::vector<RunningApplication> instances;
    for (RunningApplication& app : platform::workspace::runningApplications()) {
        if (app.bundleIdentifier == bundleId && !app.isTerminated) instances.push_back(std::move(app));
    }
    if (instances.empty()) return std::nullopt;
    const auto counts = windowCountsByPID();
    std::stable_sort(instances.begin(), instances.end(),
                     [&](const auto& a, const auto& b) { return compareAppInstances(a, b, counts); });
    return instances.front().processIdentifier;
}

std::optional<platform::Pid> targetPid(const Json& target) {
    const Json* kindValue = member(target, "kind");
    const std::string kind = kindValue != nullptr && kindValue->is_string() ? kindValue->get<std::string>() : "display";
    const Json* id = member(target, "id");
    if (kind == "app") {
        if (id == nullptr || !id->is_string()) return std::nullopt;
        return pidForBundle(id->get<std::string>());
    }
    if (kind != "window") return std::nullopt;
    const auto wanted = parseWindowNumber(id != nullptr && id->is_string() ? id->get<std::string>() : std::string());
    if (!wanted) return std::nullopt;
    for (const Json& entry : platform::CGWindowListCopyWindowInfo(platform::kCGWindowListOptionAll, platform::kCGNullWindowID)) {
        const auto number_ = number(member(entry, platform::kCGWindowNumber));
        if (!number_ || *number_ != *wanted) continue;
        const auto owner = number(member(entry, platform::kCGWindowOwnerPID));
        if (!owner) return std::nullopt;
        return static_cast<platform::Pid>(*owner);
    }
    return std::nullopt;
}

}  // namespace ostrel
