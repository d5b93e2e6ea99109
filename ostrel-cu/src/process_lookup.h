#pragma once
// Finding the running process behind a bundle id or a target. Nothing is kept between calls.
#include <map>
#include <optional>
#include <string>

#include "json.h"
#include "platform/workspace.h"

namespace ostrel {

// The number of on-screen windows of layer 0 per process.
std::map<platform::Pid, int> windowCountsByPID();

// Whether instance a comes before instance b: more windows, then the regular activation policy,
// then active, then the lower process id.
bool compareAppInstances(const platform::RunningApplication& a, const platform::RunningApplication& b,
                         const std::map<platform::Pid, int>& windowCounts);

// The best running, not terminated instance of the bundle id.
std::optional<platform::Pid> pidForBundle(const std::string& bundleId);

// The process of an application or window target; none for other kinds.
std::optional<platform::Pid> targetPid(const Json& target);

}  // namespace ostrel
