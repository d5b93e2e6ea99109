#include "observe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "ax_readers.h"
#include "globals.h"
#include "resolve_target.h"
#include "target.h"
#include "text.h"
#include "values.h"
#include "platform/accessibility.h"

namespace ostrel {

using platform::AXUIElement;

namespace {

std::string hex(std::uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
    return buffer;
}

bool isSkippedRole(const std::string& rawRole) {
    return rawRole == "AXGroup" || rawRole == "AXSplitGroup" || rawRole == "AXScrollArea";
}

bool isEditableRole(const std::string& role) { return role == "textbox" || role == "textarea" || role == "combobox"; }

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

std::optional<platform::Rect> frameOf(const AXUIElement& element) {
    const auto position = axTypedValue(element, "AXPosition");
    const auto size = axTypedValue(element, "AXSize");
    platform::Point origin;
    platform::Size extent;
    if (!position || !size || !platform::AXValueGetPoint(*position, origin) || !platform::AXValueGetSize(*size, extent)) {
        return std::nullopt;
    }
    return platform::Rect{origin, extent};
}

bool isVisible(const std::optional<platform::Rect>& frame, std::optional<bool> hidden) {
    if (!frame || hidden.value_or(false)) return false;
    // The platform's tests: not empty, and both (standardised) sides above 0; NaN fails both.
    return std::fabs(frame->size.width) > 0 && std::fabs(frame->size.height) > 0;
}

// Secure fields never give their value, whatever the application reports.
std::optional<std::string> valueOf(const AXUIElement& element, const std::string& rawRole) {
    if (rawRole == "AXSecureTextField") return std::nullopt;
    if (const auto subrole = axString(element, "AXSubrole"); subrole && lowercased(*subrole).find("secure") != std::string::npos) {
        return std::nullopt;
    }
    return axString(element, "AXValue");
}

// The title; only an unreadable one falls back to the description. Then the title element's value,
// then the role description.
std::optional<std::string> nameOf(const AXUIElement& element, const std::optional<std::string>& description) {
    std::optional<std::string> name = axString(element, "AXTitle");
    if (!name) name = description;
    if (!nonEmpty(name)) {
        if (const auto titleElement = axElement(element, "AXTitleUIElement")) name = axString(*titleElement, "AXValue");
    }
    if (!nonEmpty(name)) name = axString(element, "AXRoleDescription");
    return name;
}

bool isSettable(const AXUIElement& element, const std::string& attribute) {
    bool settable = false;
    return platform::AXUIElementIsAttributeSettable(element, attribute, settable) == platform::kAXErrorSuccess && settable;
}

bool isChecked(const AXUIElement& element, const std::string& role) {
    if (role != "checkbox" && role != "radio") return false;
    std::optional<platform::AXAnyValue> raw;
    if (platform::AXUIElementCopyAttributeValue(element, "AXValue", raw) != platform::kAXErrorSuccess || !raw) return false;
    return number(&*raw) == 1.0;
}

Json statesOf(const AXUIElement& element, const std::string& role) {
    Json states = Json::array();
    if (const auto enabled = axBool(element, "AXEnabled")) states.push_back(*enabled ? "enabled" : "disabled");
    if (axBool(element, "AXFocused") == true) states.push_back("focused");
    if (axBool(element, "AXSelected") == true) states.push_back("selected");
    if (isChecked(element, role)) states.push_back("checked");
    if (axBool(element, "AXExpanded") == true) states.push_back("expanded");
    if (isSettable(element, "AXFocused")) states.push_back("focusable");
    if (isEditableRole(role)) states.push_back(isSettable(element, "AXValue") ? "editable" : "readonly");
    return states;
}

Json attrsOf(const AXUIElement& element) {
    Json attrs = Json::object();
    if (auto url = axString(element, "AXURL")) attrs["url"] = std::move(*url);
    if (auto placeholder = axString(element, "AXPlaceholderValue")) attrs["placeholder"] = std::move(*placeholder);
    if (auto help = axString(element, "AXHelp")) attrs["help"] = std::move(*help);
    return attrs;
}

// One observation's walk: pre-order, depth-first, bounded by the visit budget. Iterative, so a
// deep tree cannot exhaust the request queue's stack.
class Walk {
public:
    explicit Walk(int budget) : budget_(budget) {}

    void run(const AXUIElement& root) {
        struct Pending {
            AXUIElement element;
            int depth;
            std::optional<std::size_t> parent;
        };
        std::vector<Pending> stack;
        stack.push_back({root, 0, std::nullopt});
        while (!stack.empty() && !truncated_) {
            Pending current = std::move(stack.back());
            stack.pop_back();
            if (++visits_ > budget_) {
                truncated_ = true;
                break;
            }
            int childDepth = current.depth;
            std::optional<std::size_t> childParent = current.parent;
            if (auto index = visit(current.element, current.depth, current.parent)) {
                childDepth = current.depth + 1;
                childParent = index;
            }
            const std::vector<AXUIElement> children = axElements(current.element, "AXChildren");
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, childDepth, childParent});
        }
    }

