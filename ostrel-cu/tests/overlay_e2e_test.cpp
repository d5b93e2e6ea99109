// The op "overlay" end to end, and display screenshots taken while the overlay is showing.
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

}  // namespace
