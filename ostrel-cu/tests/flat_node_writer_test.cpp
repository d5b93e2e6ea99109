// Observation nodes written straight to text: the same bytes the JSON writer gives for the node as
// a dictionary, whichever members it has, and the same refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flat_node_writer.h"
#include "json_writer.h"
#include "values.h"

namespace {

using ostrel::FlatNode;
using ostrel::Json;
using ostrel::NodeState;

// The node as a dictionary, member by member.
Json dictionaryOf(const FlatNode& node) {
    // Indexed by NodeState's numeric value, so the order must follow the enum and there must be a
    // name for every state below kNodeStateCount.
    static const char* const names[] = {"enabled", "disabled", "focused", "selected", "checked",
                                        "expanded", "focusable", "editable", "readonly"};
    // Unset optionals are left out, while a set but empty string, such as full's value and
    // placeholder, is still written; states, actions and attrs are left out when empty.
    Json json = Json::object();
    json["id"] = node.id;
    json["role"] = node.role;
    json["depth"] = node.depth;
    if (node.name) json["name"] = *node.name;
    if (node.value) json["value"] = *node.value;
    if (node.description) json["description"] = *node.description;
    Json states = Json::array();
    for (int i = 0; i < ostrel::kNodeStateCount; ++i) {
        if (node.states.has(static_cast<NodeState>(i))) states.push_back(names[i]);
    }
    if (!states.empty()) json["states"] = states;
    if (!node.actions.empty()) json["actions"] = node.actions;
    json["bounds"] = ostrel::boundsJSON(node.bounds);
    // url, placeholder and help sit under attrs, which appears only if at least one of them is
    // set.
    Json attrs = Json::object();
    if (node.url) attrs["url"] = *node.url;
    if (node.placeholder) attrs["placeholder"] = *node.placeholder;
    if (node.help) attrs["help"] = *node.help;
    if (!attrs.empty()) json["attrs"] = attrs;
    return json;
}

// bare keeps only id, role and defaults; full sets every member with quotes, backslashes, a tab, a
// control byte, non-ASCII text, empty strings, negative zero and extreme bounds; some drops
// several optionals and keeps other states.
std::vector<FlatNode> sampleNodes() {
    FlatNode bare;
    bare.id = "1f-text";
    bare.role = "text";
    FlatNode full;
    full.id = "a0-button";
    full.role = "button";
    full.depth = 12;
    full.name = "Say \"hi\" / \\ \t\x01 \u00e9\U0001F600";
    full.value = "";
    full.description = "</b>";
    full.states.add(NodeState::disabled);
    full.states.add(NodeState::checked);
    full.states.add(NodeState::readonly);
    full.actions = {"AXPress", "Show \"more\""};
    full.bounds = {{-0.0, 1e-7}, {-12.5, 1e20}};
    full.url = "https://e.x/a";
    full.placeholder = "";
    full.help = "?";
    FlatNode some = full;
    some.name.reset();
    some.description.reset();
    some.url.reset();
    some.help.reset();
    some.actions = {"AXRaise"};
    some.states = {};
    // Adds every state with an even index: 0, 2, 4 and so on up to kNodeStateCount.
    for (int i = 0; i < ostrel::kNodeStateCount; i += 2) some.states.add(static_cast<NodeState>(i));
    some.bounds = {{123456789012.75, 0.1}, {3, 4}};
    return {bare, full, some};
}

TEST(FlatNodeWriter, WritesWhatTheWriterGivesForTheDictionary) {
    const std::vector<FlatNode> nodes = sampleNodes();
    Json list = Json::array();
    for (const FlatNode& node : nodes) {
        std::string text;
        ASSERT_TRUE(ostrel::appendFlatNode(text, node)) << node.id;
        // Byte-for-byte equality with the JSON writer's text for the same node as a dictionary.
        EXPECT_EQ(text, ostrel::serializeJSON(dictionaryOf(node))) << node.id;
        list.push_back(dictionaryOf(node));
    }
    EXPECT_EQ(ostrel::flatNodeListText(nodes), ostrel::serializeJSON(list));
    // The mask is positional: only nodes[1] is kept, giving a one-element array of full's
    // dictionary; an all-false mask or an empty list gives the text [].
    const std::vector<bool> keep = {false, true, false};
    EXPECT_EQ(ostrel::flatNodeListText(nodes, &keep), ostrel::serializeJSON(Json::array({list[1]})));
    const std::vector<bool> none(nodes.size(), false);
    EXPECT_EQ(ostrel::flatNodeListText(nodes, &none), "[]");
    EXPECT_EQ(ostrel::flatNodeListText({}), "[]");
}

// Each bad node must be refused three ways: appendFlatNode returns false, the JSON writer gives
// nullopt, and a list with it after a good node gives nullopt as a whole rather than a partial
// array.
TEST(FlatNodeWriter, RefusesWhatJSONCannotCarry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FlatNode badText = sampleNodes()[1];
    // The action is cut inside a multi-byte sequence so its bytes are not valid UTF-8; a NaN
    // height and a lone 0xff help byte are the other two cases.
    badText.actions.back() = "cut \xe2\x82";
    FlatNode badBound = sampleNodes()[0];
    badBound.bounds.size.height = nan;
    FlatNode badAttr = sampleNodes()[1];
    badAttr.help = "\xff";
    for (const FlatNode& node : {badText, badBound, badAttr}) {
        std::string text;
        EXPECT_FALSE(ostrel::appendFlatNode(text, node));
        EXPECT_EQ(ostrel::serializeJSON(dictionaryOf(node)), std::nullopt);
        EXPECT_EQ(ostrel::flatNodeListText({sampleNodes()[0], node}), std::nullopt);
    }
}

}  // namespace
