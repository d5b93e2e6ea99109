#include "flat_node_writer.h"

#include <array>
#include <cmath>
#include <string_view>

#include "json_writer.h"

namespace ostrel {
namespace {

constexpr std::array<std::string_view, kNodeStateCount> kStateNames = {
    "enabled", "disabled", "focused", "selected", "checked", "expanded", "focusable", "editable", "readonly"};

bool appendNumber(std::string& out, double value) {
    const std::optional<std::string> text = numberText(value);
    if (!text) return false;
    out += *text;
    return true;
}

// `"key":"text"` after a comma.
bool appendMember(std::string& out, std::string_view key, std::string_view text) {
    out += ",\"";
    out += key;
    out += "\":";
    return appendJSONString(out, text);
}

// The same object as boundsJSON gives, keys in order.
bool appendBounds(std::string& out, const platform::Rect& rect) {
    out += "\"bounds\":{\"h\":";
    if (!appendNumber(out, std::fabs(rect.size.height))) return false;
    out += ",\"w\":";
    if (!appendNumber(out, std::fabs(rect.size.width))) return false;
    out += ",\"x\":";
    if (!appendNumber(out, rect.origin.x)) return false;
    out += ",\"y\":";
    if (!appendNumber(out, rect.origin.y)) return false;
    out += '}';
    return true;
}

bool appendActions(std::string& out, const std::vector<std::string>& actions) {
    out += "\"actions\":[";
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i > 0) out += ',';
        if (!appendJSONString(out, actions[i])) return false;
    }
    out += "],";
    return true;
}

bool appendAttrs(std::string& out, const FlatNode& node) {
    if (!node.help && !node.placeholder && !node.url) return true;
    out += "\"attrs\":{";
    const char* separator = "";
    for (const auto& [key, text] : {std::pair{"help", &node.help}, {"placeholder", &node.placeholder}, {"url", &node.url}}) {
        if (!*text) continue;
        out += separator;
        out += '"';
        out += key;
        out += "\":";
        if (!appendJSONString(out, **text)) return false;
        separator = ",";
    }
    out += "},";
    return true;
}

void appendStates(std::string& out, NodeStates states) {
    out += ",\"states\":[";
    const char* separator = "";
    for (int i = 0; i < kNodeStateCount; ++i) {
        if (!states.has(static_cast<NodeState>(i))) continue;
        out += separator;
        out += '"';
        out += kStateNames[static_cast<std::size_t>(i)];
        out += '"';
        separator = ",";
    }
    out += ']';
}

}  // namespace

bool appendFlatNode(std::string& out, const FlatNode& node) {
    out += '{';
    if (!node.actions.empty() && !appendActions(out, node.actions)) return false;
    if (!appendAttrs(out, node)) return false;
    if (!appendBounds(out, node.bounds)) return false;
    out += ",\"depth\":";
    out += std::to_string(node.depth);
    if (node.description && !appendMember(out, "description", *node.description)) return false;
    if (!appendMember(out, "id", node.id)) return false;
    if (node.name && !appendMember(out, "name", *node.name)) return false;
    if (!appendMember(out, "role", node.role)) return false;
    if (!node.states.empty()) appendStates(out, node.states);
    if (node.value && !appendMember(out, "value", *node.value)) return false;
    out += '}';
    return true;
}

std::optional<std::string> flatNodeListText(const std::vector<FlatNode>& nodes, const std::vector<bool>* keep) {
    std::string out = "[";
    // About what a row of a large list takes, so that the text grows a few times at most.
    out.reserve(nodes.size() * 192 + 2);
    bool first = true;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (keep != nullptr && !(*keep)[i]) continue;
        if (!first) out += ',';
        first = false;
        if (!appendFlatNode(out, nodes[i])) return std::nullopt;
    }
    out += ']';
    return out;
}

}  // namespace ostrel
