// Synthetic input and "act" through the pipes: the exact event sequences the desktop receives,
// what they do to it, "release" after a hold, and the background rule.
#include <gtest/gtest.h>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

class InputE2E : public InputE2ETest {};

TEST_F(InputE2E, ChordsAndTypingReachTheDesktopInOrderAndMarked) {
    start();
    EXPECT_EQ(runAct({{"type", "key"}, {"key", "cmd+shift+t"}})["result"], Json::object());
    EXPECT_EQ(runAct({{"type", "key"}, {"key", "CTRL+C"}})["result"], Json::object());
    // 19 letters, an astral character (a surrogate pair) and a letter with a combining accent.
    const std::string text = std::string(19, 'a') + "\U0001F600" + "e\u0301";
    EXPECT_EQ(runAct({{"type", "type"}, {"text", text}})["result"], Json::object());

    const auto events = posted();
    EXPECT_EQ(keyTrace(events),
              std::vector<std::string>({"down 55 0x120000", "down 56 0x120000", "down 17 0x120000", "up 17 0x120000",
                                        "up 56 0", "up 55 0", "down 59 0x40000", "down 8 0x40000", "up 8 0x40000",
                                        "up 59 0", "down 0 0", "up 0 0", "down 0 0", "up 0 0"}));
    ASSERT_EQ(events.size(), 14u);
    EXPECT_EQ(events[10].text, std::string(19, 'a'));
    EXPECT_EQ(events[12].text, "\U0001F600e\u0301");
    for (const Posted& event : events) {
        EXPECT_TRUE(event.marked);
        EXPECT_EQ(event.to, "hid");
    }
    // The focused field took the text whole.
    const auto changed = waitForJournal(journal(), [&](const Json& entry) {
        return entry["kind"] == "valueChanged" && entry["value"] == "hello world" + text;
    });
    EXPECT_TRUE(changed);
}

TEST_F(InputE2E, ReleaseAfterHoldsGoesWhereThePressWent) {
    start();
    EXPECT_EQ(exchange({{"op", "release"}}).back(), Json({{"id", 1}, {"ok", true}, {"result", Json::object()}}));
    EXPECT_TRUE(posted().empty());

    const Json viewer = {{"target", {{"kind", "app"}, {"id", "com.example.viewer"}}}, {"background", true}};
    runAct({{"type", "mouse_down"}, {"button", "right"}, {"at", {{"x", 115}, {"y", 520}}}}, viewer);
    runAct({{"type", "hold_key"}, {"key", "shift"}, {"duration_ms", 200}});
    EXPECT_EQ(exchange({{"op", "release"}}).back()["result"], Json::object());
    // Released: a second "release" posts nothing more.
    exchange({{"op", "release"}});

    const auto events = posted();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].to, 700);
    EXPECT_EQ(keyTrace({events[1], events[2]}), std::vector<std::string>({"down 56 0x20000", "up 56 0"}));
    EXPECT_GE(events[2].ms - events[1].ms, 195);
    EXPECT_EQ(events[3].type, 4);
    EXPECT_EQ(events[3].to, 700);
    EXPECT_EQ(events[3].x, 115);
    EXPECT_EQ(events[3].y, 520);
    EXPECT_EQ(events[3].button, 1);
}

TEST_F(InputE2E, ActsChangeTheDesktopAndBackgroundActsReachOneProcess) {
    start();
    // A click with an element no observation gave falls back to the coordinates: the check box toggles.
    EXPECT_EQ(runAct({{"type", "click"}, {"at", {{"x", 20}, {"y", 165}}}}, {{"element", "1234-checkbox"}})["result"],
              Json::object());
    EXPECT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "press" && e["target"]["element"] == "agree"; }));

    // In the background the viewer's button is pressed and the editor stays in front.
    const Json viewer = {{"target", {{"kind", "app"}, {"id", "com.example.viewer"}}}, {"background", true}};
    EXPECT_EQ(runAct({{"type", "click"}, {"at", {{"x", 120}, {"y", 570}}}}, viewer)["result"], Json::object());
    EXPECT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "press" && e["target"]["element"] == "go"; }));
    EXPECT_EQ(exchange({{"op", "act"}, {"action", {{"type", "move"}}}}).back()["ok"], true);  // display target, in front
    const auto events = posted();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2].to, 700);
    EXPECT_EQ(events[3].to, 700);
    EXPECT_EQ(events[4].to, "hid");

    const std::string suffix =
        " needs a window or app target to reach in the background; a whole-display target only takes input in front";
    struct Case {
        Json target;
        std::string type;
    };
    for (const Case& c : std::vector<Case>{{{{"kind", "display"}, {"id", "primary"}}, "click"},
                                           {nullptr, "nonsense"},
                                           {{{"kind", "window"}, {"id", "999"}}, "type"}}) {
        Json request = {{"op", "act"}, {"background", true}, {"action", {{"type", c.type}}}};
        if (!c.target.is_null()) request["target"] = c.target;
        const Json reply = exchange(request).back();
        EXPECT_EQ(reply["ok"], false);
        EXPECT_EQ(reply["error"], c.type + suffix);
    }
    EXPECT_EQ(exchange({{"op", "act"}, {"action", {{"type", "drag"}}}}).back()["error"], "drag requires from/to");
    EXPECT_EQ(exchange({{"op", "act"}}).back()["error"], "unknown action: ");
    EXPECT_EQ(posted().size(), 5u);
}

}  // namespace
