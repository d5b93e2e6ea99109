// Building the simulated desktop from a scenario (JSON). The format is described in
// sim/README.md.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "desktop.h"

namespace sim {

using platform::AXNumber;
using platform::AXOpaque;
using platform::AXURL;
using platform::AXValue;

namespace {

Rect rectFrom(const Json& spec, const std::string& where) {
    if (spec.is_array() && spec.size() == 4) {
        return platform::makeRect(spec[0].get<double>(), spec[1].get<double>(), spec[2].get<double>(),
                                  spec[3].get<double>());
    }
    if (spec.is_object()) {
        return platform::makeRect(spec.value("x", 0.0), spec.value("y", 0.0), spec.value("w", 0.0),
                                  spec.value("h", 0.0));
    }
    throw std::runtime_error(where + ": a rectangle is [x, y, w, h]");
}

platform::ActivationPolicy policyFrom(const std::string& text) {
    if (text == "regular") return platform::ActivationPolicy::regular;
    if (text == "accessory") return platform::ActivationPolicy::accessory;
    if (text == "prohibited") return platform::ActivationPolicy::prohibited;
    throw std::runtime_error("unknown activation policy: " + text);
}

std::uint32_t colorFrom(const Json& spec, std::uint32_t fallback) {
    if (spec.is_number_unsigned() || spec.is_number_integer()) return spec.get<std::uint32_t>() & 0xFFFFFF;
    if (spec.is_string()) {
        std::string text = spec.get<std::string>();
        if (!text.empty() && text[0] == '#') text.erase(0, 1);
        return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)) & 0xFFFFFF;
    }
    return fallback;
}

struct PendingRef {
    std::uint64_t node;
    std::string attribute;
    std::string key;
};

// The scenario's short member names and the attributes they stand for.
const std::vector<std::pair<const char*, const char*>>& shorthands() {
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"role", "AXRole"},          {"subrole", "AXSubrole"},
        {"title", "AXTitle"},        {"value", "AXValue"},
        {"description", "AXDescription"}, {"help", "AXHelp"},
        {"placeholder", "AXPlaceholderValue"}, {"roleDescription", "AXRoleDescription"},
        {"enabled", "AXEnabled"},    {"hidden", "AXHidden"},
        {"selected", "AXSelected"},  {"expanded", "AXExpanded"},
    };
    return table;
}

}  // namespace

// Converts a scenario value to an accessibility value; element references are resolved later.
static std::optional<AXAnyValue> axValueFrom(const Json& spec, std::uint64_t node, const std::string& attribute,
                                             std::vector<PendingRef>& refs) {
    if (spec.is_string()) return AXAnyValue{spec.get<std::string>()};
    if (spec.is_boolean()) return AXAnyValue{AXNumber{spec.get<bool>() ? 1.0 : 0.0, true}};
    if (spec.is_number()) return AXAnyValue{AXNumber{spec.get<double>(), false}};
    if (spec.is_object()) {
        if (spec.contains("url")) return AXAnyValue{AXURL{spec["url"].get<std::string>()}};
        if (spec.contains("ref")) {
            refs.push_back(PendingRef{node, attribute, spec["ref"].get<std::string>()});
            return std::nullopt;
        }
        if (spec.contains("point")) {
            return AXAnyValue{AXValue{platform::kAXValueCGPointType, spec["point"][0].get<double>(),
                                      spec["point"][1].get<double>()}};
        }
        if (spec.contains("size")) {
            return AXAnyValue{AXValue{platform::kAXValueCGSizeType, spec["size"][0].get<double>(),
                                      spec["size"][1].get<double>()}};
        }
        if (spec.contains("range")) {
            return AXAnyValue{AXValue{platform::kAXValueCFRangeType, spec["range"][0].get<double>(),
                                      spec["range"][1].get<double>()}};
        }
        if (spec.contains("opaque")) return AXAnyValue{AXOpaque{spec["opaque"].dump()}};
    }
    throw std::runtime_error("attribute " + attribute + ": unsupported value " + spec.dump());
}

struct ScenarioLoader {
    Desktop& desktop;
    Pid pid;
    std::vector<PendingRef> refs;
    std::map<std::string, std::uint64_t> keys;

    void fillNode(Node& node, const Json& spec) {
        for (const auto& [shortName, attribute] : shorthands()) {
            if (spec.contains(shortName) && !spec[shortName].is_null()) {
                if (auto value = axValueFrom(spec[shortName], node.id, attribute, refs)) {
                    node.attributes[attribute] = *value;
                }
            }
        }
        if (spec.contains("url")) node.attributes["AXURL"] = AXURL{spec["url"].get<std::string>()};
        if (spec.contains("attributes")) {
            for (const auto& [attribute, value] : spec["attributes"].items()) {
                if (auto converted = axValueFrom(value, node.id, attribute, refs)) {
                    node.attributes[attribute] = *converted;
                }
            }
        }
        if (spec.contains("frame") && !spec["frame"].is_null()) node.frame = rectFrom(spec["frame"], node.key);
        if (spec.contains("actions")) node.actions = spec["actions"].get<std::vector<std::string>>();
        if (spec.contains("settable")) {
            const auto names = spec["settable"].get<std::vector<std::string>>();
            node.settable = std::set<std::string>(names.begin(), names.end());
        }
        node.lazy = spec.value("lazy", false);
    }

