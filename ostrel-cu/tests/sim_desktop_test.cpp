// The simulated desktop behaves like one: actions and writes change the tree, clicks hit the
// front-most window's deepest element, keys edit the focused text, activation and launch change
// the applications, and the user's input reaches the tap without the program's marker.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/capture_access.h"
#include "platform/event_tap.h"
#include "platform/files.h"
#include "platform/events.h"
#include "platform/run_loop.h"
#include "platform/screens.h"
#include "platform/window_list.h"
#include "platform/workspace.h"
#include "sim/control.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;
using namespace platform;
using Json = nlohmann::json;

// Front (pid 50) owns window 500 with a checkbox, two radio buttons, and a group holding the
// focused text field and a hidden button. Back (pid 60) activates with no delay. It owns window
// 600, which overlaps 500 from (300, 300), and the minimised window 601. Display 2 sits above the
// main one in top-left coordinates. The installed bundles cover a launch after 20 ms, a launch
// failure and one in a user folder. files adds plain entries to /Applications.
constexpr const char* kDesk = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "scale": 2, "main": true},
               {"id": 2, "bounds": [0, -600, 800, 600], "scale": 1}],
  "apps": [
    {"pid": 50, "bundleId": "com.example.front", "name": "Front", "active": true, "windows": [
      {"number": 500, "title": "Form", "frame": [0, 0, 400, 400], "children": [
        {"id": "box", "role": "AXCheckBox", "title": "Wrap", "value": 0, "frame": [10, 10, 100, 20], "actions": ["AXPress"]},
        {"id": "group", "role": "AXGroup", "frame": [10, 50, 300, 200], "children": [
          {"id": "text", "role": "AXTextField", "value": "", "frame": [20, 60, 200, 30], "focused": true},
          {"id": "hidden", "role": "AXButton", "frame": [20, 100, 50, 30], "hidden": true, "actions": ["AXPress"]}
        ]},
        {"id": "r1", "role": "AXRadioButton", "value": 1, "frame": [10, 300, 20, 20], "actions": ["AXPress"]},
        {"id": "r2", "role": "AXRadioButton", "value": 0, "frame": [40, 300, 20, 20], "actions": ["AXPress"]}
      ]}]},
    {"pid": 60, "bundleId": "com.example.back", "name": "Back", "activationDelayMs": 0, "windows": [
      {"number": 600, "title": "Behind", "frame": [300, 300, 400, 400], "children": [
        {"id": "back-box", "role": "AXCheckBox", "value": 0, "frame": [600, 600, 50, 20], "actions": ["AXPress"]}
      ]},
      {"number": 601, "title": "Small", "frame": [800, 0, 100, 100], "minimized": true}]}
  ],
  "installed": [
    {"path": "/Applications/New.app", "bundleId": "com.example.new", "launchDelayMs": 20,
     "app": {"windows": [{"title": "Fresh", "frame": [100, 100, 200, 200]}]}},
    {"path": "/Applications/Broken.app", "bundleId": "com.example.broken", "launchError": "The application is damaged."},
    {"path": "/Users/user/Applications/Mine.app", "bundleId": "com.example.mine"}
  ],
  "files": ["/Applications/.hidden", "/Applications/readme.txt"]
})";

class SimDesktop : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFrom(kDesk));
    }
    // The key must exist, because the optional is dereferenced directly.
    AXUIElement element(Pid pid, const std::string& key) { return *desktop().elementForKey(pid, key); }
    Json attribute(Pid pid, const std::string& key, const std::string& name) {
        // A missing attribute becomes the string "(none)", so a comparison against it fails with a
        // readable value.
        return desktop().attributeJSON(pid, key, name).value_or(Json("(none)"));
    }
    void click(Point at, std::optional<Pid> toPid = std::nullopt) {
        // A full click is a press then a release. With toPid the pair goes to that process;
        // without it, the pair goes through the HID tap as user input and is hit-tested.
        for (CGEventType type : {kCGEventLeftMouseDown, kCGEventLeftMouseUp}) {
            auto event = CGEventCreateMouseEvent(type, at, kCGMouseButtonLeft);
            toPid ? CGEventPostToPid(*toPid, event) : CGEventPost(kCGHIDEventTap, event);
        }
    }
    void typeText(const std::u16string& text, CGEventFlags flags = 0, std::uint16_t key = 0) {
        // Down, then up, with the same text, flags and virtual key code; the text rides on each
        // event as its Unicode string.
        for (bool down : {true, false}) {
            auto event = CGEventCreateKeyboardEvent(key, down);
            CGEventKeyboardSetUnicodeString(event, text);
            CGEventSetFlags(event, flags);
            CGEventPost(kCGHIDEventTap, event);
        }
    }
};

