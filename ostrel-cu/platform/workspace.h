#pragma once
// The workspace (NSWorkspace) and running applications (NSRunningApplication).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace platform {

enum class ActivationPolicy { regular, accessory, prohibited };

// A snapshot of one running application as the workspace reports it.
struct RunningApplication {
    Pid processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleURL;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isActive = false;
    bool isTerminated = false;
};

struct OpenConfiguration {
    bool activates = true;
};

// The platform's own description of a failure (NSError.localizedDescription).
struct PlatformErrorDescription {
    std::string localizedDescription;
};

namespace workspace {

// In the workspace's order.
std::vector<RunningApplication> runningApplications();
std::optional<RunningApplication> frontmostApplication();
// NSRunningApplication(processIdentifier:): none when no such application runs.
std::optional<RunningApplication> runningApplication(Pid pid);
// activateWithOptions:; true when the request was accepted.
bool activate(Pid pid, unsigned options);

std::optional<std::string> urlForApplicationWithBundleIdentifier(const std::string& bundleIdentifier);
// openApplicationAtURL:configuration:completionHandler:. The handler runs later on a queue of the
// system's choice with the launched application or an error.
void openApplication(const std::string& url, const OpenConfiguration& configuration,
                     std::function<void(std::optional<RunningApplication>,
                                        std::optional<PlatformErrorDescription>)> completion);
// Opens a URL (a settings pane, for one); true when it was handed to its opener.
bool openURL(const std::string& url);
bool accessibilityDisplayShouldReduceMotion();

}  // namespace workspace
}  // namespace platform
