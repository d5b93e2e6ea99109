// The simulated desktop's model: look-ups, descriptions for the journal, activation and window
// order, and the inspection and world changes that tests and the control channel use.
#include <algorithm>
#include <cstdio>

#include "desktop.h"

namespace sim {

using platform::AXNumber;

// Holds the simulated desktop's model (apps, nodes, windows and the window order) and the helpers
// the other parts use to resolve pids and element ids, decide whether a lazy node is exposed,
// order windows and describe values for the journal. Helpers that take no lock themselves, such as
// liveApp, node, activateLocked and raiseWindow, are called from methods that already hold mutex_.
// The public inspection and scenario methods take the lock themselves. zOrder_ lists window
// numbers front first: activation and raising rearrange it, and focusedWindowOf reads it when no
// focused window has been chosen.
Desktop::Desktop(const std::string& journalPath) : journal_(journalPath) {}

App* Desktop::liveApp(Pid pid) {
    const auto it = apps_.find(pid);
    // Terminated apps stay in apps_ but count as absent here, so every accessibility call on them
    // sees an invalid element.
    return it == apps_.end() || it->second.terminated ? nullptr : &it->second;
}

Node* Desktop::node(std::uint64_t id) {
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

// Lazy nodes stay out of the tree until the application has filled its full tree.
bool Desktop::isExposed(const Node& start) {
    App* app = liveApp(start.pid);
    if (app == nullptr) return false;
    // The walk goes up to the root, and the first lazy node found decides. For example, with
    // treeFilledAt set to now plus 300 ms, a lazy ancestor hides the node for 300 ms; with no fill
    // scheduled it stays hidden. A parent id missing from nodes_ ends the walk as if at the root.
    for (const Node* current = &start; current != nullptr;
         current = current->parent ? node(*current->parent) : nullptr) {
        if (current->lazy) return app->treeFilledAt && std::chrono::steady_clock::now() >= *app->treeFilledAt;
    }
    return true;
}

Node* Desktop::exposedNode(const AXUIElement& element) {
    if (element.kind() != AXUIElement::Kind::uiElement) return nullptr;
    Node* found = node(element.node());
    // A removed node, a node whose pid differs from the element's, and an unexposed node all
    // resolve to null.
    if (found == nullptr || found->pid != element.pid() || !isExposed(*found)) return nullptr;
    return found;
}

// The node itself or its nearest ancestor carrying a windowNumber decides. A number missing from
// windows_ gives null rather than searching further up.
Window* Desktop::windowOfNode(const Node& start) {
    for (const Node* current = &start; current != nullptr;
         current = current->parent ? node(*current->parent) : nullptr) {
        if (current->windowNumber) {
            const auto it = windows_.find(*current->windowNumber);
            return it == windows_.end() ? nullptr : &it->second;
        }
    }
    return nullptr;
}

bool Desktop::isOnScreen(const Window& window) {
    const App* app = liveApp(window.pid);
    return app != nullptr && !app->hidden && !window.minimized;
}

std::vector<std::uint32_t> Desktop::orderedWindows() {
    std::vector<std::uint32_t> order = zOrder_;
    // stable_sort keeps the zOrder_ order among equal keys: higher layer first, then floating
    // before non-floating. For example, [a, b, c] with c on a higher layer gives [c, a, b].
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Window& first = windows_.at(a);
        const Window& second = windows_.at(b);
        if (first.layer != second.layer) return first.layer > second.layer;
        return first.floating && !second.floating;
    });
    return order;
}

std::vector<std::uint32_t> Desktop::axWindowsOf(const App& app) {
    std::vector<std::uint32_t> out;
    // This follows zOrder_, not orderedWindows, so layers and floating do not affect an app's
    // window list.
    for (std::uint32_t number : zOrder_) {
        const Window& window = windows_.at(number);
        if (window.pid == app.pid && window.inAX) out.push_back(number);
    }
    return out;
}

std::optional<std::uint32_t> Desktop::focusedWindowOf(const App& app) {
    // focusedWindow may be empty while focusedWindowSet is true, which reports no focused window
    // at all.
    if (app.focusedWindowSet) return app.focusedWindow;
    for (std::uint32_t number : axWindowsOf(app)) {
        if (!windows_.at(number).minimized) return number;
    }
    return std::nullopt;
}