TEST_F(SimDesktop, ActionsAndWritesChangeTheTree) {
    // The press toggles the box from 0 to 1.
    EXPECT_EQ(AXUIElementPerformAction(element(50, "box"), "AXPress"), kAXErrorSuccess);
    EXPECT_EQ(attribute(50, "box", "AXValue"), 1);
    // Only actions listed in the scenario are supported, and box lists AXPress alone.
    EXPECT_EQ(AXUIElementPerformAction(element(50, "box"), "AXShowMenu"), kAXErrorActionUnsupported);
    // Pressing r2 clears r1.
    EXPECT_EQ(AXUIElementPerformAction(element(50, "r2"), "AXPress"), kAXErrorSuccess);
    EXPECT_EQ(attribute(50, "r1", "AXValue"), 0);
    EXPECT_EQ(attribute(50, "r2", "AXValue"), 1);

    EXPECT_EQ(AXUIElementSetAttributeValue(element(50, "text"), "AXValue", std::string("hello")), kAXErrorSuccess);
    EXPECT_EQ(attribute(50, "text", "AXValue"), "hello");
    // A checkbox refuses a string value, while the text field above accepts one.
    EXPECT_EQ(AXUIElementSetAttributeValue(element(50, "box"), "AXValue", std::string("x")), kAXErrorAttributeUnsupported);

    const auto actions = journalOf("performAction");
    // The unsupported action is journaled too, with its status. Attribute writes are not in this
    // journal.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0]["target"], Json({{"pid", 50}, {"element", "box"}, {"role", "AXCheckBox"}}));
    EXPECT_EQ(actions[1]["status"], kAXErrorActionUnsupported);
}

TEST_F(SimDesktop, WindowsMinimiseRaiseAndMove) {
    // Window elements are keyed "window-" plus their number.
    const AXUIElement small = element(60, "window-601");
    EXPECT_EQ(AXUIElementSetAttributeValue(small, "AXMinimized", AXNumber{0, true}), kAXErrorSuccess);
    // Taken after the un-minimise, which brings 601 on screen.
    const auto onScreen = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID);
    std::vector<std::uint32_t> numbers;
    for (const auto& entry : onScreen) numbers.push_back(entry[kCGWindowNumber]);
    EXPECT_EQ(numbers, std::vector<std::uint32_t>({500, 601, 600}));  // raised within its application only
    EXPECT_EQ(AXUIElementSetAttributeValue(small, "AXPosition", AXValue{kAXValueCGPointType, 5, 6}), kAXErrorSuccess);
    EXPECT_EQ(onScreen.size(), 3u);
    // After the move, the full list's second entry must carry the origin (5, 6) with its 100 × 100
    // size unchanged.
    EXPECT_EQ(CGWindowListCopyWindowInfo(kCGWindowListOptionAll, 0)[1][kCGWindowBounds], Json({{"X", 5}, {"Y", 6}, {"Width", 100}, {"Height", 100}}));
}

