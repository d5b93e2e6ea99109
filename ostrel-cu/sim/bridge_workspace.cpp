// The platform's workspace, application, file, pasteboard and system calls, answered by the
// current simulated desktop.
#include <tuple>

#include "current.h"
#include "platform/application.h"
#include "platform/files.h"
#include "platform/pasteboard.h"
#include "platform/system.h"
#include "platform/workspace.h"

namespace platform {

namespace workspace {

// Each workspace call is a direct pass-through to the current desktop; order and snapshot contents
// are whatever it returns.
std::vector<RunningApplication> runningApplications() { return sim::current()->runningApplications(); }

std::optional<RunningApplication> frontmostApplication() { return sim::current()->frontmostApplication(); }

std::optional<RunningApplication> runningApplication(Pid pid) { return sim::current()->runningApplication(pid); }

bool activate(Pid pid, unsigned options) { return sim::current()->activate(pid, options); }

std::optional<std::string> urlForApplicationWithBundleIdentifier(const std::string& bundleIdentifier) {
    return sim::current()->urlForBundleIdentifier(bundleIdentifier);
}

void openApplication(const std::string& url, const OpenConfiguration& configuration,
                     std::function<void(std::optional<RunningApplication>, std::optional<PlatformErrorDescription>)>
                         completion) {
    // The completion is moved into the desktop, which decides when it runs and with which result.
    sim::current()->openApplication(url, configuration, std::move(completion));
}

bool openURL(const std::string& url) { return sim::current()->openURL(url); }

bool accessibilityDisplayShouldReduceMotion() { return sim::current()->reduceMotion(); }

}  // namespace workspace

namespace application {

void setActivationPolicy(ActivationPolicy policy) { sim::current()->setActivationPolicy(policy); }

}  // namespace application

namespace files {

// Directory listings, bundle identifiers and the home directory are all answered by the desktop,
// not looked up here.
std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
    return sim::current()->contentsOfDirectory(path);
}

std::optional<std::string> bundleIdentifier(const std::string& path) { return sim::current()->bundleIdentifierAt(path); }

std::string homeDirectory() { return sim::current()->homeDirectory(); }

}  // namespace files

namespace pasteboard {

void clearContents() { sim::current()->pasteboardClear(); }

// Pasteboard writes and reads likewise go to the desktop; the result of setString is the desktop's
// own.
bool setString(const std::string& text) { return sim::current()->pasteboardSetString(text); }

std::optional<std::string> string() { return sim::current()->pasteboardString(); }

}  // namespace pasteboard

namespace system {

// The version comes from the desktop, so isOperatingSystemAtLeast below compares against the
// simulated version.
OperatingSystemVersion operatingSystemVersion() { return sim::current()->osVersion(); }

bool isOperatingSystemAtLeast(OperatingSystemVersion version) {
    // Tuples compare major, then minor, then patch: 14.2.0 is at least 14.1.5, while 13.9.9 is not
    // at least 14.0.0.
    const OperatingSystemVersion current = operatingSystemVersion();
    return std::tie(current.majorVersion, current.minorVersion, current.patchVersion) >=
           std::tie(version.majorVersion, version.minorVersion, version.patchVersion);
}

}  // namespace system

}  // namespace platform
