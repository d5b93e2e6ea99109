// The cursor overlay in-process: the animation is stepped by hand, the timers run on this
// thread's main run loop.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "capture.h"
#include "overlay.h"
#include "png_decode.h"
#include "sim_fixture.h"
#include "spring.h"

namespace {

using namespace testsupport;
using ostrel::Overlay;
using platform::Clock;

constexpr const char* kOneDisplay = R"({
  "displays": [{"id": 4, "bounds": [-200, 0, 200, 100], "scale": 1},
               {"id": 1, "bounds": [0, 0, 1440, 900], "scale": 2, "main": true}]})";

class OverlayTest : public SimTest {
protected:
    std::shared_ptr<Overlay> make(const std::string& scenario = kOneDisplay) {
        use(desktopFrom(scenario));
        auto made = Overlay::create();
        made_ = made;
        return made;
    }
    static void steps(const std::shared_ptr<Overlay>& o, int count) {
        for (int i = 0; i < count; ++i) ostrel::stepOverlay(o);
    }
    static void command(Overlay& o, const Json& request) {
        const Json* mode = ostrel::member(request, "mode");
        ostrel::runOverlayCommand(o, mode != nullptr && mode->is_string() ? mode->get<std::string>() : "show", request);
    }
    void TearDown() override {
        made_.reset();
        SimTest::TearDown();
    }
    std::shared_ptr<Overlay> made_;
};

TEST_F(OverlayTest, BuiltHiddenAsABorderlessFloatingWindowThatScreenCaptureNeverRecords) {
    const auto o = make();
    const auto& record = *o->window->record();
    std::lock_guard lock(record.mutex);
    EXPECT_FALSE(record.visible);
    EXPECT_EQ(record.frame, platform::makeRect(0, 0, 96, 96));
    EXPECT_EQ(record.level, 1000);
    EXPECT_TRUE(record.ignoresMouseEvents);
    EXPECT_FALSE(record.opaque);
    EXPECT_FALSE(record.hasShadow);
    EXPECT_EQ(record.backgroundColor.alpha, 0);
    EXPECT_EQ(record.collectionBehavior, 81u);
    EXPECT_EQ(record.sharingType, platform::WindowSharingType::none);
    EXPECT_FALSE(o->view->isOpaque());
}

TEST_F(OverlayTest, MoveJumpsWhenNeverPlacedOrHiddenAndCentresTheWindowOnThePoint) {
    const auto o = make();
    command(*o, {{"mode", "move"}});  // no x and y: the top-left corner
    EXPECT_TRUE(o->window->isVisible());
    EXPECT_EQ(o->window->frame().origin, (platform::Point{-48, 900 - 48}));
    command(*o, {{"mode", "move"}, {"x", 300}, {"y", true}});  // visible and placed: a glide
    EXPECT_EQ(o->x, 0);
    steps(o, 5);
    command(*o, {{"mode", "hide"}});
    EXPECT_FALSE(o->window->isVisible());
    o->view->pulse = 0;
    command(*o, {{"mode", "move"}, {"x", 100}, {"y", 50}});  // hidden: a jump
    EXPECT_EQ(o->x, 100);
    EXPECT_EQ(o->y, 50);
    EXPECT_EQ(o->vx, 0);
    EXPECT_EQ(o->vy, 0);
    EXPECT_EQ(o->view->pulse, 1);
    EXPECT_TRUE(o->window->isVisible());
    // The origin counts from the main screen's top, not the first screen's.
    EXPECT_EQ(o->window->frame().origin, (platform::Point{52, 802}));
}

TEST_F(OverlayTest, ShowKeepsThePlaceAndHideKeepsTheState) {
    const auto o = make();
    command(*o, {{"mode", 7}});  // a mode that is no text shows
    EXPECT_TRUE(o->window->isVisible());
    EXPECT_FALSE(o->placed);
    EXPECT_EQ(o->hideTimer, nullptr);
    steps(o, 1);  // from the next step on, centred on (0, 0)
    EXPECT_EQ(o->window->frame().origin, (platform::Point{-48, 852}));
    const double t = o->view->t;
    command(*o, {{"mode", "hide"}});
    steps(o, 10);  // hidden: the animation stands still
    EXPECT_EQ(o->view->t, t);
}

