#include "installed.h"

#include <set>

#include "platform/files.h"
#include "platform/workspace.h"

namespace ostrel {

namespace {

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The extension's dot in the last component; npos when it has none.
std::size_t extensionDot(std::string_view component) {
    const std::size_t dot = component.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

std::string_view lastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string_view nameWithoutExtension(std::string_view path) {
    const std::string_view component = lastPathComponent(path);
    return component.substr(0, extensionDot(component));
}

std::vector<std::string> installedAppURLs() {
    const std::vector<std::string> folders = {"/Applications", "/System/Applications", "/System/Applications/Utilities",
                                              platform::files::homeDirectory() + "/Applications"};
    std::vector<std::string> urls;
    for (const std::string& folder : folders) {
        const auto entries = platform::files::contentsOfDirectory(folder);
        if (!entries) continue;  // a folder that cannot be listed adds nothing
        for (const std::string& entry : *entries) {
            const std::string_view component = lastPathComponent(entry);
            const std::size_t dot = extensionDot(component);
            if (dot != std::string_view::npos && component.substr(dot + 1) == "app") urls.push_back(entry);
        }
    }
    return urls;
}

Json installedApps(const Json&) {
    std::set<std::string> running;
    for (const platform::RunningApplication& app : platform::workspace::runningApplications()) {
        if (app.bundleIdentifier && !app.isTerminated) running.insert(*app.bundleIdentifier);
    }
    Json apps = Json::array();
    for (const std::string& url : installedAppURLs()) {
        auto bundleId = platform::files::bundleIdentifier(url);
        if (!bundleId) continue;
        Json entry = Json::object();
        entry["running"] = running.count(*bundleId) != 0;
        entry["id"] = std::move(*bundleId);
        entry["name"] = std::string(nameWithoutExtension(url));
        entry["path"] = std::string(withoutTrailingSlashes(url));
        apps.push_back(std::move(entry));
    }
    Json result = Json::object();
    result["apps"] = std::move(apps);
    return result;
}

}  // namespace ostrel
