// The op "overlay" end to end, display screenshots taken while the overlay is showing, and clicks
// where it shows.
#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "png_decode.h"

namespace {

using namespace testsupport;

class OverlayOp : public HelperTest {
protected:
    std::vector<Json> windowEntries() {
        std::vector<Json> out;
        for (const Json& entry : readJournal(journal())) {
            if (entry["kind"] == "window") out.push_back(entry);
        }
        return out;
    }
};

TEST_F(OverlayOp, ShowsMovesAndHidesTheOverlayWindow) {
    HelperProcess& helper = launch("capture.json");
    EXPECT_EQ(helper.call({{"op", "overlay"}, {"id", 1}}), Json({{"id", 1}, {"ok", true}, {"result", Json::object()}}));
    EXPECT_EQ(helper.call({{"op", "overlay"}, {"mode", "hide"}, {"id", 2}})["result"], Json::object());
    EXPECT_EQ(helper.call({{"op", "overlay"}, {"mode", "move"}, {"x", 5}, {"y", 5}})["ok"], true);
    EXPECT_EQ(helper.call({{"op", "overlay"}, {"mode", "hide"}})["ok"], true);
    const auto entries = windowEntries();
    ASSERT_EQ(entries.size(), 4u);
    const char* actions[] = {"orderFront", "orderOut", "orderFront", "orderOut"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]["action"], actions[i]);
        EXPECT_EQ(entries[i]["number"], entries[0]["number"]);
    }
}

TEST_F(OverlayOp, DisplayShotsLeaveTheVisibleOverlayOut) {
    HelperProcess& helper = launch("capture.json");
    loadScreenshotFonts();
    // The mote over the middle of window 21 on the main display.
    ASSERT_EQ(helper.call({{"op", "overlay"}, {"mode", "move"}, {"x", 60}, {"y", 80}})["ok"], true);
    const auto shown = windowEntries();
    ASSERT_EQ(shown.size(), 1u);
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(100ms);  // animation steps and redraws meanwhile
        const Json reply = helper.call({{"op", "capture"}, {"target", {{"kind", "display"}, {"id", "2"}}}});
        ASSERT_EQ(reply["ok"], true);
        const auto image = decodePng(base64Decode(reply["result"]["png"]));
        ASSERT_TRUE(image);
        // Window 21 (20, 40, 100, 60) shows its own red all around the mote's place.
        for (int y = 64; y < 98; y += 2) {
            for (int x = 24; x < 116; x += 2) {
                ASSERT_EQ(rgbAt(*image, x * 2, y * 2), 0xff0000u) << x << ", " << y;
            }
        }
        Json entry;
        for (const Json& e : readJournal(journal())) {
            if (e["kind"] == "capture") entry = e;
        }
        EXPECT_EQ(entry["excluded"], Json::array({shown[0]["number"]}));
    }
}

TEST_F(OverlayOp, AClickWhereTheMoteIsReachesTheWindowBeneath) {
    HelperProcess& helper = launch("input.json");
    ASSERT_EQ(helper.call({{"op", "record"}, {"mode", "start"}})["result"]["recording"], true);
    // The mote over the "Go" button of the viewer, whose window lies behind the editor's.
    ASSERT_EQ(helper.call({{"op", "overlay"}, {"mode", "move"}, {"x", 140}, {"y", 575}})["ok"], true);
    act({{"cmd", "click"}, {"x", 140}, {"y", 575}});

    // The click lands on the button and presses it.
    Json hit;
    for (const Json& entry : readJournal(journal())) {
        if (entry["kind"] == "hit") hit = entry;
    }
    EXPECT_EQ(hit["window"], 31);
    EXPECT_EQ(hit["target"]["element"], "go");
    // Recording reports the button in its window and application.
    std::optional<Json> click;
    while (!click) {
        const auto line = helper.readJSON(5000ms);
        ASSERT_TRUE(line) << "no recorded click";
        if (line->value("kind", "") == "click") click = line;
    }
    EXPECT_EQ((*click)["app"], Json({{"id", "com.example.viewer"}, {"name", "Viewer"}}));
    EXPECT_EQ((*click)["window"], Json({{"id", "31"}, {"title", "Viewer"}}));
    EXPECT_EQ((*click)["element"], Json({{"role", "button"}, {"name", "Go"}}));
    // And the viewer comes to the front.
    const auto viewerActive = [&] {
        const Json targets = helper.call({{"op", "targets"}});
        for (const Json& app : targets["result"]["apps"]) {
            if (app["id"] == "com.example.viewer") return app["active"] == true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!viewerActive() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(viewerActive());
}

}  // namespace
