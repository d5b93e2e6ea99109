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

Rect rectFrom(const Json& entry, const std::string& where) {
    if (entry.is_array() && entry.size() == 4) {
        return platform::makeRect(entry[0].get<double>(), entry[1].get<double>(), entry[2].get<double>(),
                                  entry[3].get<double>());
    }
    if (entry.is_object()) {
        return platform::makeRect(entry.value("x", 0.0), entry.value("y", 0.0), entry.value("w", 0.0),
                                  entry.value("h", 0.0));
    }
    throw std::runtime_error(where + ": a rectangle is [x, y, w, h]");
}

platform::ActivationPolicy policyFrom(const std::string& text) {
    if (text == "regular") return platform::ActivationPolicy::regular;
    if (text == "accessory") return platform::ActivationPolicy::accessory;
    if (text == "prohibited") return platform::ActivationPolicy::prohibited;
    throw std::runtime_error("unknown activation policy: " + text);
}

std::uint32_t colorFrom(const Json& entry, std::uint32_t fallback) {
    if (entry.is_number_unsigned() || entry.is_number_integer()) return entry.get<std::uint32_t>() & 0xFFFFFF;
    if (entry.is_string()) {
        std::string text = entry.get<std::string>();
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
static std::optional<AXAnyValue> axValueFrom(const Json& entry, std::uint64_t node, const std::string& attribute,
                                             std::vector<PendingRef>& refs) {
    if (entry.is_string()) return AXAnyValue{entry.get<std::string>()};
    if (entry.is_boolean()) return AXAnyValue{AXNumber{entry.get<bool>() ? 1.0 : 0.0, true}};
    if (entry.is_number()) return AXAnyValue{AXNumber{entry.get<double>(), false}};
    if (entry.is_object()) {
        if (entry.contains("url")) return AXAnyValue{AXURL{entry["url"].get<std::string>()}};
        if (entry.contains("ref")) {
            refs.push_back(PendingRef{node, attribute, entry["ref"].get<std::string>()});
            return std::nullopt;
        }
        if (entry.contains("point")) {
            return AXAnyValue{AXValue{platform::kAXValueCGPointType, entry["point"][0].get<double>(),
                                      entry["point"][1].get<double>()}};
        }
        if (entry.contains("size")) {
            return AXAnyValue{AXValue{platform::kAXValueCGSizeType, entry["size"][0].get<double>(),
                                      entry["size"][1].get<double>()}};
        }
        if (entry.contains("range")) {
            return AXAnyValue{AXValue{platform::kAXValueCFRangeType, entry["range"][0].get<double>(),
                                      entry["range"][1].get<double>()}};
        }
        if (entry.contains("opaque")) return AXAnyValue{AXOpaque{entry["opaque"].dump()}};
    }
    throw std::runtime_error("attribute " + attribute + ": unsupported value " + entry.dump());
}

struct ScenarioLoader {
    Desktop& desktop;
    Pid pid;
    std::vector<PendingRef> refs;
    std::map<std::string, std::uint64_t> keys;

    void fillNode(Node& node, const Json& entry) {
        for (const auto& [shortName, attribute] : shorthands()) {
            if (entry.contains(shortName) && !entry[shortName].is_null()) {
                if (auto value = axValueFrom(entry[shortName], node.id, attribute, refs)) {
                    node.attributes[attribute] = *value;
                }
            }
        }
        if (entry.contains("url")) node.attributes["AXURL"] = AXURL{entry["url"].get<std::string>()};
        if (entry.contains("attributes")) {
            for (const auto& [attribute, value] : entry["attributes"].items()) {
                if (auto converted = axValueFrom(value, node.id, attribute, refs)) {
                    node.attributes[attribute] = *converted;
                }
            }
        }
        if (entry.contains("frame") && !entry["frame"].is_null()) node.frame = rectFrom(entry["frame"], node.key);
        if (entry.contains("actions")) node.actions = entry["actions"].get<std::vector<std::string>>();
        if (entry.contains("settable")) {
            const auto names = entry["settable"].get<std::vector<std::string>>();
            node.settable = std::set<std::string>(names.begin(), names.end());
        }
        node.lazy = entry.value("lazy", false);
        if (entry.contains("unreadable")) {
            const auto names = entry["unreadable"].get<std::vector<std::string>>();
            node.unreadable = std::set<std::string>(names.begin(), names.end());
        }
    }

    // Text fields take typing, focus and selection unless the scenario says otherwise.
    static void addDefaultSettable(Node& node, const Json& entry) {
        if (entry.contains("settable")) return;
        const auto role = node.attributes.find("AXRole");
        if (role == node.attributes.end() || !std::holds_alternative<std::string>(role->second)) return;
        const std::string& name = std::get<std::string>(role->second);
        if (name == "AXTextField" || name == "AXTextArea" || name == "AXSecureTextField" || name == "AXComboBox") {
            node.settable = {"AXValue", "AXFocused", "AXSelectedTextRange"};
        }
    }

    // A generated child: the template with "{i}" in its texts replaced by the child's index.
    static Json generatedChild(const Json& entry, int index) {
        if (entry.is_string()) {
            std::string text = entry.get<std::string>();
            const std::string mark = "{i}";
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
                text.replace(at, mark.size(), std::to_string(index));
            }
            return text;
        }
        if (entry.is_object()) {
            Json out = Json::object();
            for (const auto& [key, value] : entry.items()) out[key] = generatedChild(value, index);
            return out;
        }
        if (entry.is_array()) {
            Json out = Json::array();
            for (const Json& value : entry) out.push_back(generatedChild(value, index));
            return out;
        }
        return entry;
    }

    std::uint64_t buildNode(const Json& entry, std::optional<std::uint64_t> parent, App& app) {
        Node node;
        node.pid = pid;
        node.id = desktop.nextNode_;
        desktop.nextNode_ += 0x30;
        node.parent = parent;
        node.key = entry.value("id", "");
        fillNode(node, entry);
        addDefaultSettable(node, entry);
        const std::uint64_t id = desktop.addNode(std::move(node));
        if (!desktop.nodes_[id].key.empty()) keys[desktop.nodes_[id].key] = id;
        if (entry.value("focused", false)) app.focusedElement = id;
        if (entry.contains("children")) {
            for (const Json& child : entry["children"]) {
                const std::uint64_t childId = buildNode(child, id, app);
                desktop.nodes_[id].children.push_back(childId);
            }
        }
        if (entry.contains("generate")) {
            const Json& generate = entry["generate"];
            const int count = generate.at("count").get<int>();
            for (int i = 0; i < count; ++i) {
                const std::uint64_t childId = buildNode(generatedChild(generate.at("child"), i), id, app);
                desktop.nodes_[id].children.push_back(childId);
            }
        }
        return id;
    }

    void buildWindow(const Json& entry, App& app) {
        Window window;
        window.number = entry.contains("number") ? entry["number"].get<std::uint32_t>() : desktop.nextWindow_++;
        if (desktop.windows_.count(window.number) != 0) {
            throw std::runtime_error("window number used twice: " + std::to_string(window.number));
        }
        window.pid = pid;
        window.layer = entry.value("layer", 0);
        window.minimized = entry.value("minimized", false);
        window.inAX = entry.value("inAX", true);
        window.numberReadable = entry.value("numberReadable", true);
        window.desktopElement = entry.value("desktop", false);
        window.sharable = entry.value("sharable", true);
        window.floating = entry.value("floating", false);
        window.ignoresMouse = entry.value("ignoresMouse", false);
        window.color = colorFrom(entry.value("color", Json()), 0x4070a0 + (window.number * 0x1f3b) % 0x7f7f7f);
        if (entry.contains("listOverrides")) window.listOverrides = entry["listOverrides"];

        Json nodeEntry = entry;
        if (!nodeEntry.contains("role")) nodeEntry["role"] = "AXWindow";
        if (!nodeEntry.contains("subrole")) nodeEntry["subrole"] = "AXStandardWindow";
        if (!nodeEntry.contains("actions")) nodeEntry["actions"] = {"AXRaise"};
        if (!nodeEntry.contains("settable")) nodeEntry["settable"] = {"AXMinimized", "AXMain", "AXPosition", "AXSize", "AXFocused"};
        if (!nodeEntry.contains("id")) nodeEntry["id"] = "window-" + std::to_string(window.number);
        window.node = buildNode(nodeEntry, std::nullopt, app);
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

Pid Desktop::instantiate(const Json& entry, std::optional<std::string> bundlePath) {
    App app;
    app.pid = entry.contains("pid") ? entry["pid"].get<Pid>() : nextPid_++;
    while (apps_.count(app.pid) != 0 && !entry.contains("pid")) app.pid = nextPid_++;
    if (apps_.count(app.pid) != 0) throw std::runtime_error("pid used twice: " + std::to_string(app.pid));
    nextPid_ = std::max(nextPid_, app.pid + 1);
    if (entry.contains("bundleId") && !entry["bundleId"].is_null()) app.bundleId = entry["bundleId"].get<std::string>();
    if (entry.contains("name") && !entry["name"].is_null()) app.name = entry["name"].get<std::string>();
    app.bundlePath = bundlePath;
    if (entry.contains("bundlePath")) app.bundlePath = entry["bundlePath"].get<std::string>();
    app.policy = policyFrom(entry.value("policy", "regular"));
    app.terminated = entry.value("terminated", false);
    app.hidden = entry.value("hidden", false);
    app.responsive = entry.value("responsive", true);
    app.neverFront = entry.value("neverFront", false);
    app.activationDelayMs = entry.value("activationDelayMs", kActivationDelayMs);
    app.fillDelayMs = entry.value("fillDelayMs", kFillDelayMs);
    if (app.activationDelayMs < 0 || app.fillDelayMs < 0) {
        throw std::runtime_error("application " + std::to_string(app.pid) + ": delays are not negative");
    }

    ScenarioLoader loader{*this, app.pid, {}, {}};
    Json appNode = Json::object();
    appNode["role"] = "AXApplication";
    appNode["id"] = "app";
    if (app.name) appNode["title"] = *app.name;
    if (entry.contains("attributes")) appNode["attributes"] = entry["attributes"];
    appNode["settable"] = entry.value("settable", Json::array());
    app.node = loader.buildNode(appNode, std::nullopt, app);
    for (const Json& window : entry.value("windows", Json::array())) loader.buildWindow(window, app);
    if (entry.contains("focusedWindow")) {
        app.focusedWindowSet = true;
        if (!entry["focusedWindow"].is_null()) app.focusedWindow = entry["focusedWindow"].get<std::uint32_t>();
    }
    loader.resolveRefs();

    const Pid pid = app.pid;
    const bool active = entry.value("active", false);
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
        for (const Json& entry : scenario.value("installed", Json::array())) {
            Bundle bundle;
            bundle.path = entry.at("path").get<std::string>();
            if (entry.contains("bundleId") && !entry["bundleId"].is_null()) bundle.bundleId = entry["bundleId"].get<std::string>();
            bundle.appTemplate = entry.value("app", Json::object());
            if (entry.contains("launchError")) bundle.launchError = entry["launchError"].get<std::string>();
            bundle.launchDelayMs = entry.value("launchDelayMs", 0);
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
        if (scenario.contains("tapTimeoutMs")) {
            desktop->tapTimeout_ = std::chrono::milliseconds(scenario["tapTimeoutMs"].get<int>());
        }
        // The pointer starts in the middle of the main display unless the scenario puts it elsewhere.
        if (scenario.contains("pointer")) {
            desktop->pointer_ = Point{scenario["pointer"].at(0).get<double>(), scenario["pointer"].at(1).get<double>()};
        } else if (const Display* main = desktop->mainDisplay()) {
            desktop->pointer_ = Point{main->bounds.minX() + main->bounds.width() / 2,
                                      main->bounds.minY() + main->bounds.height() / 2};
        }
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