    // Text fields take typing, focus and selection unless the scenario says otherwise.
    static void addDefaultSettable(Node& node, const Json& spec) {
        if (spec.contains("settable")) return;
        const auto role = node.attributes.find("AXRole");
        if (role == node.attributes.end() || !std::holds_alternative<std::string>(role->second)) return;
        const std::string& name = std::get<std::string>(role->second);
        if (name == "AXTextField" || name == "AXTextArea" || name == "AXSecureTextField" || name == "AXComboBox") {
            node.settable = {"AXValue", "AXFocused", "AXSelectedTextRange"};
        }
    }

    std::uint64_t buildNode(const Json& spec, std::optional<std::uint64_t> parent, App& app) {
        Node node;
        node.pid = pid;
        node.id = desktop.nextNode_;
        desktop.nextNode_ += 0x30;
        node.parent = parent;
        node.key = spec.value("id", "");
        fillNode(node, spec);
        addDefaultSettable(node, spec);
        const std::uint64_t id = desktop.addNode(std::move(node));
        if (!desktop.nodes_[id].key.empty()) keys[desktop.nodes_[id].key] = id;
        if (spec.value("focused", false)) app.focusedElement = id;
        if (spec.contains("children")) {
            for (const Json& child : spec["children"]) {
                const std::uint64_t childId = buildNode(child, id, app);
                desktop.nodes_[id].children.push_back(childId);
            }
        }
        return id;
    }

    void buildWindow(const Json& spec, App& app) {
        Window window;
        window.number = spec.contains("number") ? spec["number"].get<std::uint32_t>() : desktop.nextWindow_++;
        if (desktop.windows_.count(window.number) != 0) {
            throw std::runtime_error("window number used twice: " + std::to_string(window.number));
        }
        window.pid = pid;
        window.layer = spec.value("layer", 0);
        window.minimized = spec.value("minimized", false);
        window.inAX = spec.value("inAX", true);
        window.numberReadable = spec.value("numberReadable", true);
        window.desktopElement = spec.value("desktop", false);
        window.sharable = spec.value("sharable", true);
        window.color = colorFrom(spec.value("color", Json()), 0x4070a0 + (window.number * 0x1f3b) % 0x7f7f7f);
        if (spec.contains("listOverrides")) window.listOverrides = spec["listOverrides"];

        Json nodeSpec = spec;
        if (!nodeSpec.contains("role")) nodeSpec["role"] = "AXWindow";
        if (!nodeSpec.contains("subrole")) nodeSpec["subrole"] = "AXStandardWindow";
        if (!nodeSpec.contains("actions")) nodeSpec["actions"] = {"AXRaise"};
        if (!nodeSpec.contains("settable")) nodeSpec["settable"] = {"AXMinimized", "AXMain", "AXPosition", "AXSize", "AXFocused"};
        if (!nodeSpec.contains("id")) nodeSpec["id"] = "window-" + std::to_string(window.number);
        window.node = buildNode(nodeSpec, std::nullopt, app);
        desktop.nodes_[window.node].windowNumber = window.number;
        desktop.nextWindow_ = std::max(desktop.nextWindow_, window.number + 1);
        app.windows.push_back(window.number);
        desktop.windows_[window.number] = window;
    }

    void resolveRefs() {
        for (const PendingRef& ref : refs) {
            const auto it = keys.find(ref.key);
            if (it == keys.end()) throw std::runtime_error("unknown element reference: " + ref.key);
            desktop.nodes_[ref.node].attributes[ref.attribute] =
                AXUIElement(AXUIElement::Kind::uiElement, pid, it->second);
        }
    }
};