TEST_F(SimDesktop, ClicksHitTheDeepestVisibleElementOfTheFrontWindow) {
    // (15, 15) lies inside box (x 10 to 110, y 10 to 30), so the click presses it.
    click({15, 15});
    EXPECT_EQ(attribute(50, "box", "AXValue"), 1);
    // Over the hidden button the click lands on the group around it.
    click({30, 110});
    const auto hits = journalOf("hit");
    // Two clicks so far give two hit entries.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1]["target"]["element"], "group");

    // (350, 350) lies in both windows: the front one takes it. Outside it, the one behind does,
    // and its application comes to the front.
    click({350, 350});
    // Window 500 covers (350, 350) from the front, so pid 50 stays frontmost.
    EXPECT_EQ(desktop().frontmostPid(), 50);
    // (620, 610) lies only in window 600, inside back-box (x 600 to 650, y 600 to 620). The box
    // toggles and, with Back's delay of 0, its application and window come forward at once.
    click({620, 610});
    EXPECT_EQ(attribute(60, "back-box", "AXValue"), 1);
    EXPECT_EQ(desktop().frontmostPid(), 60);
    EXPECT_EQ(desktop().windowOrder().front(), 600u);
}

TEST_F(SimDesktop, EventsForOneProcessReachItWithoutActivatingIt) {
    // The same point as a user click that would activate Back, but posted to pid 60 directly.
    click({620, 610}, 60);
    EXPECT_EQ(attribute(60, "back-box", "AXValue"), 1);
    EXPECT_EQ(desktop().frontmostPid(), 50);
    const auto posts = journalOf("post");
    // The down and the up are both journaled as posts, the first addressed to pid 60.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]["to"], 60);
}

TEST_F(SimDesktop, KeysEditTheFocusedText) {
    typeText(u"Hello");
    typeText(u" w\u00f6rld");
    // Typed text follows what is already there.
    EXPECT_EQ(attribute(50, "text", "AXValue"), "Hello w\u00f6rld");
    typeText(u"", kCGEventFlagMaskCommand, 0);  // cmd+a selects everything
    // With everything selected, typing replaces the whole text.
    typeText(u"X");
    EXPECT_EQ(attribute(50, "text", "AXValue"), "X");
    typeText(u"", 0, 51);  // backspace
    // One backspace removes the single X.
    EXPECT_EQ(attribute(50, "text", "AXValue"), "");
    // Without the accessibility permission posted events are dropped.
    desktop().setPermissions(false, std::nullopt);
    typeText(u"lost");
    EXPECT_EQ(attribute(50, "text", "AXValue"), "");
}

// Back activates at once here; the time activation takes is tested on its own.
TEST_F(SimDesktop, ActivationAndQuitChangeTheFrontmostApplication) {
    // With Back's delay of 0, both the frontmost application and the window order change at once.
    EXPECT_TRUE(workspace::activate(60, 0));
    EXPECT_EQ(workspace::frontmostApplication()->processIdentifier, 60);
    EXPECT_EQ(desktop().windowOrder().front(), 600u);
    // No such process: activate reports false.
    EXPECT_FALSE(workspace::activate(12345, 0));
    // Quitting the front application gives the front back to pid 50 and removes 60 from the
    // running list.
    sim::applyControlCommand(desktop(), {{"cmd", "quit"}, {"bundleId", "com.example.back"}});
    EXPECT_EQ(workspace::frontmostApplication()->processIdentifier, 50);
    EXPECT_EQ(workspace::runningApplication(60), std::nullopt);
    EXPECT_EQ(workspace::runningApplications().size(), 1u);
}

TEST_F(SimDesktop, LaunchStartsAnInstalledBundle) {
    struct Outcome {
        std::optional<RunningApplication> app;
        std::optional<PlatformErrorDescription> error;
    };
    // Blocks until the completion handler fires or 5 s pass. The handler writes into this call's
    // locals by reference, so the wait must come before returning.
    const auto open = [](const std::string& url, bool activates) {
        Semaphore done;
        Outcome outcome;
        workspace::openApplication(url, OpenConfiguration{activates}, [&](auto app, auto error) {
            outcome = Outcome{app, error};
            done.signal();
        });
        EXPECT_TRUE(done.waitFor(std::chrono::seconds(5)));
        return outcome;
    };
    EXPECT_EQ(workspace::urlForApplicationWithBundleIdentifier("com.example.new"), "/Applications/New.app");
    // Launched without activation, the new application runs but pid 50 keeps the front.
    const Outcome launched = open("/Applications/New.app", false);
    ASSERT_TRUE(launched.app);
    EXPECT_EQ(launched.app->bundleIdentifier, "com.example.new");
    // The scenario gives New no name; the expected name matches the bundle's file name.
    EXPECT_EQ(launched.app->localizedName, "New");
    EXPECT_EQ(workspace::frontmostApplication()->processIdentifier, 50);
    // Opening a running bundle again gives the same process, and with activation it now comes
    // forward.
    EXPECT_EQ(open("/Applications/New.app", true).app->processIdentifier, launched.app->processIdentifier);
    EXPECT_EQ(workspace::frontmostApplication()->processIdentifier, launched.app->processIdentifier);
    // The launchError text comes back as the error's description.
    EXPECT_EQ(open("/Applications/Broken.app", true).error->localizedDescription, "The application is damaged.");
    // A path with no installed bundle also ends in an error.
    EXPECT_TRUE(open("/Applications/Missing.app", true).error);
}