    std::vector<FlatNode>& nodes() { return nodes_; }
    ElementMap& map() { return map_; }
    bool truncated() const { return truncated_; }

private:
    // Emits the element when it is meaningful; gives its index in the node list.
    std::optional<std::size_t> visit(const AXUIElement& element, int depth, std::optional<std::size_t> parent) {
        const std::string rawRole = axString(element, "AXRole").value_or("AXUnknown");
        const std::optional<bool> hidden = axBool(element, "AXHidden");
        const std::optional<platform::Rect> frame = frameOf(element);
        std::vector<std::string> actions = axActions(element);
        std::optional<std::string> value = valueOf(element, rawRole);
        std::optional<std::string> description = axString(element, "AXDescription");
        std::optional<std::string> name = nameOf(element, description);

        const bool meaningful = !actions.empty() || nonEmpty(name) || nonEmpty(value);
        if (!isVisible(frame, hidden) || !meaningful || isSkippedRole(rawRole)) return std::nullopt;

        const std::string role = roleName(rawRole);
        FlatNode node{Json::object(), parent, {}};
        Json& json = node.json;
        const std::string id = hex(platform::CFHash(element)) + "-" + role;
        json["id"] = id;
        json["role"] = role;
        json["depth"] = depth;
        node.searchable = role;
        node.searchable += ' ';
        if (nonEmpty(name)) {
            node.searchable += *name;
            json["name"] = std::move(*name);
        }
        node.searchable += ' ';
        if (value) {
            node.searchable += *value;
            json["value"] = std::move(*value);
        }
        node.searchable += ' ';
        if (nonEmpty(description)) {
            node.searchable += *description;
            json["description"] = std::move(*description);
        }
        node.searchable = lowercased(node.searchable);
        if (Json states = statesOf(element, role); !states.empty()) json["states"] = std::move(states);
        if (!actions.empty()) json["actions"] = std::move(actions);
        json["bounds"] = boundsJSON(*frame);
        if (Json attrs = attrsOf(element); !attrs.empty()) json["attrs"] = std::move(attrs);

        const std::size_t index = nodes_.size();
        nodes_.push_back(std::move(node));
        map_.insert_or_assign(id, element);  // a later element with the same id takes the entry
        return index;
    }

    int budget_;
    int visits_ = 0;
    bool truncated_ = false;
    std::vector<FlatNode> nodes_;
    ElementMap map_;
};

// The matching nodes and every emitted ancestor of each, in list order.
Json filtered(std::vector<FlatNode>& nodes, const std::string& query) {
    std::vector<bool> keep(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].searchable.find(query) == std::string::npos) continue;
        for (std::optional<std::size_t> at = i; at && !keep[*at]; at = nodes[*at].parent) keep[*at] = true;
    }
    Json out = Json::array();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (keep[i]) out.push_back(std::move(nodes[i].json));
    }
    return out;
}

}  // namespace

int visitBudget(const Json* maxNodes) {
    if (maxNodes == nullptr || !maxNodes->is_number()) return kMaxVisits;
    if (maxNodes->is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(maxNodes->get<std::uint64_t>(), kMaxVisits));
    if (maxNodes->is_number_integer()) return static_cast<int>(std::clamp<std::int64_t>(maxNodes->get<std::int64_t>(), 1, kMaxVisits));
    const double value = maxNodes->get<double>();
    if (!std::isfinite(value) || value != std::floor(value)) return kMaxVisits;
    return static_cast<int>(std::clamp(value, 1.0, static_cast<double>(kMaxVisits)));
}

std::uint64_t titleHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : text) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

Json observe(const Json& request) {
    const Json& target = dict(member(request, "target"));
    const ResolvedTarget resolved = resolveAXTarget(target);
    const std::size_t nul = resolved.label.find('\0');
    const std::string appName = resolved.label.substr(0, nul);
    std::string title;
    if (nul != std::string::npos) {
        const std::size_t end = resolved.label.find('\0', nul + 1);
        title = resolved.label.substr(nul + 1, end == std::string::npos ? std::string::npos : end - nul - 1);
    }

    Walk walk(visitBudget(member(request, "maxNodes")));
    walk.run(resolved.rootElement);

    Json nodes;
    const Json* query = member(request, "query");
    if (query != nullptr && query->is_string() && !query->get_ref<const std::string&>().empty()) {
        nodes = filtered(walk.nodes(), lowercased(query->get_ref<const std::string&>()));
    } else {
        nodes = Json::array();
        for (FlatNode& node : walk.nodes()) nodes.push_back(std::move(node.json));
    }
    elementMaps.insert_or_assign(targetKey(target), std::move(walk.map()));

    Json header = Json::object();
    header["name"] = appName;
    header["id"] = resolved.appId;
    header["title"] = title;
    Json result = Json::object();
    result["incarnation"] = std::to_string(resolved.pid) + ":" + std::to_string(resolved.windowNumber) + ":" + hex(titleHash(title));
    result["header"] = std::move(header);
    result["nodes"] = std::move(nodes);
    result["source"] = "ax";
    result["truncated"] = walk.truncated();
    return result;
}

}  // namespace ostrel