TEST_F(OverlayTest, GlidesWithoutOvershootAndSettlesInTime) {
    struct Case {
        bool reduce;
        int steps;  // to come within half a point of a target 100 points away
    };
    for (const Case c : {Case{false, 42}, Case{true, 27}}) {
        SCOPED_TRACE(c.reduce ? "reduced motion" : "full motion");
        const auto o = make(std::string(R"({"reduceMotion": )") + (c.reduce ? "true" : "false") +
                            R"(, "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "main": true}]})");
        o->move(200, 300);
        o->move(300, 300);
        double previous = o->x;
        for (int i = 1; i <= c.steps; ++i) {
            ostrel::stepOverlay(o);
            EXPECT_GE(o->x, previous) << "step " << i;
            EXPECT_LE(o->x, 300) << "step " << i;
            EXPECT_EQ(o->y, 300);
            if (i == c.steps - 1) {
                EXPECT_GT(300 - o->x, 0.5);
            }
            previous = o->x;
        }
        EXPECT_LT(300 - o->x, 0.5);
        for (int i = 0; i < 200; ++i) {
            ostrel::stepOverlay(o);
            EXPECT_LE(o->x, 300);
        }
    }
}

TEST_F(OverlayTest, FirstStepsOfAGlideWorkedByHand) {
    // k = 140, c = 2 sqrt(140) = 23.664319..., dt = 1/60, 100 points to go from rest:
    // v1 = 140 * 100 / 60 = 233.3333, x1 = v1 / 60 = 3.8889;
    // v2 = v1 + (140 * (100 - 3.8889) - 23.6643 * 233.3333) / 60 = 365.5647, x2 = x1 + v2 / 60 = 9.9816.
    double x = 0;
    double v = 0;
    ostrel::springStep(x, v, 100, 140);
    EXPECT_NEAR(v, 233.3333, 1e-4);
    EXPECT_NEAR(x, 3.8889, 1e-4);
    ostrel::springStep(x, v, 100, 140);
    EXPECT_NEAR(v, 365.5647, 1e-4);
    EXPECT_NEAR(x, 9.9816, 1e-4);

    const auto o = make();
    o->move(0, 0);
    o->move(0, 100);  // straight down in the top-left space
    ostrel::stepOverlay(o);
    EXPECT_NEAR(o->vy, 233.3333, 1e-4);
    EXPECT_NEAR(o->view->speed, 233.3333, 1e-4);
    EXPECT_NEAR(o->view->heading, 0.2 * std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(o->view->t, 1.0 / 60, 1e-15);
    EXPECT_EQ(o->window->frame().origin, (platform::Point{-48, 900 - o->y - 48}));
}

TEST_F(OverlayTest, HeadingTurnsTheShortWayAndOnlyAboveEightPointsPerSecond) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        double heading, vx, vy, expected;
    };
    const Case cases[] = {
        {0.5, 8, 0, 0.5},                                  // 8 points per second: stays
        {0.5, 0, -7.9, 0.5},
        {0, 0, 8.01, 0.2 * pi / 2},                        // just above: a fifth of the way
        {3.0, -10, -0.1, 3.0 + 0.2 * (std::atan2(-0.1, -10) + 2 * pi - 3.0)},  // across +-pi, not round
        {-3.0, -10, 0.1, -3.0 + 0.2 * (std::atan2(0.1, -10) - 2 * pi + 3.0)},
    };
    for (const Case& c : cases) EXPECT_NEAR(ostrel::turnHeading(c.heading, c.vx, c.vy), c.expected, 1e-12);

    // A settling mote keeps its heading once slow.
    const auto o = make();
    o->move(0, 0);
    o->move(0, 100);
    steps(o, 120);
    ASSERT_LE(o->view->speed, 8);
    const double heading = o->view->heading;
    steps(o, 30);
    EXPECT_EQ(o->view->heading, heading);
}

TEST_F(OverlayTest, PulseFallsToZeroInTwentyFourStepsAndNeverBelow) {
    const auto o = make();
    o->move(10, 10);
    EXPECT_EQ(o->view->pulse, 1);
    steps(o, 23);
    EXPECT_GT(o->view->pulse, 0);
    steps(o, 1);
    EXPECT_EQ(o->view->pulse, 0);
    steps(o, 10);
    EXPECT_EQ(o->view->pulse, 0);
}