TEST_F(SimDesktop, FoldersListTheirDirectContents) {
    // Entries come in scenario order, installed bundles before plain files, and the dot file is
    // included. Mine.app lives in another folder, so it is not listed here.
    EXPECT_EQ(files::contentsOfDirectory("/Applications"),
              std::vector<std::string>({"/Applications/New.app", "/Applications/Broken.app", "/Applications/.hidden",
                                        "/Applications/readme.txt"}));
    // A known but empty folder gives an empty list; an unknown folder gives nullopt instead.
    EXPECT_EQ(files::contentsOfDirectory("/System/Applications"), std::vector<std::string>());
    // A trailing slash still finds the folder, and entries come without a doubled slash.
    EXPECT_EQ(files::contentsOfDirectory("/Users/user/Applications/"), std::vector<std::string>({"/Users/user/Applications/Mine.app"}));
    EXPECT_EQ(files::contentsOfDirectory("/Nowhere"), std::nullopt);
    EXPECT_EQ(files::bundleIdentifier("/Applications/New.app"), "com.example.new");
    // A plain file has no bundle identifier.
    EXPECT_EQ(files::bundleIdentifier("/Applications/readme.txt"), std::nullopt);
}

TEST_F(SimDesktop, WindowTitlesInTheListNeedScreenRecording) {
    EXPECT_EQ(CGWindowListCopyWindowInfo(kCGWindowListOptionAll, 0)[0][kCGWindowName], "Form");
    desktop().setPermissions(std::nullopt, false);
    // Without screen recording, the entry loses its name key entirely rather than holding an empty
    // title.
    EXPECT_FALSE(CGWindowListCopyWindowInfo(kCGWindowListOptionAll, 0)[0].contains(kCGWindowName));
}

TEST_F(SimDesktop, ScreensUseTheWindowSystemsBottomLeftSpace) {
    const auto all = screens::screens();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].frame, makeRect(0, 0, 1000, 800));
    // Screen frames use a bottom-left origin. Display 2, at top-left y = -600 and 600 high, over a
    // main display 800 high, gets y = 800 - (-600) - 600 = 800.
    EXPECT_EQ(all[1].frame, makeRect(0, 800, 800, 600));  // above the main screen
    EXPECT_EQ(all[1].screenNumber, 2u);
    EXPECT_EQ(screens::mainScreen()->backingScaleFactor, 2);
}

