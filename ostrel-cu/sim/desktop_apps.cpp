// Applications on the simulated desktop: the workspace's lists, activation, launching installed
// bundles, quitting, and the folders of installed bundles.
#include <algorithm>

#include "desktop.h"
#include "platform/dispatch.h"

namespace sim {

using namespace platform;

namespace {

// Strips trailing slashes but keeps a lone "/", then cuts at the last slash. "/Apps/Tool.app/"
// gives "/Apps", "/x" gives "/", and a path with no slash gives an empty string.
std::string parentFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// Normalises caller paths before they are compared with stored bundle paths, so "/a/b/" matches
// "/a/b". The root "/" is kept as it is.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// Lists applications in the workspace's order. It relies on every pid in appOrder_ having an entry
// in apps_; quit() drops the pid from the order but keeps the App.
std::vector<RunningApplication> Desktop::runningApplications() {
    std::lock_guard lock(mutex_);
    std::vector<RunningApplication> out;
    for (Pid pid : appOrder_) out.push_back(snapshot(apps_.at(pid)));
    return out;
}

std::optional<RunningApplication> Desktop::frontmostApplication() {
    std::lock_guard lock(mutex_);
    // A frontmost pid that liveApp rejects yields none rather than a stale snapshot.
    App* app = frontmost_ ? liveApp(*frontmost_) : nullptr;
    if (app == nullptr) return std::nullopt;
    return snapshot(*app);
}

std::optional<RunningApplication> Desktop::runningApplication(Pid pid) {
    std::lock_guard lock(mutex_);
    App* app = liveApp(pid);
    if (app == nullptr) return std::nullopt;
    return snapshot(*app);
}

// Journals every request, accepted or not. True means the request was accepted, not that the
// application is already frontmost, because a delayed application only comes forward later.
bool Desktop::activate(Pid pid, unsigned options) {
    std::lock_guard lock(mutex_);
    App* app = liveApp(pid);
    journal_.record({{"kind", "activate"}, {"pid", pid}, {"options", options}, {"accepted", app != nullptr},
                     {"ms", journal_.elapsedMs()}});
    if (app == nullptr) return false;
    requestActivation(pid);
    return true;
}

void Desktop::requestActivation(Pid pid) {
    const App* app = liveApp(pid);
    if (app == nullptr) return;
    // With no delay the application is activated at once and any pending activation is dropped, so
    // a slower earlier request cannot override this one later.
    if (app->activationDelayMs <= 0) {
        pendingActivation_.reset();
        activateLocked(pid);
        return;
    }
    // Asked again while on its way: it still comes when first asked.
    if (pendingActivation_ && pendingActivation_->pid == pid) return;
    // Each new request takes a fresh serial, and the queued callback acts only if its serial is
    // still the pending one. Example: ask for A (serial 1, 300 ms) and then for B (serial 2). At
    // 300 ms, A's callback sees serial 2 and does nothing.
    const std::uint64_t serial = ++activationSerial_;
    pendingActivation_ = PendingActivation{pid, serial};
    // Captures only a weak pointer, so the callback does nothing once the desktop is gone. It
    // retakes the lock because it runs on the global queue, outside the caller's lock.
    globalQueue().asyncAfter(std::chrono::milliseconds(app->activationDelayMs), [weak = weak_from_this(), serial] {
        const auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex_);
        if (!self->pendingActivation_ || self->pendingActivation_->serial != serial) return;
        const Pid due = self->pendingActivation_->pid;
        self->pendingActivation_.reset();
        self->activateLocked(due);
    });
}

std::optional<std::string> Desktop::urlForBundleIdentifier(const std::string& bundleId) {
    std::lock_guard lock(mutex_);
    for (const Bundle& bundle : bundles_) {
        if (bundle.bundleId == bundleId) return bundle.path;
    }
    return std::nullopt;
}

// Resolves the URL to a bundle and journals the outcome under the lock, then runs the completion
// later on the global queue without the lock held.
void Desktop::openApplication(
    const std::string& url, const OpenConfiguration& configuration,
    std::function<void(std::optional<RunningApplication>, std::optional<PlatformErrorDescription>)> completion) {
    std::optional<RunningApplication> launched;
    std::optional<PlatformErrorDescription> error;
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        const std::string path = withoutTrailingSlash(url);
        const auto bundle = std::find_if(bundles_.begin(), bundles_.end(),
                                         [&](const Bundle& candidate) { return candidate.path == path; });
        if (bundle == bundles_.end()) {
            error = PlatformErrorDescription{"The application cannot be opened because it could not be found."};
        } else if (bundle->launchError) {
            // A bundle that fails to launch still waits out its launch delay before it reports the
            // error.
            delay = bundle->launchDelayMs;
            error = PlatformErrorDescription{*bundle->launchError};
        } else {
            delay = bundle->launchDelayMs;
            // launchLocked reuses a running instance of the same bundle id, so the completion can
            // report a pid that already existed.
            if (const auto pid = launchLocked(*bundle, configuration.activates)) launched = snapshot(apps_.at(*pid));
        }
        journal_.record({{"kind", "openApplication"}, {"url", url}, {"activates", configuration.activates},
                         {"pid", launched ? Json(launched->processIdentifier) : Json()},
                         {"error", error ? Json(error->localizedDescription) : Json()}});
    }
    // Only a bundle with a negative launchDelayMs drops the completion. An unknown path keeps a
    // delay of 0 and reports its error at once on the queue.
    if (delay < 0) return;  // a launch that never reports back
    globalQueue().asyncAfter(std::chrono::milliseconds(delay),
                             [completion = std::move(completion), launched, error] { completion(launched, error); });
}

