// "act" end to end on elements of the last "observe": the semantic path where the element takes
// the action, the coordinate path where it does not, where no element is named, and where the id
// went stale with a new observation.
#include <gtest/gtest.h>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

const Json kEditor = {{"kind", "app"}, {"id", "com.example.editor"}};

class ActObserved : public InputE2ETest {
protected:
    // Node ids of the observation, by element name.
    std::map<std::string, std::string> observeEditor() {
        const Json reply = exchange({{"op", "observe"}, {"target", kEditor}}).back();
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        std::map<std::string, std::string> ids;
        for (const Json& node : reply["result"]["nodes"]) {
            if (node.contains("name")) ids[node["name"].get<std::string>()] = node["id"].get<std::string>();
        }
        return ids;
    }

    struct Effect {
        std::vector<Json> ax;  // performAction and setAttribute entries
        std::vector<Posted> posted;
    };

    // Runs the act and gives what it did to the desktop.
    Effect actOn(const Json& action, const std::optional<std::string>& element, Json* reply = nullptr) {
        const std::size_t before = readJournal(journal()).size();
        Json request = {{"op", "act"}, {"target", kEditor}, {"action", action}};
        if (element) request["element"] = *element;
        const Json answer = exchange(request).back();
        if (reply != nullptr) *reply = answer;
        // The act's effects are journalled before its reply is written.
        const auto entries = readJournal(journal());
        const std::vector<Json> mine(entries.begin() + static_cast<long>(before), entries.end());
        Effect effect;
        for (const Json& entry : mine) {
            if (entry["kind"] == "performAction" || entry["kind"] == "setAttribute") effect.ax.push_back(entry);
        }
        effect.posted = postedEvents(mine);
        return effect;
    }
};

TEST_F(ActObserved, EveryTypeOnBothPaths) {
    start();
    auto ids = observeEditor();
    const Json at = {{"x", 50}, {"y", 215}};
    struct Case {
        Json action;
        std::string element;  // by name; "" for none
        bool semantic;        // the accessibility operation succeeded: nothing posted
        std::size_t axTried;  // accessibility operations tried
        std::size_t posts;    // events posted on the coordinate path
    };
    const std::vector<Case> cases = {
        // Semantic successes.
        {{{"type", "click"}, {"at", at}}, "OK", true, 1, 0},
        {{{"type", "set_value"}, {"value", "typed"}}, "Name", true, 1, 0},
        {{{"type", "perform"}, {"action", "AXShowMenu"}}, "OK", true, 1, 0},
        {{{"type", "focus"}}, "Password", true, 1, 0},
        {{{"type", "select_text"}, {"start", 2}}, "Name", true, 1, 0},
        {{{"type", "secondary_click"}}, "OK", true, 1, 0},
        // The element does not take the action: the coordinate path, silently.
        {{{"type", "click"}, {"at", at}}, "Mute", false, 1, 2},
        {{{"type", "set_value"}, {"value", "v"}, {"at", at}}, "OK", false, 1, 2 + 4 + 2},
        {{{"type", "perform"}, {"action", "AXConfirm"}, {"at", at}}, "Name", false, 1, 2},
        {{{"type", "focus"}, {"at", at}}, "OK", false, 1, 2},
        {{{"type", "select_text"}, {"at", at}}, "OK", false, 1, 2 + 4},
        {{{"type", "secondary_click"}, {"at", at}}, "Name", false, 1, 2},
        // A required member missing: no accessibility call at all.
        {{{"type", "set_value"}, {"at", at}}, "Name", false, 0, 2 + 4},
        // Skipping the semantic path: a double click.
        {{{"type", "click"}, {"at", at}, {"count", 2}}, "OK", false, 0, 4},
        // No element named.
        {{{"type", "click"}, {"at", at}}, "", false, 0, 2},
        {{{"type", "set_value"}, {"value", "w"}, {"at", at}}, "", false, 0, 2 + 4 + 2},
        {{{"type", "perform"}, {"at", at}}, "", false, 0, 2},
        {{{"type", "focus"}, {"at", at}}, "", false, 0, 2},
        {{{"type", "select_text"}, {"at", at}}, "", false, 0, 2 + 4},
        {{{"type", "secondary_click"}, {"at", at}}, "", false, 0, 2},
    };
    for (const Case& c : cases) {
        std::optional<std::string> element;
        if (!c.element.empty()) {
            ASSERT_TRUE(ids.count(c.element)) << c.element;
            element = ids[c.element];
        }
        Json reply;
        const Effect effect = actOn(c.action, element, &reply);
        EXPECT_EQ(reply["result"], Json::object()) << c.action.dump() << " " << reply.dump();
        EXPECT_EQ(effect.ax.size(), c.axTried) << c.action.dump() << " on " << c.element;
        if (!effect.ax.empty()) {
            EXPECT_EQ(effect.ax[0]["status"] == 0, c.semantic) << c.action.dump();
        }
        EXPECT_EQ(effect.posted.size(), c.posts) << c.action.dump() << " on " << c.element;
    }
    // The coordinate path's "select_text" with a range cannot be done by events.
    Json reply;
    actOn({{"type", "select_text"}, {"start", 1}}, ids["OK"], &reply);
    EXPECT_EQ(reply["error"], "this element has no AXSelectedTextRange, so only a select-all is possible here");
}

TEST_F(ActObserved, AStaleIdFallsBackAfterANewObservation) {
    start();
    const auto first = observeEditor();
    const std::string agree = first.at("Agree");
    // The check box becomes a button: its id changes with its role.
    act({{"cmd", "set"}, {"pid", 600}, {"element", "agree"}, {"attribute", "AXRole"}, {"value", "AXButton"}});
    const auto second = observeEditor();
    ASSERT_NE(second.at("Agree"), agree);

    const Json click = {{"type", "click"}, {"at", {{"x", 20}, {"y", 165}}}};
    Effect stale = actOn(click, agree);
    EXPECT_TRUE(stale.ax.empty());
    EXPECT_EQ(stale.posted.size(), 2u);
    Effect fresh = actOn(click, second.at("Agree"));
    ASSERT_EQ(fresh.ax.size(), 1u);
    EXPECT_EQ(fresh.ax[0]["status"], 0);
    EXPECT_TRUE(fresh.posted.empty());

    // An id of another target's observation is no element of this one.
    const Json viewer = exchange({{"op", "observe"}, {"target", {{"kind", "app"}, {"id", "com.example.viewer"}}}}).back();
    std::string go;
    for (const Json& node : viewer["result"]["nodes"]) {
        if (node.value("name", "") == "Go") go = node["id"];
    }
    ASSERT_FALSE(go.empty());
    Effect other = actOn(click, go);
    EXPECT_TRUE(other.ax.empty());
    EXPECT_EQ(other.posted.size(), 2u);
}

}  // namespace