TEST_F(OverlayTest, WithoutAnyScreenTheWindowStaysHidden) {
    const auto o = make(R"({"displays": []})");
    command(*o, {{"mode", "move"}, {"x", 5}, {"y", 5}});
    EXPECT_FALSE(o->window->isVisible());
    EXPECT_TRUE(o->placed);
    command(*o, {{"mode", "show"}});
    EXPECT_FALSE(o->window->isVisible());
}

TEST_F(OverlayTest, TimersDoNotKeepTheOverlayAlive) {
    auto o = make();
    o->move(1, 1);
    made_.reset();
    const std::weak_ptr<Overlay> weak = o;
    o.reset();
    EXPECT_TRUE(weak.expired());
    // The timers may still fire; they find nothing to do.
    platform::RunLoop::main().runUntil(Clock::now() + std::chrono::milliseconds(50));
}

TEST_F(OverlayTest, TheScreenShowsTheMoteButScreenshotsNever) {
    // A small screen: the screenshot has the program's capture deadline to meet, and a busy machine
    // under sanitizers took longer than that over the pixels of a large one.
    const auto o = make(R"({"displays": [{"id": 1, "bounds": [0, 0, 480, 300], "scale": 2, "main": true}]})");
    o->move(200, 150);
    o->view->heading = std::numbers::pi / 2;  // heading down the screen
    o->window->displayIfNeeded();
    // The pupil 3.3 points ahead of the centre, below it, at the display's scale 2.
    const auto screen = desktop().renderDisplay(1);
    ASSERT_TRUE(screen);
    EXPECT_EQ(rgbAt(*screen, 2 * 200, 2 * 153), 0x0b0b0fu);
    EXPECT_NE(rgbAt(*screen, 2 * 200, 2 * 146), 0x0b0b0fu);
    const platform::Image shot = ostrel::captureSC({{"target", {{"kind", "display"}, {"id", "1"}}}});
    ASSERT_EQ(shot.width, 960);
    EXPECT_EQ(rgbAt(shot, 2 * 200, 2 * 153), 0x1d2433u);
    EXPECT_EQ(rgbAt(shot, 2 * 200 + 30, 2 * 150 + 30), 0x1d2433u);  // no glow either
}

// Runs the main run loop until the overlay is hidden; gives when it saw it hidden.
Clock::time_point runUntilHidden(const Overlay& o, Clock::time_point deadline) {
    platform::RunLoop::main().runUntil(deadline, [&] { return !o.window->isVisible(); });
    return Clock::now();
}

TEST_F(OverlayTest, HidesFiveSecondsAfterTheLastMoveWhichShowDoesNotPutOff) {
    const auto o = make();
    const Clock::time_point moved = Clock::now();
    o->move(100, 100);
    platform::RunLoop::main().runUntil(moved + std::chrono::seconds(1));
    const Clock::time_point shown = Clock::now();
    command(*o, {{"mode", "show"}});
    ASSERT_TRUE(o->window->isVisible());
    EXPECT_GT(o->view->t, 0);  // the animation ran meanwhile
    const auto hidden = runUntilHidden(*o, moved + std::chrono::seconds(12));
    EXPECT_FALSE(o->window->isVisible());
    EXPECT_GE(hidden - moved, std::chrono::seconds(5));
    EXPECT_LT(hidden - shown, std::chrono::seconds(5));  // about 4 s after the show, not 5
}

TEST_F(OverlayTest, EveryMoveRearmsTheAutoHide) {
    const auto o = make();
    o->move(100, 100);
    const Clock::time_point first = Clock::now();
    platform::RunLoop::main().runUntil(first + std::chrono::seconds(1));
    const Clock::time_point second = Clock::now();
    o->move(400, 300);  // a glide from where it is
    EXPECT_NE(o->x, 400);
    const auto hidden = runUntilHidden(*o, second + std::chrono::seconds(12));
    EXPECT_FALSE(o->window->isVisible());
    EXPECT_GE(hidden - second, std::chrono::seconds(5));
    EXPECT_LT(std::abs(o->x - 400), 0.5);  // it glided there meanwhile
}

}  // namespace
