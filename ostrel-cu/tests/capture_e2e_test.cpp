// Screenshots end to end: the error of every failing path, the choice of window or display, and
// regions, checked on the decoded pixels.
#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "png_decode.h"

namespace {

using namespace testsupport;
using platform::Image;

const std::string kNotGranted =
    "Screen Recording is not granted to this helper. Grant it in Settings \u2192 Computer use; a screenshot never asks "
    "macOS on its own.";
const std::string kOldSystem = "ScreenCaptureKit screenshot capture requires macOS 14 or later";

constexpr std::uint32_t kDesktop = 0x1d2433;

class Capture : public HelperTest {
protected:
    // The capture scenario with a JSON merge patch applied.
    HelperProcess& launchPatched(const Json& patch) {
        Json scenario = Json::parse(readFile(dataPath("capture.json")));
        scenario.merge_patch(patch);
        HelperProcess::Options options;
        options.environment["OSTREL_SIM_SCENARIO"] = dir_.write("scenario.json", scenario.dump());
        return launchWith(std::move(options));
    }

    Image shoot(const Json& request) {
        Json call = request;
        call["op"] = "capture";
        const Json reply = helper_->call(call);
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        if (reply["ok"] != true) return Image{};
        const auto image = decodePng(base64Decode(reply["result"]["png"]));
        EXPECT_TRUE(image);
        if (!image) return Image{};
        EXPECT_EQ(reply["result"]["width"], image->width);
        EXPECT_EQ(reply["result"]["height"], image->height);
        return *image;
    }

    // The journal's entry of the latest capture.
    Json lastCapture() {
        const auto entries = readJournal(journal());
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if ((*it)["kind"] == "capture") return *it;
        }
        return Json();
    }
};