Pid Desktop::instantiate(const Json& spec, std::optional<std::string> bundlePath) {
    App app;
    app.pid = spec.contains("pid") ? spec["pid"].get<Pid>() : nextPid_++;
    while (apps_.count(app.pid) != 0 && !spec.contains("pid")) app.pid = nextPid_++;
    if (apps_.count(app.pid) != 0) throw std::runtime_error("pid used twice: " + std::to_string(app.pid));
    nextPid_ = std::max(nextPid_, app.pid + 1);
    if (spec.contains("bundleId") && !spec["bundleId"].is_null()) app.bundleId = spec["bundleId"].get<std::string>();
    if (spec.contains("name") && !spec["name"].is_null()) app.name = spec["name"].get<std::string>();
    app.bundlePath = bundlePath;
    if (spec.contains("bundlePath")) app.bundlePath = spec["bundlePath"].get<std::string>();
    app.policy = policyFrom(spec.value("policy", "regular"));
    app.terminated = spec.value("terminated", false);
    app.hidden = spec.value("hidden", false);
    app.responsive = spec.value("responsive", true);

    ScenarioLoader loader{*this, app.pid, {}, {}};
    Json appNode = Json::object();
    appNode["role"] = "AXApplication";
    appNode["id"] = "app";
    if (app.name) appNode["title"] = *app.name;
    if (spec.contains("attributes")) appNode["attributes"] = spec["attributes"];
    appNode["settable"] = spec.value("settable", Json::array());
    app.node = loader.buildNode(appNode, std::nullopt, app);
    for (const Json& window : spec.value("windows", Json::array())) loader.buildWindow(window, app);
    if (spec.contains("focusedWindow")) {
        app.focusedWindowSet = true;
        if (!spec["focusedWindow"].is_null()) app.focusedWindow = spec["focusedWindow"].get<std::uint32_t>();
    }
    loader.resolveRefs();

    const Pid pid = app.pid;
    const bool active = spec.value("active", false);
    appOrder_.push_back(pid);
    // New windows start behind the ones already on the desktop; activation brings them forward.
    for (std::uint32_t number : app.windows) zOrder_.push_back(number);
    apps_[pid] = std::move(app);
    if (active) activateLocked(pid);
    return pid;
}

std::shared_ptr<Desktop> Desktop::fromScenario(const Json& scenario, const std::string& journalPath) {
    auto desktop = std::make_shared<Desktop>(journalPath);
    try {
        std::lock_guard lock(desktop->mutex_);
        if (!scenario.is_object()) throw std::runtime_error("a scenario is a JSON object");
        if (scenario.contains("osVersion")) {
            std::istringstream parts(scenario["osVersion"].get<std::string>());
            char dot = 0;
            platform::system::OperatingSystemVersion version;
            parts >> version.majorVersion;
            if (parts >> dot) parts >> version.minorVersion;
            if (parts >> dot) parts >> version.patchVersion;
            desktop->os_ = version;
        }
        desktop->home_ = scenario.value("home", desktop->home_);
        desktop->reduceMotion_ = scenario.value("reduceMotion", false);
        const Json permissions = scenario.value("permissions", Json::object());
        desktop->accessibility_ = permissions.value("accessibility", true);
        desktop->screenRecording_ = permissions.value("screenRecording", true);
        desktop->setDisplaysLocked(scenario.contains("displays")
                                       ? scenario["displays"]
                                       : Json::parse(R"([{"id": 1, "bounds": [0, 0, 1440, 900], "scale": 2}])"));
        for (const Json& app : scenario.value("apps", Json::array())) {
            desktop->instantiate(app, std::nullopt);
        }
        if (scenario.contains("frontmost")) {
            const Json& front = scenario["frontmost"];
            if (front.is_null()) {
                desktop->frontmost_.reset();
            } else {
                desktop->activateLocked(front.get<Pid>());
            }
        }
        desktop->folders_ = {"/Applications", "/System/Applications", "/System/Applications/Utilities"};
        for (const Json& folder : scenario.value("folders", Json::array())) {
            desktop->folders_.insert(folder.get<std::string>());
        }
        for (const Json& spec : scenario.value("installed", Json::array())) {
            Bundle bundle;
            bundle.path = spec.at("path").get<std::string>();
            if (spec.contains("bundleId") && !spec["bundleId"].is_null()) bundle.bundleId = spec["bundleId"].get<std::string>();
            bundle.appTemplate = spec.value("app", Json::object());
            if (spec.contains("launchError")) bundle.launchError = spec["launchError"].get<std::string>();
            bundle.launchDelayMs = spec.value("launchDelayMs", 0);
            desktop->bundles_.push_back(std::move(bundle));
        }
        desktop->extraFiles_ = scenario.value("files", std::vector<std::string>{});
        if (scenario.contains("pasteboard")) desktop->pasteboard_ = scenario["pasteboard"].get<std::string>();
        const Json capture = scenario.value("capture", Json::object());
        if (capture.contains("contentError")) desktop->capture_.contentError = capture["contentError"].get<std::string>();
        if (capture.contains("imageError")) desktop->capture_.imageError = capture["imageError"].get<std::string>();
        desktop->capture_.noContent = capture.value("noContent", false);
        desktop->capture_.delayMs = capture.value("delayMs", 0);
        desktop->hangScale_ = scenario.value("hangScale", 1.0);
        desktop->latencyMs_ = scenario.value("latencyMs", std::map<std::string, int>{});
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("scenario: ") + error.what());
    }
    return desktop;
}

std::shared_ptr<Desktop> Desktop::fromFile(const std::string& scenarioPath, const std::string& journalPath) {
    std::ifstream in(scenarioPath);
    if (!in) throw std::runtime_error("cannot read scenario " + scenarioPath);
    std::stringstream text;
    text << in.rdbuf();
    Json scenario;
    try {
        scenario = Json::parse(text.str());
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error("scenario " + scenarioPath + ": " + error.what());
    }
    return fromScenario(scenario, journalPath);
}

}  // namespace sim
