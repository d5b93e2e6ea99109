#include "observe.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <utility>
#include <vector>

#include "ax_readers.h"
#include "flat_node.h"
#include "flat_node_writer.h"
#include "globals.h"
#include "json_writer.h"
#include "resolve_target.h"
#include "target.h"
#include "text.h"
#include "values.h"
#include "platform/accessibility.h"

namespace ostrel {

using platform::AXUIElement;

namespace {

// Attribute names made once: every platform call takes its name as a string.
namespace attr {
const std::string children = "AXChildren";
const std::string description = "AXDescription";
const std::string enabled = "AXEnabled";
const std::string expanded = "AXExpanded";
const std::string focused = "AXFocused";
const std::string help = "AXHelp";
const std::string hidden = "AXHidden";
const std::string placeholderValue = "AXPlaceholderValue";
const std::string position = "AXPosition";
const std::string role = "AXRole";
const std::string roleDescription = "AXRoleDescription";
const std::string selected = "AXSelected";
const std::string size = "AXSize";
const std::string subrole = "AXSubrole";
const std::string title = "AXTitle";
const std::string titleUIElement = "AXTitleUIElement";
const std::string url = "AXURL";
const std::string value = "AXValue";
}  // namespace attr

std::string hex(std::uint64_t value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    return std::string(buffer, end);
}

bool isSkippedRole(const std::string& rawRole) {
    return rawRole == "AXGroup" || rawRole == "AXSplitGroup" || rawRole == "AXScrollArea";
}

bool isEditableRole(const std::string& role) { return role == "textbox" || role == "textarea" || role == "combobox"; }

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

std::optional<platform::Rect> frameOf(const AXUIElement& element) {
    const auto position = axTypedValue(element, attr::position);
    const auto size = axTypedValue(element, attr::size);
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
    if (const auto subrole = axString(element, attr::subrole); subrole && lowercased(*subrole).find("secure") != std::string::npos) {
        return std::nullopt;
    }
    return axString(element, attr::value);
}

// The title; only an unreadable one falls back to the description. Then the title element's value,
// then the role description.
std::optional<std::string> nameOf(const AXUIElement& element, const std::optional<std::string>& description) {
    std::optional<std::string> name = axString(element, attr::title);
    if (!name) name = description;
    if (!nonEmpty(name)) {
        if (const auto titleElement = axElement(element, attr::titleUIElement)) name = axString(*titleElement, attr::value);
    }
    if (!nonEmpty(name)) name = axString(element, attr::roleDescription);
    return name;
}

bool isSettable(const AXUIElement& element, const std::string& attribute) {
    bool settable = false;
    return platform::AXUIElementIsAttributeSettable(element, attribute, settable) == platform::kAXErrorSuccess && settable;
}

bool isChecked(const AXUIElement& element, const std::string& role) {
    if (role != "checkbox" && role != "radio") return false;
    std::optional<platform::AXAnyValue> raw;
    if (platform::AXUIElementCopyAttributeValue(element, attr::value, raw) != platform::kAXErrorSuccess || !raw) return false;
    return number(&*raw) == 1.0;
}

NodeStates statesOf(const AXUIElement& element, const std::string& role) {
    NodeStates states;
    if (const auto enabled = axBool(element, attr::enabled)) states.add(*enabled ? NodeState::enabled : NodeState::disabled);
    if (axBool(element, attr::focused) == true) states.add(NodeState::focused);
    if (axBool(element, attr::selected) == true) states.add(NodeState::selected);
    if (isChecked(element, role)) states.add(NodeState::checked);
    if (axBool(element, attr::expanded) == true) states.add(NodeState::expanded);
    if (isSettable(element, attr::focused)) states.add(NodeState::focusable);
    if (isEditableRole(role)) states.add(isSettable(element, attr::value) ? NodeState::editable : NodeState::readonly);
    return states;
}

// One observation's walk: pre-order, depth-first, bounded by the visit budget. Iterative, so a
// deep tree cannot exhaust the request queue's stack.
class Walk {
public:
    explicit Walk(int budget) : budget_(budget) { nodes_.reserve(static_cast<std::size_t>(budget)); }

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
            std::vector<AXUIElement> children = axElements(current.element, attr::children);
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({std::move(*it), childDepth, childParent});
        }
    }

