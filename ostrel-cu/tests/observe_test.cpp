// Observation in process: the node rules, the visit budget, the query and the element maps that
// "act" reads.
#include <gtest/gtest.h>

#include <cstdio>

#include "error.h"
#include "globals.h"
#include "json_writer.h"
#include "observe.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;
using ostrel::Json;

// The result as a reply carries it: the node list is written straight to text.
Json observed(const Json& request) {
    const std::optional<std::string> text = ostrel::serializeJSON(ostrel::observe(request));
    return text ? Json::parse(*text) : Json("(not written)");
}

class Observe : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFromFile("observe.json"));
    }

    std::string idOf(platform::Pid pid, const std::string& key, const std::string& role) {
        const auto element = desktop().elementForKey(pid, key);
        if (!element) return "(no element " + key + ")";
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(platform::CFHash(*element)));
        return hex + ("-" + role);
    }

    Json observeWindow(const std::string& number, Json extra = Json::object()) {
        extra["op"] = "observe";
        extra["target"] = {{"kind", "window"}, {"id", number}};
        return observed(extra);
    }
};

Json withoutBounds(Json node) {
    node.erase("bounds");
    return node;
}

TEST_F(Observe, EmitsMeaningfulElementsWithTheirRules) {
    const Json result = observeWindow("11");
    const auto id = [&](const std::string& key, const std::string& role) { return idOf(600, key, role); };
    const Json expected = Json::array({
        {{"id", id("window-11", "window")}, {"role", "window"}, {"depth", 0}, {"name", "Sign in"},
         {"states", {"focused", "focusable"}}, {"actions", {"AXRaise"}}},
        // The group is skipped; its children stand where it stood.
        {{"id", id("user-label", "text")}, {"role", "text"}, {"depth", 1}, {"value", "User name"}},
        // Named by its title element.
        {{"id", id("user", "textbox")}, {"role", "textbox"}, {"depth", 1}, {"name", "User name"}, {"value", "ada"},
         {"states", {"enabled", "focusable", "editable"}}, {"attrs", {{"placeholder", "you@example.com"}}}},
        // Secure fields never carry their value.
        {{"id", id("password", "textbox")}, {"role", "textbox"}, {"depth", 1}, {"name", "secure text field"},
         {"states", {"focusable", "editable"}}},
        {{"id", id("pin", "textbox")}, {"role", "textbox"}, {"depth", 1}, {"name", "PIN"}, {"states", {"focusable", "readonly"}}},
        // An unreadable subrole does not hide the value.
        {{"id", id("unreadable-subrole", "textbox")}, {"role", "textbox"}, {"depth", 1}, {"name", "Note"}, {"value", "shown"},
         {"states", {"focusable", "editable"}}},
        {{"id", id("box0", "checkbox")}, {"role", "checkbox"}, {"depth", 1}, {"name", "Off"}, {"value", "0"}, {"actions", {"AXPress"}}},
        {{"id", id("box1", "checkbox")}, {"role", "checkbox"}, {"depth", 1}, {"name", "On"}, {"value", "1"},
         {"states", {"checked"}}, {"actions", {"AXPress"}}},
        {{"id", id("box2", "checkbox")}, {"role", "checkbox"}, {"depth", 1}, {"name", "Mixed"}, {"value", "2"}, {"actions", {"AXPress"}}},
        {{"id", id("radio", "radio")}, {"role", "radio"}, {"depth", 1}, {"name", "Only"}, {"value", "1"},
         {"states", {"selected", "checked"}}, {"actions", {"AXPress"}}},
        // Children of hidden, frameless and plain elements are still visited.
        {{"id", id("under-hidden", "button")}, {"role", "button"}, {"depth", 1}, {"name", "Under hidden"}, {"actions", {"AXPress"}}},
        {{"id", id("under-frameless", "button")}, {"role", "button"}, {"depth", 1}, {"name", "Under frameless"}, {"actions", {"AXPress"}}},
        {{"id", id("deep", "button")}, {"role", "button"}, {"depth", 1}, {"name", "Deep Needle"}, {"description", "Deep Needle"},
         {"states", {"expanded"}}, {"actions", {"AXPress", "Reveal"}}},
        // An empty title does not fall back to the description; an unreadable one does.
        {{"id", id("empty-title", "button")}, {"role", "button"}, {"depth", 1}, {"name", "button"}, {"description", "Not used"},
         {"states", {"disabled"}}},
        {{"id", id("no-title", "button")}, {"role", "button"}, {"depth", 1}, {"name", "Used"}, {"description", "Used"}},
        {{"id", id("link", "link")}, {"role", "link"}, {"depth", 1}, {"name", "Docs"}, {"states", {"focused"}},
         {"actions", {"AXPress"}}, {"attrs", {{"url", "https://example.com/docs"}, {"help", "Opens the docs"}}}},
        {{"id", id("area", "textarea")}, {"role", "textarea"}, {"depth", 1}, {"name", "Notes"}, {"value", ""}, {"states", {"readonly"}}},
    });
    ASSERT_EQ(result["nodes"].size(), expected.size()) << result["nodes"].dump(1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(withoutBounds(result["nodes"][i]), expected[i]) << i;
    }
    EXPECT_EQ(result["nodes"][0]["bounds"], Json({{"x", 0}, {"y", 0}, {"w", 800}, {"h", 600}}));
    EXPECT_EQ(result["nodes"][2]["bounds"], Json({{"x", 120}, {"y", 10}, {"w", 200}, {"h", 20}}));
    EXPECT_EQ(result["header"], Json({{"name", "Form"}, {"id", "com.example.form"}, {"title", "Sign in"}}));
    EXPECT_EQ(result["source"], "ax");
    EXPECT_EQ(result["truncated"], false);
}

