// "targets" end to end: displays with the flip of y, applications merged per bundle id, on-screen
// and minimised windows, and a desktop without any display.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace {

using namespace testsupport;

class TargetsE2E : public HelperTest {};

Json bounds(double x, double y, double w, double h) { return {{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }

Json onScreen(const std::string& id, const std::string& title, Json frame, bool front = false) {
    return {{"id", id}, {"title", title}, {"bounds", std::move(frame)}, {"focused", front}, {"active", front}, {"minimized", false}};
}

Json minimised(const std::string& id, const std::string& title) {
    return {{"id", id}, {"title", title}, {"focused", false}, {"active", false}, {"minimized", true}};
}

TEST_F(TargetsE2E, ListsDisplaysApplicationsAndWindows) {
    HelperProcess& helper = launch("desktop.json");
    const Json reply = helper.call({{"op", "targets"}, {"id", 1}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    const Json& result = reply["result"];
    EXPECT_EQ(result["screen"], Json({{"width", 1440}, {"height", 900}, {"scale", 2}}));
    EXPECT_EQ(result["space"], "points");
    // The display above the main one has a negative y.
    EXPECT_EQ(result["displays"], Json::array({
        {{"id", "1"}, {"bounds", bounds(0, 0, 1440, 900)}, {"primary", true}},
        {{"id", "2"}, {"bounds", bounds(0, -1080, 1920, 1080)}, {"primary", false}},
        {{"id", "3"}, {"bounds", bounds(1440, 0, 1280, 800)}, {"primary", false}},
    }));
    const Json expectedApps = Json::array({
        // Not frontmost: no window is focused. The minimised window whose number cannot be read and
        // the window of another layer are left out.
        {{"id", "com.example.editor"}, {"name", "Editor"}, {"pid", 600}, {"active", false},
         {"windows", {onScreen("11", "Doc A", bounds(0, 0, 800, 600)), onScreen("12", "Doc B", bounds(100, 100, 800, 600)),
                      minimised("13", "Draft")}}},
        // Two instances make one object: the first one's name, the windows of both, active because
        // the second is, and the pid of the instance with more windows.
        {{"id", "com.example.viewer"}, {"name", "Viewer"}, {"pid", 701}, {"active", true},
         {"windows", {onScreen("31", "One", bounds(900, 0, 300, 300)), onScreen("32", "Two", bounds(900, 300, 300, 300), true),
                      onScreen("34", "Four", bounds(900, 350, 300, 300)), minimised("33", "Three")}}},
        {{"id", "com.example.minonly"}, {"name", "MinOnly"}, {"pid", 800}, {"active", false},
         {"windows", {minimised("41", "Hidden away")}}},
        // An application that does not answer keeps its on-screen windows.
        {{"id", "com.example.hung"}, {"name", "Hung"}, {"pid", 840}, {"active", false},
         {"windows", {onScreen("51", "Stuck", bounds(0, 0, 200, 200))}}},
        {{"id", "com.example.untitled"}, {"name", "com.example.untitled"}, {"pid", 850}, {"active", false},
         {"windows", {onScreen("81", "", bounds(0, 0, 0, 0))}}},
    });
    ASSERT_EQ(result["apps"].size(), expectedApps.size()) << result["apps"].dump(1);
    for (std::size_t i = 0; i < expectedApps.size(); ++i) EXPECT_EQ(result["apps"][i], expectedApps[i]) << i;

    // The minimised-window look-up uses the short time-out.
    const auto timeout = waitForJournal(journal(), [](const Json& entry) {
        return entry["kind"] == "messagingTimeout" && entry["target"]["pid"] == 840;
    });
    ASSERT_TRUE(timeout);
    EXPECT_NEAR((*timeout)["seconds"].get<double>(), 0.4, 1e-6);
    EXPECT_TRUE(waitForJournal(journal(), [](const Json& entry) { return entry["kind"] == "axTimeout" && entry["pid"] == 840; }));

    // The user brings the editor to the front: its front window becomes focused and active.
    act({{"cmd", "activate"}, {"bundleId", "com.example.editor"}});
    const Json after = helper.call({{"op", "targets"}})["result"]["apps"];
    EXPECT_EQ(after[0]["active"], true);
    EXPECT_EQ(after[0]["windows"][0]["focused"], true);
    EXPECT_EQ(after[0]["windows"][1]["focused"], false);
    EXPECT_EQ(after[1]["active"], false);
    EXPECT_EQ(after[1]["windows"][1]["focused"], false);
}

TEST_F(TargetsE2E, WithoutAnyDisplay) {
    HelperProcess& helper = launch("no_display.json");
    const Json result = helper.call({{"op", "targets"}})["result"];
    EXPECT_EQ(result["screen"], Json({{"width", 1}, {"height", 1}, {"scale", 1}}));
    EXPECT_EQ(result["displays"], Json::array());
    EXPECT_EQ(result["apps"][0]["windows"], Json::array());
}

}  // namespace