    const std::vector<FlatNode>& nodes() const { return nodes_; }
    ElementMap& map() { return map_; }
    bool truncated() const { return truncated_; }

private:
    // Emits the element when it is meaningful; gives its index in the node list.
    std::optional<std::size_t> visit(const AXUIElement& element, int depth, std::optional<std::size_t> parent) {
        const std::string rawRole = axString(element, attr::role).value_or("AXUnknown");
        const std::optional<bool> hidden = axBool(element, attr::hidden);
        const std::optional<platform::Rect> frame = frameOf(element);
        std::vector<std::string> actions = axActions(element);
        std::optional<std::string> value = valueOf(element, rawRole);
        std::optional<std::string> description = axString(element, attr::description);
        std::optional<std::string> name = nameOf(element, description);

        const bool meaningful = !actions.empty() || nonEmpty(name) || nonEmpty(value);
        if (!isVisible(frame, hidden) || !meaningful || isSkippedRole(rawRole)) return std::nullopt;

        FlatNode node;
        node.role = roleName(rawRole);
        node.id = hex(platform::CFHash(element));
        node.id += '-';
        node.id += node.role;
        node.depth = depth;
        if (nonEmpty(name)) node.name = std::move(name);
        node.value = std::move(value);
        if (nonEmpty(description)) node.description = std::move(description);
        node.states = statesOf(element, node.role);
        node.actions = std::move(actions);
        node.bounds = *frame;
        node.url = axString(element, attr::url);
        node.placeholder = axString(element, attr::placeholderValue);
        node.help = axString(element, attr::help);
        node.parent = parent;

        const std::size_t index = nodes_.size();
        nodes_.push_back(std::move(node));
        map_.insert_or_assign(nodes_.back().id, element);  // a later element with the same id takes the entry
        return index;
    }

    int budget_;
    int visits_ = 0;
    bool truncated_ = false;
    std::vector<FlatNode> nodes_;
    ElementMap map_;
};

// The text a query is matched against, lower-cased.
std::string searchable(const FlatNode& node) {
    std::string text = node.role;
    text += ' ';
    if (node.name) text += *node.name;
    text += ' ';
    if (node.value) text += *node.value;
    text += ' ';
    if (node.description) text += *node.description;
    return lowercased(text);
}

// Marks the matching nodes and every emitted ancestor of each.
std::vector<bool> matching(const std::vector<FlatNode>& nodes, const std::string& query) {
    std::vector<bool> keep(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (searchable(nodes[i]).find(query) == std::string::npos) continue;
        for (std::optional<std::size_t> at = i; at && !keep[*at]; at = nodes[*at].parent) keep[*at] = true;
    }
    return keep;
}

// The node list as reply text. Text that is not UTF-8 gives a value the writer refuses, so the
// reply is not written, as for any other reply value JSON cannot carry.
Json nodeList(const std::vector<FlatNode>& nodes, const Json* query) {
    std::optional<std::string> text;
    if (query != nullptr && query->is_string() && !query->get_ref<const std::string&>().empty()) {
        const std::vector<bool> keep = matching(nodes, lowercased(query->get_ref<const std::string&>()));
        text = flatNodeListText(nodes, &keep);
    } else {
        text = flatNodeListText(nodes);
    }
    return text ? rawJSON(*text) : Json(Json::value_t::discarded);
}

}  // namespace

int visitBudget(const Json* maxNodes) {
    if (maxNodes == nullptr || !maxNodes->is_number()) return kMaxVisits;
    if (maxNodes->is_number_unsigned()) return static_cast<int>(std::clamp<std::uint64_t>(maxNodes->get<std::uint64_t>(), 1, kMaxVisits));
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

    Json nodes = nodeList(walk.nodes(), member(request, "query"));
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