TEST_F(Observe, TheVisitBudgetCountsEveryVisitedElement) {
    struct Case {
        std::string window;
        Json maxNodes;
        std::size_t nodes;
        bool truncated;
    };
    const std::vector<Case> cases = {
        {"23", 0, 1, true},          // only the root, which has a child
        {"23", Json::parse("0"), 1, true},  // as read from a request line: an unsigned zero
        {"23", -5, 1, true},
        {"24", 1, 1, false},         // a root without children
        {"23", 2, 2, false},
        {"22", Json(), 2500, false},  // exactly the budget: answered whole
        {"22", 2499, 2499, true},
        {"21", 9000, 2500, true},     // held to 2500
        {"21", "3", 2500, true},      // not a number: the default
        {"21", 2.5, 2500, true},      // a fraction: the default
        {"21", 3.0, 3, true},         // a whole number written with a fraction part
        {"21", true, 2500, true},
    };
    for (const Case& c : cases) {
        Json extra = Json::object();
        if (!c.maxNodes.is_null()) extra["maxNodes"] = c.maxNodes;
        const Json result = observeWindow(c.window, extra);
        EXPECT_EQ(result["nodes"].size(), c.nodes) << c.window << " " << c.maxNodes;
        EXPECT_EQ(result["truncated"], c.truncated) << c.window << " " << c.maxNodes;
        EXPECT_EQ(ostrel::elementMaps["window:" + c.window].size(), c.nodes);
    }
}

TEST_F(Observe, IncarnationCarriesTheTitleHash) {
    EXPECT_EQ(observeWindow("23")["incarnation"], "700:23:e71fa2190541574b");
    EXPECT_EQ(observeWindow("24")["incarnation"], "700:24:cbf29ce484222325");
    EXPECT_EQ(ostrel::titleHash(""), 0xcbf29ce484222325ull);
}

TEST_F(Observe, AQueryNarrowsTheAnswerButNotTheElementMap) {
    const Json all = observeWindow("11");
    const Json none = observeWindow("11", {{"query", "no such text"}});
    EXPECT_EQ(none["nodes"], Json::array());
    // Every emitted node stays addressable as "act" looks it up.
    const ostrel::ElementMap& map = ostrel::elementMaps.at("window:11");
    ASSERT_EQ(map.size(), all["nodes"].size());
    for (const Json& node : all["nodes"]) {
        const auto found = map.find(node["id"].get<std::string>());
        EXPECT_NE(found, map.end()) << node.dump();
    }
    const auto deep = desktop().elementForKey(600, "deep");
    ASSERT_TRUE(deep);
    EXPECT_EQ(map.at(idOf(600, "deep", "button")), *deep);

    // Case-insensitive; a match brings its emitted ancestors with unchanged depths.
    const Json matched = observeWindow("11", {{"query", "DEEP nEEDLE"}});
    ASSERT_EQ(matched["nodes"].size(), 2u);
    EXPECT_EQ(matched["nodes"][0]["role"], "window");
    EXPECT_EQ(matched["nodes"][1]["depth"], 1);
    EXPECT_EQ(matched["nodes"][1]["name"], "Deep Needle");
    // An empty query narrows nothing; ids stay the same from one observation to the next.
    EXPECT_EQ(observeWindow("11", {{"query", ""}})["nodes"], all["nodes"]);
}

TEST_F(Observe, EachObservationReplacesItsTargetsMapOnly) {
    observeWindow("11");
    observeWindow("23");
    const std::size_t full = ostrel::elementMaps.at("window:11").size();
    ASSERT_GT(full, 10u);
    // Another key for the same window has a map of its own.
    observed({{"op", "observe"}, {"target", {{"kind", "app"}, {"id", "com.example.form"}}}, {"maxNodes", 1}});
    EXPECT_EQ(ostrel::elementMaps.at("app:com.example.form").size(), 1u);
    EXPECT_EQ(ostrel::elementMaps.at("window:11").size(), full);
    // A re-observation replaces the whole map, also with a smaller one.
    observeWindow("11", {{"maxNodes", 3}});  // the window, the skipped group, the label
    EXPECT_EQ(ostrel::elementMaps.at("window:11").size(), 2u);
    // A failed resolution leaves every map as it was.
    EXPECT_THROW(observeWindow("999"), ostrel::OstrelError);
    EXPECT_EQ(ostrel::elementMaps.count("window:999"), 0u);
    EXPECT_EQ(ostrel::elementMaps.at("window:11").size(), 2u);
    EXPECT_EQ(ostrel::elementMaps.at("window:23").size(), 2u);
}

TEST_F(Observe, ARootWithoutFrameIsNotEmitted) {
    // An unknown kind resolves to the frontmost application's element: its windows come first.
    const Json result = observed({{"op", "observe"}, {"target", {{"kind", "menu"}}}});
    ASSERT_FALSE(result["nodes"].empty());
    EXPECT_EQ(result["nodes"][0]["role"], "window");
    EXPECT_EQ(result["nodes"][0]["depth"], 0);
    char hash[24];
    std::snprintf(hash, sizeof hash, "%llx", static_cast<unsigned long long>(ostrel::titleHash("Form")));
    EXPECT_EQ(result["incarnation"], std::string("600:0:") + hash);
    EXPECT_EQ(result["header"]["title"], "Form");
}

}  // namespace
