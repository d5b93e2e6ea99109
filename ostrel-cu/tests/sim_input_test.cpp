// The simulated desktop's input side behaves like the real one where the program relies on it:
// clicks pass through windows that ignore the mouse, modifier keys alone only change the flags, the
// system turns off a tap whose callback holds on too long, and the screen shows the pointer while
// screenshots show it only when asked to.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/accessibility.h"
#include "platform/events.h"
#include "platform/run_loop.h"
#include "platform/screen_capture.h"
#include "platform/window.h"
#include "png_decode.h"
#include "sim/control.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;
using namespace platform;
using Json = nlohmann::json;

// A heads-up window of the front application that ignores the mouse lies over the back
// application's window.
constexpr const char* kDesk = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "scale": 2, "main": true}],
  "frontmost": 50,
  "apps": [
    {"pid": 50, "bundleId": "com.example.front", "name": "Front", "windows": [
      {"number": 500, "title": "Heads-up", "frame": [0, 0, 300, 300], "ignoresMouse": true, "color": "#00ff00"},
      {"number": 501, "title": "Field", "frame": [600, 0, 300, 200], "children": [
        {"id": "text", "role": "AXTextField", "value": "", "frame": [610, 30, 200, 30], "focused": true}]}]},
    {"pid": 60, "bundleId": "com.example.back", "name": "Back", "windows": [
      {"number": 600, "title": "Behind", "frame": [0, 0, 500, 500], "color": "#3366cc", "children": [
        {"id": "under", "role": "AXCheckBox", "value": 0, "frame": [100, 100, 100, 40], "actions": ["AXPress"]}]}]}
  ]
})";

constexpr std::uint32_t kBackground = 0x1d2433;

struct Seen {
    CGEventType type;
    std::int64_t keyCode;
    CGEventFlags flags;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.type << ", " << seen.keyCode << ", " << std::hex << seen.flags << std::dec << "}";
}

class SimInput : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFrom(kDesk));
    }

    void user(const Json& command) { sim::applyControlCommand(desktop(), command); }
    Json attribute(Pid pid, const std::string& key, const std::string& name) {
        return desktop().attributeJSON(pid, key, name).value_or(Json("(none)"));
    }

    // A tap on this thread's run loop that notes every event it sees; `hold` runs in its callback.
    CFMachPortRef listen(CGEventMask mask, std::function<void(CGEventType)> hold = {}) {
        auto tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly, mask,
                                    [this, hold](CGEventTapProxy, CGEventType type, const CGEventRef& event, void*) {
                                        const auto code = CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode);
                                        seen_.push_back({type, code, CGEventGetFlags(event)});
                                        if (hold) hold(type);
                                        return event;
                                    },
                                    nullptr);
        EXPECT_NE(tap, nullptr);
        loop_.addSource(CFMachPortCreateRunLoopSource(tap, 0));
        CGEventTapEnable(tap, true);
        return tap;
    }
    void serveUntil(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        loop_.runUntil(Clock::now() + timeout, [&] { return seen_.size() >= count; });
    }

    RunLoop loop_;
    std::vector<Seen> seen_;  // on this thread only
};

TEST_F(SimInput, ClicksPassThroughWindowsThatIgnoreTheMouse) {
    // The heads-up window of the front application lies over the checkbox of the one behind.
    user({{"cmd", "click"}, {"x", 150}, {"y", 120}});
    EXPECT_EQ(attribute(60, "under", "AXValue"), 1);
    EXPECT_EQ(desktop().frontmostPid(), 60);
    const auto hits = journalOf("hit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["window"], 600);
    EXPECT_EQ(hits[0]["target"]["element"], "under");

    // One of the program's own windows above it takes the click unless it ignores the mouse; the
    // system-wide look-up of the element there answers the same way.
    struct Case {
        bool ignores;
        bool reachesBelow;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.ignores ? "ignores the mouse" : "takes the mouse");
        use(desktopFrom(kDesk));
        // 96 points square around (148, 128) in the window system's bottom-left space.
        auto window = Window::create(makeRect(100, 800 - 176, 96, 96), NSWindowStyleMaskBorderless,
                                     BackingStoreType::buffered, false);
        window->setLevel(NSScreenSaverWindowLevel);
        window->setIgnoresMouseEvents(c.ignores);
        window->orderFront();
        std::optional<AXUIElement> found;
        const AXError status = AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), 150, 120, found);
        user({{"cmd", "click"}, {"x", 150}, {"y", 120}});
        const auto hit = journalOf("hit").at(0);
        if (c.reachesBelow) {
            EXPECT_EQ(status, kAXErrorSuccess);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->pid(), 60);
            EXPECT_EQ(hit["window"], 600);
            EXPECT_EQ(attribute(60, "under", "AXValue"), 1);
            EXPECT_EQ(desktop().frontmostPid(), 60);
        } else {
            EXPECT_FALSE(found);
            EXPECT_EQ(hit["window"], window->windowNumber());
            EXPECT_EQ(hit["target"], nullptr);
            EXPECT_EQ(attribute(60, "under", "AXValue"), 0);
            EXPECT_EQ(desktop().frontmostPid(), 50);
        }
        // Events for one process go to it, whatever lies above.
        for (CGEventType type : {kCGEventLeftMouseDown, kCGEventLeftMouseUp}) {
            CGEventPostToPid(60, CGEventCreateMouseEvent(type, {150, 120}, kCGMouseButtonLeft));
        }
        EXPECT_EQ(attribute(60, "under", "AXValue"), c.reachesBelow ? 0 : 1);
    }
}

