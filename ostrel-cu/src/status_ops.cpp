#include "status_ops.h"

#include "globals.h"

namespace ostrel {

Json ping(const Json&) {
    Json result = Json::object();
    result["version"] = "1";
    result["platform"] = "macos";
    return result;
}

Json capabilities(const Json&) {
    Json limitations = Json::array();
    limitations.push_back("AXPress is unsupported by some Electron applications; coordinate input is used as fallback.");
    limitations.push_back("Secure text field contents are never exposed.");
    if (!eventTapAvailable) {
        limitations.push_back("Take-over detection is unavailable because the Accessibility event tap could not be created.");
    }
    Json result = Json::object();
    result["platform"] = "macos";
    result["observe"] = "ax";
    result["screenshot"] = true;
    result["input"] = true;
    result["semanticActions"] = true;
    result["overlay"] = true;
    result["limitations"] = std::move(limitations);
    result["version"] = "1";
    return result;
}

}  // namespace ostrel
