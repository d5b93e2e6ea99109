#include "launch.h"

#include <memory>
#include <mutex>

#include "error.h"
#include "installed.h"
#include "text.h"
#include "platform/dispatch.h"
#include "platform/workspace.h"

namespace ostrel {

namespace {

// The error slot of one launch, shared by the waiting request and the completion. The completion
// writes it only under the mutex and only while the request still waits; once the request closes
// it (also under the mutex) a late completion changes nothing. The shared pointer keeps the slot
// alive for a completion that comes after the request has gone.
struct LaunchSlot {
    std::mutex mutex;
    bool closed = false;
    std::optional<platform::PlatformErrorDescription> error;
    platform::Semaphore done;
};

void launchCompleted(LaunchSlot& slot, std::optional<platform::PlatformErrorDescription> error) {
    {
        std::lock_guard lock(slot.mutex);
        if (!slot.closed) slot.error = std::move(error);
    }
    slot.done.signal();
}

}  // namespace

std::optional<std::string> appURL(const std::string& query) {
    if (auto url = platform::workspace::urlForApplicationWithBundleIdentifier(query)) return url;
    const std::string wanted = lowercased(query);
    for (const std::string& url : installedAppURLs()) {
        if (lowercased(nameWithoutExtension(url)) == wanted) return url;
    }
    for (const std::string& url : installedAppURLs()) {
        if (lowercased(nameWithoutExtension(url)).find(wanted) != std::string::npos) return url;
    }
    return std::nullopt;
}

Json launch(const Json& request) {
    const Json* app = member(request, "app");
    const std::string name = trimmedHorizontalSpace(app != nullptr && app->is_string() ? app->get_ref<const std::string&>() : "");
    if (name.empty()) throw OstrelError(30, "launch needs an app");
    const std::optional<std::string> url = appURL(name);
    if (!url) throw OstrelError(31, "no installed application matches " + name);

    platform::OpenConfiguration configuration;
    const Json* activate = member(request, "activate");
    configuration.activates = activate != nullptr && activate->is_boolean() ? activate->get<bool>() : true;

    const auto slot = std::make_shared<LaunchSlot>();
    platform::workspace::openApplication(*url, configuration,
                                         [slot](std::optional<platform::RunningApplication>,
                                                std::optional<platform::PlatformErrorDescription> error) {
                                             launchCompleted(*slot, std::move(error));
                                         });
    // Whether the wait ended by the completion or by the time limit is not looked at: a launch
    // still under way after it counts as started.
    (void)slot->done.waitFor(kLaunchWait);
    std::optional<platform::PlatformErrorDescription> error;
    {
        std::lock_guard lock(slot->mutex);
        slot->closed = true;
        error = std::move(slot->error);
    }
    if (error) throw PlatformError(error->localizedDescription);

    Json result = Json::object();
    result["launched"] = std::string(lastPathComponent(*url));
    std::string path(*url);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    result["path"] = std::move(path);
    return result;
}

}  // namespace ostrel