// Looks first for a running, non-terminated instance with the same bundle id. A bundle without an
// id never matches, so each of its launches makes a new process.
std::optional<Pid> Desktop::launchLocked(const Bundle& bundle, bool activates) {
    for (Pid pid : appOrder_) {
        App& running = apps_.at(pid);
        if (!running.terminated && bundle.bundleId && running.bundleId == bundle.bundleId) {
            if (activates) activateLocked(pid);
            return pid;
        }
    }
    // Otherwise builds the entry from the bundle's template, filling in the bundle id and a name
    // taken from the last path component without its extension: "/Apps/Tool.app" gives "Tool".
    Json entry = bundle.appTemplate;
    if (!entry.contains("bundleId") && bundle.bundleId) entry["bundleId"] = *bundle.bundleId;
    if (!entry.contains("name")) {
        std::string name = bundle.path.substr(bundle.path.rfind('/') + 1);
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        entry["name"] = name;
    }
    // The template's pid and active flag are dropped so neither carries over into the new process;
    // activation then follows only the activates argument.
    entry.erase("pid");
    entry.erase("active");
    // Fresh window numbers for every launch.
    if (entry.contains("windows")) {
        for (Json& window : entry["windows"]) window.erase("number");
    }
    const Pid pid = instantiate(entry, bundle.path);
    if (activates) activateLocked(pid);
    return pid;
}

// Matches by path or bundle id, taking the first hit in bundles_ order. An unknown name returns
// none and writes no journal entry.
std::optional<Pid> Desktop::launch(const std::string& bundleIdOrPath, bool activates) {
    std::lock_guard lock(mutex_);
    for (const Bundle& bundle : bundles_) {
        if (bundle.path == bundleIdOrPath || bundle.bundleId == bundleIdOrPath) {
            const auto pid = launchLocked(bundle, activates);
            journal_.record({{"kind", "userLaunch"}, {"bundle", bundleIdOrPath}, {"pid", pid ? Json(*pid) : Json()}});
            return pid;
        }
    }
    return std::nullopt;
}

// Marks the application terminated but keeps it in apps_. Its windows are removed from the
// z-order, the node tree and the window map, and its pid leaves the workspace order.
bool Desktop::quit(Pid pid) {
    std::lock_guard lock(mutex_);
    App* app = liveApp(pid);
    if (app == nullptr) return false;
    app->terminated = true;
    for (std::uint32_t number : app->windows) {
        std::erase(zOrder_, number);
        // The node tree goes before the window entry because its root id is read from windows_.
        removeNodeTree(windows_.at(number).node);
        windows_.erase(number);
    }
    app->windows.clear();
    std::erase(appOrder_, pid);
    if (frontmost_ == pid) {
        frontmost_.reset();
        // The system hands the front to the application of the next window in line.
        for (std::uint32_t number : zOrder_) {
            if (liveApp(windows_.at(number).pid) != nullptr) {
                frontmost_ = windows_.at(number).pid;
                break;
            }
        }
    }
    return true;
}

// Collects bundle paths and extra files whose parent is this folder. An empty result is still
// returned as a listing when the folder is in folders_; otherwise the call gives none, as for a
// missing directory.
std::optional<std::vector<std::string>> Desktop::contentsOfDirectory(const std::string& path) {
    std::lock_guard lock(mutex_);
    const std::string folder = withoutTrailingSlash(path);
    std::vector<std::string> out;
    for (const Bundle& bundle : bundles_) {
        if (parentFolder(bundle.path) == folder) out.push_back(bundle.path);
    }
    for (const std::string& file : extraFiles_) {
        if (parentFolder(file) == folder) out.push_back(file);
    }
    if (out.empty() && folders_.count(folder) == 0) return std::nullopt;
    return out;
}

// Matches the path exactly after trimming slashes. A bundle without an id at that path also gives
// none, the same as no bundle.
std::optional<std::string> Desktop::bundleIdentifierAt(const std::string& path) {
    std::lock_guard lock(mutex_);
    const std::string wanted = withoutTrailingSlash(path);
    for (const Bundle& bundle : bundles_) {
        if (bundle.path == wanted) return bundle.bundleId;
    }
    return std::nullopt;
}

}  // namespace sim