std::uint64_t Desktop::addNode(Node added) {
    const std::uint64_t id = added.id;
    // An existing id is overwritten, and no parent's children list is touched.
    nodes_[id] = std::move(added);
    return id;
}

void Desktop::removeNodeTree(std::uint64_t id) {
    const auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    // The children are copied before the erase because erasing destroys the node; each subtree is
    // then erased depth-first, and ids already gone are ignored.
    const std::vector<std::uint64_t> children = it->second.children;
    nodes_.erase(it);
    for (std::uint64_t child : children) removeNodeTree(child);
}

Json Desktop::toJSON(const AXAnyValue& value) {
    struct Visitor {
        Desktop& desktop;
        Json operator()(const std::string& text) const { return text; }
        Json operator()(const platform::AXNumber& number) const {
            // Numbers flagged as boolean become JSON true or false; all other numbers stay
            // numeric.
            if (number.isBoolean) return number.value != 0;
            return number.value;
        }
        Json operator()(const platform::AXURL& url) const { return Json{{"url", url.absoluteString}}; }
        Json operator()(const AXUIElement& element) const { return desktop.describe(element); }
        Json operator()(const std::vector<AXUIElement>& elements) const {
            Json out = Json::array();
            for (const auto& element : elements) out.push_back(desktop.describe(element));
            return out;
        }
        Json operator()(const platform::AXValue& value) const {
            // Any AXValue type other than point or size is labelled as a range.
            const char* kind = value.type == platform::kAXValueCGPointType  ? "point"
                               : value.type == platform::kAXValueCGSizeType ? "size"
                                                                            : "range";
            return Json{{kind, {value.first, value.second}}};
        }
        Json operator()(const platform::AXOpaque& opaque) const { return Json{{"opaque", opaque.description}}; }
    };
    return std::visit(Visitor{*this}, value);
}

Json Desktop::describeNode(const Node& described) {
    Json out = {{"pid", described.pid}};
    // The scenario key is used when there is one, otherwise the id in hex; for example, id 255
    // gives "#ff".
    if (!described.key.empty()) {
        out["element"] = described.key;
    } else {
        char hex[32];
        std::snprintf(hex, sizeof hex, "#%llx", static_cast<unsigned long long>(described.id));
        out["element"] = hex;
    }
    const auto role = described.attributes.find("AXRole");
    if (role != described.attributes.end() && std::holds_alternative<std::string>(role->second)) {
        out["role"] = std::get<std::string>(role->second);
    }
    return out;
}

Json Desktop::describe(const AXUIElement& element) {
    switch (element.kind()) {
    case AXUIElement::Kind::systemWide:
        return Json{{"element", "systemWide"}};
    case AXUIElement::Kind::application:
        return Json{{"pid", element.pid()}, {"element", "app"}};
    case AXUIElement::Kind::uiElement:
        if (Node* found = node(element.node())) return describeNode(*found);
        // A node removed since the element was made is journaled as gone instead of failing.
        return Json{{"pid", element.pid()}, {"element", "gone"}};
    }
    return Json();
}

platform::RunningApplication Desktop::snapshot(const App& app) {
    platform::RunningApplication out;
    out.processIdentifier = app.pid;
    out.bundleIdentifier = app.bundleId;
    out.localizedName = app.name;
    out.bundleURL = app.bundlePath;
    out.activationPolicy = app.policy;
    out.isActive = frontmost_ == app.pid;
    out.isTerminated = app.terminated;
    return out;
}

// Activation brings all of the application's windows forward, keeping their own order.
void Desktop::activateLocked(Pid pid) {
    App* app = liveApp(pid);
    // An app marked neverFront ignores activation entirely and stays hidden if it was hidden.
    if (app == nullptr || app->neverFront) return;
    app->hidden = false;
    frontmost_ = pid;
    std::vector<std::uint32_t> mine;
    std::vector<std::uint32_t> others;
    // This splits zOrder_ stably: the app's windows keep their relative order and move ahead of
    // all others. For example, [1(A), 2(B), 3(A)] with A activated gives [1, 3, 2].
    for (std::uint32_t number : zOrder_) {
        (windows_.at(number).pid == pid ? mine : others).push_back(number);
    }
    zOrder_ = mine;
    zOrder_.insert(zOrder_.end(), others.begin(), others.end());
}