TEST_F(SimInput, AModifierKeyAloneOnlyChangesTheFlags) {
    const auto tap = listen(~CGEventMask{0});
    // Every modifier key, Caps Lock and Function included: flag changes, never a key press.
    for (std::uint16_t code = 54; code <= 63; ++code) {
        seen_.clear();
        user({{"cmd", "key"}, {"keyCode", code}});
        serveUntil(code == 57 ? 1 : 2);
        loop_.runUntil(Clock::now() + std::chrono::milliseconds(20));
        ASSERT_FALSE(seen_.empty()) << code;
        for (const Seen& event : seen_) EXPECT_EQ(event.type, kCGEventFlagsChanged) << code;
    }

    constexpr CGEventFlags cmd = kCGEventFlagMaskCommand;
    constexpr CGEventFlags shift = kCGEventFlagMaskShift;
    struct Case {
        const char* name;
        Json command;
        std::vector<Seen> events;
    };
    const std::vector<Case> cases = {
        {"shift alone: down with its flag, up without",
         {{"cmd", "key"}, {"keyCode", 56}},
         {{kCGEventFlagsChanged, 56, shift}, {kCGEventFlagsChanged, 56, 0}}},
        {"right command",
         {{"cmd", "key"}, {"keyCode", 54}},
         {{kCGEventFlagsChanged, 54, cmd}, {kCGEventFlagsChanged, 54, 0}}},
        {"function", {{"cmd", "key"}, {"keyCode", 63}},
         {{kCGEventFlagsChanged, 63, kCGEventFlagMaskSecondaryFn}, {kCGEventFlagsChanged, 63, 0}}},
        {"caps lock locks: its press alone",
         {{"cmd", "key"}, {"keyCode", 57}},
         {{kCGEventFlagsChanged, 57, kCGEventFlagMaskAlphaShift}}},
        {"cmd+c: the modifier goes down first and up last",
         {{"cmd", "key"}, {"keyCode", 8}, {"flags", cmd}},
         {{kCGEventFlagsChanged, 55, cmd},
          {kCGEventKeyDown, 8, cmd},
          {kCGEventKeyUp, 8, cmd},
          {kCGEventFlagsChanged, 55, 0}}},
        {"cmd+shift+a: released in reverse",
         {{"cmd", "key"}, {"keyCode", 0}, {"flags", cmd | shift}},
         {{kCGEventFlagsChanged, 55, cmd},
          {kCGEventFlagsChanged, 56, cmd | shift},
          {kCGEventKeyDown, 0, cmd | shift},
          {kCGEventKeyUp, 0, cmd | shift},
          {kCGEventFlagsChanged, 56, cmd},
          {kCGEventFlagsChanged, 55, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        user(c.command);
        serveUntil(c.events.size());
        loop_.runUntil(Clock::now() + std::chrono::milliseconds(20));
        EXPECT_EQ(seen_, c.events);
    }
}

TEST_F(SimInput, TheSystemTurnsOffATapWhoseCallbackHoldsOnTooLong) {
    // The first click's callback holds the main thread 2.5 s, past the system's 1 s.
    std::atomic<bool> holding{false};
    bool held = false;
    const auto tap = listen(CGEventMask{1} << kCGEventLeftMouseDown | CGEventMask{1} << kCGEventKeyDown,
                            [&](CGEventType type) {
                                if (type != kCGEventLeftMouseDown || held) return;
                                held = true;
                                holding = true;
                                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                            });
    std::thread hand([&] {
        user({{"cmd", "click"}, {"x", 700}, {"y", 100}});
        while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        user({{"cmd", "key"}, {"keyCode", 53}});  // early in the hold: waits its turn
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        user({{"cmd", "key"}, {"keyCode", 36}});  // past the time-out: lost
    });
    serveUntil(3, std::chrono::seconds(10));
    hand.join();
    loop_.runUntil(Clock::now() + std::chrono::milliseconds(100));
    EXPECT_EQ(seen_, std::vector<Seen>({{kCGEventLeftMouseDown, 0, 0},
                                        {kCGEventKeyDown, 53, 0},
                                        {kCGEventTapDisabledByTimeout, 0, 0}}));
    const auto disabled = journalOf("tapDisabled");
    ASSERT_EQ(disabled.size(), 1u);
    EXPECT_EQ(disabled[0]["notice"], static_cast<std::uint32_t>(kCGEventTapDisabledByTimeout));
    EXPECT_GT(disabled[0]["heldMs"].get<double>(), 1000);

    // Off, it hears nothing until it is enabled again.
    seen_.clear();
    user({{"cmd", "key"}, {"keyCode", 48}});
    loop_.runUntil(Clock::now() + std::chrono::milliseconds(100));
    EXPECT_TRUE(seen_.empty());
    CGEventTapEnable(tap, true);
    EXPECT_EQ(journalOf("tapEnable").back()["enabled"], true);
    user({{"cmd", "key"}, {"keyCode", 48}});
    serveUntil(1);
    EXPECT_EQ(seen_, std::vector<Seen>({{kCGEventKeyDown, 48, 0}}));
    EXPECT_EQ(journalOf("tapDisabled").size(), 1u);  // quick callbacks never trip it
}

TEST_F(SimInput, TheScreenShowsThePointerAndScreenshotsOnlyWhenAsked) {
    // No windows: their titles would load fonts, whose caches only the program's end lets go of.
    use(desktopFrom(R"({"displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "scale": 2, "main": true}]})"));
    EXPECT_EQ(desktop().pointer(), (Point{500, 400}));  // the middle of the main display at first
    user({{"cmd", "move"}, {"x", 520}, {"y", 600}});
    EXPECT_EQ(desktop().pointer(), (Point{520, 600}));
    // Inside the arrow (2, 8) points below its tip, and on its white rim to the left, at scale 2.
    const auto inside = [](const Image& image) { return rgbAt(image, 2 * 522, 2 * 608); };
    const auto rim = [](const Image& image) { return rgbAt(image, 2 * 520 - 1, 2 * 608); };

    const auto screen = desktop().renderDisplay(1);
    ASSERT_TRUE(screen);
    EXPECT_EQ(inside(*screen), 0x000000u);
    EXPECT_EQ(rim(*screen), 0xffffffu);

    const auto shoot = [&](bool showsCursor) {
        capture::SCContentFilter filter;
        filter.display = capture::SCDisplay{1, makeRect(0, 0, 1000, 800)};
        std::optional<Image> shot;
        Semaphore done;
        desktop().captureImage(filter, {showsCursor, 2000, 1600}, [&](std::optional<Image> image, auto) {
            shot = std::move(image);
            done.signal();
        });
        EXPECT_TRUE(done.waitFor(std::chrono::seconds(5)));
        return shot.value_or(Image{});
    };
    const Image with = shoot(true);
    EXPECT_EQ(inside(with), 0x000000u);
    EXPECT_EQ(rim(with), 0xffffffu);
    const Image without = shoot(false);
    EXPECT_EQ(inside(without), kBackground);
    EXPECT_EQ(rim(without), kBackground);

    // Mouse events posted as if from the hardware move it; those for one process and keys do not.
    CGEventPost(kCGHIDEventTap, CGEventCreateMouseEvent(kCGEventMouseMoved, {10, 20}, kCGMouseButtonLeft));
    EXPECT_EQ(desktop().pointer(), (Point{10, 20}));
    CGEventPostToPid(60, CGEventCreateMouseEvent(kCGEventLeftMouseDown, {30, 40}, kCGMouseButtonLeft));
    CGEventPost(kCGHIDEventTap, CGEventCreateKeyboardEvent(0, true));
    EXPECT_EQ(desktop().pointer(), (Point{10, 20}));
    user({{"cmd", "click"}, {"x", 700}, {"y", 100}});
    EXPECT_EQ(desktop().pointer(), (Point{700, 100}));
    // A scenario may put it elsewhere at first.
    use(desktopFrom(R"({"pointer": [5, 6]})"));
    EXPECT_EQ(desktop().pointer(), (Point{5, 6}));
}

}  // namespace