TEST_F(SimDesktop, TheTapSeesTheUsersEventsAndTheProgramsMarkedOnes) {
    RunLoop loop;
    std::vector<std::pair<CGEventType, std::int64_t>> seen;  // on this thread only
    desktop().setPermissions(false, std::nullopt);
    EXPECT_EQ(CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly, ~0ull, nullptr, nullptr),
              nullptr);
    desktop().setPermissions(true, std::nullopt);
    // Listens to mouse-down and key-down only, so the ups never reach the callback. Each event is
    // recorded with its source user data.
    auto tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
                                CGEventMask{1} << kCGEventLeftMouseDown | CGEventMask{1} << kCGEventKeyDown,
                                [&](CGEventTapProxy, CGEventType type, const CGEventRef& event, void*) {
                                    seen.emplace_back(type, CGEventGetIntegerValueField(event, kCGEventSourceUserData));
                                    return event;
                                },
                                nullptr);
    ASSERT_NE(tap, nullptr);
    // Events reach the callback only while loop runs, which happens after the user thread and the
    // posts are done.
    loop.addSource(CFMachPortCreateRunLoopSource(tap, 0));
    CGEventTapEnable(tap, true);

    std::thread user([&] {
        // Control commands feed input as the user's, on another thread: one click and two
        // keystrokes, all with user data 0.
        sim::applyControlCommand(desktop(), {{"cmd", "click"}, {"x", 15}, {"y", 15}});
        sim::applyControlCommand(desktop(), {{"cmd", "type"}, {"text", "ab"}});
    });
    user.join();
    // The same marked event goes once through the HID tap and once straight to pid 50; only the
    // first reaches the tap.
    auto marked = CGEventCreateMouseEvent(kCGEventLeftMouseDown, {15, 15}, kCGMouseButtonLeft);
    CGEventSetIntegerValueField(marked, kCGEventSourceUserData, 77);
    CGEventPost(kCGHIDEventTap, marked);
    CGEventPostToPid(50, marked);  // straight to the process: past the session's taps

    // Waits for four events: the user's mouse-down, the two key-downs and the marked mouse-down.
    loop.runUntil(Clock::now() + std::chrono::seconds(5), [&] { return seen.size() >= 4; });
    using Seen = std::vector<std::pair<CGEventType, std::int64_t>>;
    EXPECT_EQ(seen, Seen({{kCGEventLeftMouseDown, 0}, {kCGEventKeyDown, 0}, {kCGEventKeyDown, 0}, {kCGEventLeftMouseDown, 77}}));
    // The user's typing still reaches the focused field.
    EXPECT_EQ(attribute(50, "text", "AXValue"), "ab");
}

TEST_F(SimDesktop, ControlChannelAppliesLinesFromAFileOrAFifo) {
    // A regular file opened for append and a FIFO each carry the same four lines.
    for (const bool fifo : {false, true}) {
        use(desktopFrom(kDesk));
        TempDir dir;
        const std::string path = dir.path("control");
        if (fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            dir.write("control", "");
        }
        sim::ControlChannel channel(desktop_, path);
        {
            // Opening a FIFO for writing waits for the channel to open it.
            std::ofstream out(path, std::ios::app);
            out << Json({{"cmd", "permissions"}, {"screenRecording", false}}).dump() << "\n" << std::flush;
            // A line that is not JSON and an unknown command each give a controlError without
            // stopping the channel, so the sync after them still applies.
            out << "not json\n{\"cmd\":\"fly\"}\n" << std::flush;
            out << Json({{"cmd", "sync"}, {"token", 1}}).dump() << "\n" << std::flush;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (journalOf("control").size() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Stops the channel before the counts are checked.
        channel.stop();
        EXPECT_EQ(journalOf("control").size(), 2u) << fifo;
        EXPECT_EQ(journalOf("controlError").size(), 2u) << fifo;
        // The permissions line turned screen recording off.
        EXPECT_FALSE(CGPreflightScreenCaptureAccess()) << fifo;
    }
}

TEST(SimScenario, RefusesMalformedScenarios) {
    // Each one is refused: a top-level array, a frame of three numbers, a window number used
    // twice, an unknown policy, negative activation and fill delays, and a reference to an element
    // that does not exist.
    for (const char* scenario : {R"([])", R"({"apps": [{"windows": [{"frame": [1, 2, 3]}]}]})",
                                 R"({"apps": [{"windows": [{"number": 5}, {"number": 5}]}]})",
                                 R"({"apps": [{"policy": "odd"}]})",
                                 R"({"apps": [{"activationDelayMs": -1}]})", R"({"apps": [{"fillDelayMs": -1}]})",
                                 R"({"apps": [{"windows": [{"attributes": {"AXTitleUIElement": {"ref": "nowhere"}}}]}]})"}) {
        EXPECT_THROW(sim::Desktop::fromScenario(Json::parse(scenario)), std::runtime_error) << scenario;
    }
    // The built-in scenario must itself be valid.
    EXPECT_NO_THROW(sim::Desktop::builtIn());
}

}  // namespace