TEST_F(Capture, EveryFailureHasItsOwnMessage) {
    struct Case {
        const char* name;
        Json patch;
        Json target;
        std::string error;
    };
    const Json window24 = {{"kind", "window"}, {"id", "24"}};
    const std::vector<Case> cases = {
        {"below macOS 14, though granted", {{"osVersion", "13.6"}}, nullptr, kOldSystem},
        {"below macOS 14 and not granted",
         {{"osVersion", "13.6"}, {"permissions", {{"screenRecording", false}}}}, nullptr, kOldSystem},
        {"not granted", {{"permissions", {{"screenRecording", false}}}}, nullptr, kNotGranted},
        {"content query fails", {{"capture", {{"contentError", "The content query failed."}}}}, nullptr,
         "The content query failed."},
        {"no content", {{"capture", {{"noContent", true}}}}, nullptr, "no shareable content"},
        {"content without a display", {{"displays", Json::array()}}, nullptr, "no shareable content"},
        {"screenshot fails", {{"capture", {{"imageError", "The screenshot failed."}}}}, nullptr,
         "The screenshot failed."},
        {"screenshot gives nothing", Json::object(), window24, "capture failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelperProcess& helper = launchPatched(c.patch);
        Json request = {{"op", "capture"}, {"id", 5}};
        if (!c.target.is_null()) request["target"] = c.target;
        EXPECT_EQ(helper.call(request), Json({{"id", 5}, {"ok", false}, {"error", c.error}}));
        // The next request is served as usual.
        EXPECT_EQ(helper.call({{"op", "ping"}})["ok"], true);
        TearDown();
    }
}

TEST_F(Capture, OneDeadlineCoversTheContentQueryAndTheScreenshot) {
    // Each step alone stays under the 3 s; together they do not.
    HelperProcess& helper = launchPatched({{"capture", {{"delayMs", 2900}}}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(helper.call({{"op", "capture"}})["error"], "capture timed out");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 2900ms);
    // Not the 5.8 s the two steps take; the rest is room for a busy machine.
    EXPECT_LT(waited, 5500ms);
    // The late screenshot handler finds nobody waiting and does no harm.
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(helper.call({{"op", "ping"}})["ok"], true);
}

TEST_F(Capture, ShootsTheChosenWindowOrDisplay) {
    launchPatched(Json::object());
    loadScreenshotFonts();
    struct Case {
        const char* name;
        Json target;
        Json display;  // in the journal; null for a window shot
        Json window;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        // The first display offered, not the main one; every size at the main screen's factor 2.
        {"no target", nullptr, 7, nullptr, 600, 300},
        {"primary", {{"kind", "display"}, {"id", "primary"}}, 7, nullptr, 600, 300},
        {"display by number", {{"kind", "display"}, {"id", "2"}}, 2, nullptr, 800, 400},
        {"unknown display", {{"kind", "display"}, {"id", "99"}}, 7, nullptr, 600, 300},
        {"application", {{"kind", "app"}, {"id", "com.example.paint"}}, 7, nullptr, 600, 300},
        {"window", {{"kind", "window"}, {"id", "21"}}, nullptr, 21, 200, 120},
        {"minimised window", {{"kind", "window"}, {"id", "23"}}, 7, nullptr, 600, 300},
        {"window number that names a display", {{"kind", "window"}, {"id", "2"}}, 2, nullptr, 800, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json request = Json::object();
        if (!c.target.is_null()) request["target"] = c.target;
        const Image image = shoot(request);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        const Json entry = lastCapture();
        EXPECT_EQ(entry["display"], c.display);
        EXPECT_EQ(entry["window"], c.window);
        EXPECT_EQ(entry["showsCursor"], false);
    }
    // The pixels: window 22 sits on display 7, window 21 on display 2, the minimised one nowhere.
    const Image first = shoot(Json::object());
    EXPECT_EQ(rgbAt(first, 200, 150), 0x00ff00u);
    EXPECT_EQ(rgbAt(first, 500, 250), kDesktop);
    const Image main = shoot({{"target", {{"kind", "display"}, {"id", "2"}}}});
    EXPECT_EQ(rgbAt(main, 100, 160), 0xff0000u);
    EXPECT_EQ(rgbAt(main, 480, 300), kDesktop);
    const Image window = shoot({{"target", {{"kind", "window"}, {"id", "21"}}}});
    EXPECT_EQ(rgbAt(window, 100, 80), 0xff0000u);
}

TEST_F(Capture, ScreenshotsLeaveThePointerOut) {
    launchPatched(Json::object());
    loadScreenshotFonts();
    // The user's pointer over the middle of red window 21 (20, 40, 100, 60) on the main display.
    act({{"cmd", "move"}, {"x", 60}, {"y", 70}});
    struct Case {
        const char* name;
        Json target;
        double originX, originY;  // of the shot, in points
    };
    const std::vector<Case> cases = {
        {"display", {{"kind", "display"}, {"id", "2"}}, 0, 0},
        {"window", {{"kind", "window"}, {"id", "21"}}, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image shot = shoot({{"target", c.target}});
        // Where the arrow and its rim would be, 12 by 20 points from its tip, the window shows.
        for (double y = 68; y < 92; y += 0.5) {
            for (double x = 58; x < 74; x += 0.5) {
                const int px = static_cast<int>((x - c.originX) * 2);
                const int py = static_cast<int>((y - c.originY) * 2);
                ASSERT_EQ(rgbAt(shot, px, py), 0xff0000u) << x << ", " << y;
            }
        }
    }
}

TEST_F(Capture, RegionsAreCutInPixelsOfTheMainScreensScale) {
    launchPatched(Json::object());
    loadScreenshotFonts();
    const Json display2 = {{"kind", "display"}, {"id", "2"}};
    const Image whole = shoot({{"target", display2}});
    ASSERT_EQ(whole.width, 800);
    const auto matches = [&](const Image& crop, int x0, int y0) {
        for (int y = 0; y < crop.height; ++y) {
            for (int x = 0; x < crop.width; ++x) {
                if (rgbAt(crop, x, y) != rgbAt(whole, x0 + x, y0 + y)) return false;
            }
        }
        return true;
    };
    struct Case {
        const char* name;
        Json region;
        int x, y, width, height;
    };
    const std::vector<Case> cases = {
        {"points times two", {{"x", 10}, {"y", 10}, {"w", 100}, {"h", 50}}, 20, 20, 200, 100},
        {"fractions grow to whole pixels", {{"x", 10.3}, {"y", 20.2}, {"w", 5}, {"h", 5}}, 20, 40, 11, 11},
        {"past the edge is cut there", {{"x", 350}, {"y", 150}, {"w", 100}, {"h", 100}}, 700, 300, 100, 100},
        {"wholly outside gives the whole image", {{"x", 1000}, {"y", 1000}, {"w", 10}, {"h", 10}}, 0, 0, 800, 400},
        {"three members are ignored", {{"x", 10}, {"y", 10}, {"w", 100}}, 0, 0, 800, 400},
        {"a text member is ignored", {{"x", 10}, {"y", 10}, {"w", 100}, {"h", "50"}}, 0, 0, 800, 400},
        {"empty gives the whole image", {{"x", 10}, {"y", 10}, {"w", 0}, {"h", 50}}, 0, 0, 800, 400},
        {"not an object", Json::array({10, 10, 100, 50}), 0, 0, 800, 400},
        {"negative sizes count backwards", {{"x", 60}, {"y", 60}, {"w", -50}, {"h", -25}}, 20, 70, 100, 50},
        {"beyond every number gives the whole image", {{"x", 1e308}, {"y", 0}, {"w", 1e308}, {"h", 10}}, 0, 0, 800, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image crop = shoot({{"target", display2}, {"region", c.region}});
        EXPECT_EQ(crop.width, c.width);
        EXPECT_EQ(crop.height, c.height);
        EXPECT_TRUE(matches(crop, c.x, c.y));
    }
    // The scale is the image's width over the main screen's width for a window shot too: the
    // 200-pixel shot of window 21 over the 400-point main screen counts half a pixel per point.
    const Image window = shoot({{"target", {{"kind", "window"}, {"id", "21"}}}, {"region", {{"x", 0}, {"y", 0}, {"w", 50}, {"h", 50}}}});
    EXPECT_EQ(window.width, 25);
    EXPECT_EQ(window.height, 25);
}

}  // namespace