// Raising puts the window in front of its application's other windows; the application's place
// among the others stays.
void Desktop::raiseWindow(std::uint32_t number) {
    const auto it = windows_.find(number);
    if (it == windows_.end()) return;
    const Pid pid = it->second.pid;
    const auto self = std::find(zOrder_.begin(), zOrder_.end(), number);
    if (self == zOrder_.end()) return;
    zOrder_.erase(self);
    const auto firstOfApp = std::find_if(zOrder_.begin(), zOrder_.end(),
                                         [&](std::uint32_t other) { return windows_.at(other).pid == pid; });
    // A window of the front app goes to the very front. Otherwise it goes just ahead of its app's
    // first remaining window, or to the back when the app has no other window in the order.
    zOrder_.insert(frontmost_ == pid ? zOrder_.begin() : firstOfApp, number);
    if (App* app = liveApp(pid); app != nullptr && app->focusedWindowSet) {
        app->focusedWindowSet = false;  // a raised window takes the focus back from the scenario's choice
    }
}

// The key "app" names the application itself; any other key returns the first node of that pid
// carrying the key.
std::optional<AXUIElement> Desktop::elementForKey(Pid pid, const std::string& key) {
    std::lock_guard lock(mutex_);
    const App* app = liveApp(pid);
    if (app == nullptr) return std::nullopt;
    if (key == "app") return AXUIElement(AXUIElement::Kind::application, pid, 0);
    for (const auto& [id, candidate] : nodes_) {
        if (candidate.pid == pid && candidate.key == key) return AXUIElement(AXUIElement::Kind::uiElement, pid, id);
    }
    return std::nullopt;
}

std::optional<Json> Desktop::attributeJSON(Pid pid, const std::string& key, const std::string& attribute) {
    // elementForKey takes and releases the mutex before this method takes it again, so the model
    // may change between the two steps.
    const std::optional<AXUIElement> element = elementForKey(pid, key);
    if (!element) return std::nullopt;
    std::lock_guard lock(mutex_);
    // An application key reads the app's own node; a UI element's id is looked up afresh and may
    // be gone by now.
    Node* found = element->kind() == AXUIElement::Kind::application ? node(apps_.at(pid).node) : node(element->node());
    if (found == nullptr) return std::nullopt;
    const auto it = found->attributes.find(attribute);
    if (it == found->attributes.end()) return std::nullopt;
    return toJSON(it->second);
}

std::optional<Pid> Desktop::frontmostPid() {
    std::lock_guard lock(mutex_);
    return frontmost_;
}

std::vector<std::uint32_t> Desktop::windowOrder() {
    std::lock_guard lock(mutex_);
    return orderedWindows();
}

void Desktop::setFrontmost(std::optional<Pid> pid) {
    std::lock_guard lock(mutex_);
    if (pid) {
        activateLocked(*pid);
    } else {
        // Clearing the front app leaves the window order and the hidden flags as they are.
        frontmost_.reset();
    }
}

bool Desktop::setResponsive(Pid pid, bool responsive) {
    std::lock_guard lock(mutex_);
    App* app = liveApp(pid);
    if (app == nullptr) return false;
    app->responsive = responsive;
    return true;
}

// Converts JSON into attribute values: null removes the attribute, strings stay strings, booleans
// become boolean AXNumbers and other numbers become plain AXNumbers. Arrays and objects return
// false. Only the first node with the key is changed.
bool Desktop::setNodeAttribute(Pid pid, const std::string& key, const std::string& attribute, const Json& value) {
    std::lock_guard lock(mutex_);
    for (auto& [id, candidate] : nodes_) {
        if (candidate.pid != pid || candidate.key != key) continue;
        if (value.is_null()) {
            candidate.attributes.erase(attribute);
        } else if (value.is_string()) {
            candidate.attributes[attribute] = value.get<std::string>();
        } else if (value.is_boolean()) {
            candidate.attributes[attribute] = AXNumber{value.get<bool>() ? 1.0 : 0.0, true};
        } else if (value.is_number()) {
            candidate.attributes[attribute] = AXNumber{value.get<double>(), false};
        } else {
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace sim
