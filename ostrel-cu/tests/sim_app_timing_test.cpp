// Applications on the simulated desktop take their time as real ones do: the system-wide look-ups
// wait with the application that owns the element, activation comes after a delay, and lazy trees
// fill a while after they are asked for.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/accessibility.h"
#include "platform/workspace.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;
using namespace platform;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Six applications, each with one timing trait. Pid 10 is in front with a focused field, and 20
// never answers. Pids 30 and 40 activate 400 ms and 100 ms after being asked. Pid 50 has a lazy
// button that fills 300 ms after the full tree is asked for, and 60 fills with no delay. With a
// hangScale of 0.1, a 6 s time-out really lasts 600 ms.
constexpr const char* kApps = R"({
  "apps": [
    {"pid": 10, "bundleId": "com.example.front", "name": "Front", "active": true, "activationDelayMs": 0,
     "windows": [{"number": 100, "title": "Front", "frame": [0, 0, 300, 300], "children": [
       {"id": "field", "role": "AXTextField", "value": "", "frame": [10, 10, 100, 20], "focused": true}]}]},
    {"pid": 20, "bundleId": "com.example.hung", "name": "Hung", "responsive": false,
     "windows": [{"number": 200, "title": "Hung", "frame": [400, 0, 300, 300], "children": [
       {"id": "stuck", "role": "AXTextField", "value": "", "frame": [410, 10, 100, 20], "focused": true}]}]},
    {"pid": 30, "bundleId": "com.example.slow", "name": "Slow", "activationDelayMs": 400,
     "windows": [{"number": 300, "title": "Slow", "frame": [0, 400, 300, 300]}]},
    {"pid": 40, "bundleId": "com.example.quick", "name": "Quick", "activationDelayMs": 100,
     "windows": [{"number": 400, "title": "Quick", "frame": [400, 400, 300, 300]}]},
    {"pid": 50, "bundleId": "com.example.lazy", "name": "Lazy", "fillDelayMs": 300,
     "settable": ["AXManualAccessibility", "AXEnhancedUserInterface"],
     "windows": [{"number": 500, "title": "Lazy", "frame": [800, 0, 300, 300], "children": [
       {"id": "plain", "role": "AXButton", "title": "Plain", "frame": [810, 10, 50, 20]},
       {"id": "late", "role": "AXButton", "title": "Late", "frame": [810, 40, 50, 20], "lazy": true}]}]},
    {"pid": 60, "bundleId": "com.example.eager", "name": "Eager", "fillDelayMs": 0,
     "settable": ["AXManualAccessibility"],
     "windows": [{"number": 600, "title": "Eager", "frame": [800, 400, 300, 300], "children": [
       {"id": "early", "role": "AXButton", "title": "Early", "frame": [810, 410, 50, 20], "lazy": true}]}]}
  ],
  "hangScale": 0.1
})";

class AppTiming : public SimTest {
protected:
    // The base SetUp runs first, so globals are reset before the desktop is installed.
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFrom(kApps));
    }

    // Waits (bounded) until the condition holds; gives how long that took.
    template <typename Condition>
    Clock::duration waitUntil(Clock::time_point start, Condition condition) {
        // Time runs from the start the caller took before it asked, not from this call, so time
        // between the request and this call counts. The 5 s bound stops a condition that never
        // comes.
        const auto deadline = start + 5s;
        while (!condition() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
        // A condition still false at the deadline fails the test here, and the time returned is
        // then about 5 s.
        EXPECT_TRUE(condition());
        return Clock::now() - start;
    }

    // Reads AXChildren of the element keyed window in application pid; no value counts as 0. The
    // key must name an existing element, because the result of elementForKey is dereferenced
    // directly.
    std::size_t childCount(Pid pid, const std::string& window) {
        std::optional<AXAnyValue> children;
        (void)AXUIElementCopyAttributeValue(*desktop().elementForKey(pid, window), "AXChildren", children);
        return children ? std::get<std::vector<AXUIElement>>(*children).size() : 0;
    }
};

// One row: what to look up, which pid is set in front first, the status expected, and which
// application, if any, the look-up must wait on.
struct Lookup {
    const char* what;
    Pid front;
    AXError status;
    std::optional<Pid> waitedFor;  // the application the caller waited with
};

// Runs one system-wide look-up by name. "focused" and "application" read attributes of the
// system-wide element, and every other name asks for the element at a point. Only "focused" and
// the point look-ups fill found; "application" returns just the status.
AXError lookUp(const std::string& what, std::optional<AXUIElement>& found) {
    const AXUIElement systemWide = AXUIElementCreateSystemWide();
    if (what == "focused") {
        std::optional<AXAnyValue> value;
        const AXError status = AXUIElementCopyAttributeValue(systemWide, "AXFocusedUIElement", value);
        if (value) found = std::get<AXUIElement>(*value);
        return status;
    }
    if (what == "application") {
        std::optional<AXAnyValue> value;
        return AXUIElementCopyAttributeValue(systemWide, "AXFocusedApplication", value);
    }
    // All points are at y = 20. x = 450 falls in the hung app's window 200 (x 400 to 700), and 20
    // falls in the front window 100 (x 0 to 300). x = 1300 is past every window, whose right edges
    // reach 1100 at most.
    const float x = what == "hung window" ? 450 : what == "front window" ? 20 : 1300;
    return AXUIElementCopyElementAtPosition(systemWide, x, 20, found);
}

TEST_F(AppTiming, SystemWideLookUpsWaitWithTheApplicationThatAnswers) {
    // The wait follows who owns the answer, not who is in front. With 20 in front, a point in pid
    // 10's window answers at once, while with 10 in front a point in 20's window still waits on
    // 20.
    const std::vector<Lookup> cases = {
        {"focused", 10, kAXErrorSuccess, std::nullopt},
        {"focused", 20, kAXErrorCannotComplete, 20},
        {"front window", 20, kAXErrorSuccess, std::nullopt},
        {"hung window", 10, kAXErrorCannotComplete, 20},
        {"nowhere", 20, kAXErrorNoValue, std::nullopt},
        // The system knows the focused application without asking it.
        {"application", 20, kAXErrorSuccess, std::nullopt},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(c.front) + " in front");
        // Each case gets a fresh desktop, so the journal holds only this look-up's time-outs.
        use(desktopFrom(kApps));
        desktop().setFrontmost(c.front);
        std::optional<AXUIElement> found;
        const auto start = Clock::now();
        EXPECT_EQ(lookUp(c.what, found), c.status);
        const auto took = Clock::now() - start;
        const auto waits = journalOf("axTimeout");
        if (!c.waitedFor) {
            EXPECT_TRUE(waits.empty());
            continue;
        }
        // A look-up that timed out leaves found empty.
        EXPECT_FALSE(found);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0]["pid"], *c.waitedFor);
        // The platform's default time-out, shortened by the scenario's hang scale.
        EXPECT_FLOAT_EQ(waits[0]["seconds"].get<float>(), 6.0f);
        // 6 s times the hangScale of 0.1 gives the 600 ms the call must at least take.
        EXPECT_GE(took, 600ms);
    }
}

// The system-wide messaging time-out replaces the default for both kinds of look-up. Each journals
// 2.5 s and really waits 2.5 × 0.1 = 250 ms, so the two together take at least 500 ms.
TEST_F(AppTiming, SystemWideLookUpsHonourItsMessagingTimeout) {
    desktop().setFrontmost(20);
    ASSERT_EQ(AXUIElementSetMessagingTimeout(AXUIElementCreateSystemWide(), 2.5f), kAXErrorSuccess);
    std::optional<AXUIElement> found;
    const auto start = Clock::now();
    EXPECT_EQ(lookUp("focused", found), kAXErrorCannotComplete);
    EXPECT_EQ(lookUp("hung window", found), kAXErrorCannotComplete);
    EXPECT_GE(Clock::now() - start, 500ms);
    const auto waits = journalOf("axTimeout");
    ASSERT_EQ(waits.size(), 2u);
    for (const Json& wait : waits) EXPECT_FLOAT_EQ(wait["seconds"].get<float>(), 2.5f);
}

TEST_F(AppTiming, AnActivationComesAfterTheApplicationsDelay) {
    // Both ways of asking; the front changes only when the delay has passed.
    const std::vector<std::pair<const char*, std::function<void()>>> asks = {
        {"activate", [] { EXPECT_TRUE(workspace::activate(30, 0)); }},
        {"AXFrontmost", [] {
             EXPECT_EQ(AXUIElementSetAttributeValue(AXUIElementCreateApplication(30), "AXFrontmost", AXNumber{1, true}),
                       kAXErrorSuccess);
         }},
    };
    for (const auto& [how, ask] : asks) {
        SCOPED_TRACE(how);
        use(desktopFrom(kApps));
        const auto start = Clock::now();
        ask();
        // Timed from before the ask, so a front that changed inside pid 30's 400 ms fails. Once 30
        // is in front, its window 300 must also lead the window order.
        EXPECT_GE(waitUntil(start, [&] { return desktop().frontmostPid() == 30; }), 400ms);
        EXPECT_EQ(desktop().windowOrder().front(), 300u);
    }
}

// Two applications asked for one after the other, in either order: only the second comes to the
// front, its own delay after it was asked. The first one's timer, out of date, moves nothing.
TEST_F(AppTiming, TheLastActivationAskedForWins) {
    struct Case {
        Pid first, second;
        Clock::duration secondDelay;
    };
    // One pair for each order: 30 (400 ms) then 40 (100 ms), and 40 then 30. secondDelay is the
    // second application's own activationDelayMs.
    for (const Case& c : std::vector<Case>{{30, 40, 100ms}, {40, 30, 400ms}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        use(desktopFrom(kApps));
        const auto start = Clock::now();
        EXPECT_TRUE(workspace::activate(c.first, 0));
        const auto secondAsked = Clock::now();
        EXPECT_TRUE(workspace::activate(c.second, 0));
        // Until well after both timers were due (400 ms), and the second one has come.
        std::vector<std::optional<Pid>> fronts{desktop().frontmostPid()};
        auto secondCame = start;
        // Watches for at least 900 ms, past both timers, so a stale first timer that fires late is
        // still seen. It goes on past that only until the second application arrives, up to 5 s.
        // The 1 ms poll catches a front that holds only briefly.
        while (Clock::now() < start + 900ms || (fronts.back() != c.second && Clock::now() < start + 5s)) {
            const auto front = desktop().frontmostPid();
            if (front != fronts.back()) {
                fronts.push_back(front);
                if (front == c.second) secondCame = Clock::now();
            }
            std::this_thread::sleep_for(1ms);
        }
        // Exactly two fronts: the starting pid 10, then the second. For 30 then 40, pid 30's timer
        // comes due at 400 ms, after 40 has come, and must not pull 30 forward.
        EXPECT_EQ(fronts, (std::vector<std::optional<Pid>>{10, c.second}));
        // Measured from the second request, not from start.
        EXPECT_GE(secondCame - secondAsked, c.secondDelay);
    }
}

// Asked again and again while on their way, an activation and the filling of a full tree still come
// their delay after the first request: no repeat puts them off.
TEST_F(AppTiming, RequestsRepeatedOnTheWayDoNotPutItOff) {
    const auto activate = [] { EXPECT_TRUE(workspace::activate(30, 0)); };
    // Makes a closure that writes 1 to the named attribute of application pid's element.
    const auto setOnApp = [](Pid pid, const char* attribute) {
        return [pid, attribute] {
            EXPECT_EQ(AXUIElementSetAttributeValue(AXUIElementCreateApplication(pid), attribute, AXNumber{1, true}),
                      kAXErrorSuccess);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> first, again;
        std::function<bool()> arrived;
        Clock::duration delay;
    };
    const auto inFront = [this] { return desktop().frontmostPid() == 30; };
    // Pid 50's window has one plain child until the lazy one arrives, so two children means the
    // tree is filled.
    const auto filled = [this] { return childCount(50, "window-500") == 2; };
    // The second and fourth rows repeat by another route than the first request, so both routes
    // must share one pending delay.
    const std::vector<Case> cases = {
        {"activate", activate, activate, inFront, 400ms},
        {"AXFrontmost after activate", activate, setOnApp(30, "AXFrontmost"), inFront, 400ms},
        {"AXManualAccessibility", setOnApp(50, "AXManualAccessibility"), setOnApp(50, "AXManualAccessibility"), filled,
         300ms},
        {"AXEnhancedUserInterface after AXManualAccessibility", setOnApp(50, "AXManualAccessibility"),
         setOnApp(50, "AXEnhancedUserInterface"), filled, 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(desktopFrom(kApps));
        const auto start = Clock::now();
        c.first();
        // Far more often than the delay: a delay started again by each repeat would never end.
        while (!c.arrived() && Clock::now() < start + 5s) {
            std::this_thread::sleep_for(5ms);
            c.again();
        }
        // A repeat that restarted the delay would keep arrived false until the 5 s bound, and this
        // check would fail.
        EXPECT_TRUE(c.arrived());
        // Measured from the first request.
        EXPECT_GE(Clock::now() - start, c.delay);
    }
}

TEST_F(AppTiming, LazyElementsAppearTheFillDelayAfterTheFullTreeIsAsked) {
    // Not asked: nothing fills, however long one waits.
    std::this_thread::sleep_for(400ms);
    // Only the plain button is there.
    EXPECT_EQ(childCount(50, "window-500"), 1u);
    std::optional<AXUIElement> found;
    // (820, 50) falls inside the late button's frame (x 810 to 860, y 40 to 60). While that button
    // is absent, the hit lands on the window itself.
    EXPECT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateApplication(50), 820, 50, found), kAXErrorSuccess);
    EXPECT_EQ(found, desktop().elementForKey(50, "window-500"));

    const auto start = Clock::now();
    ASSERT_EQ(AXUIElementSetAttributeValue(AXUIElementCreateApplication(50), "AXManualAccessibility", AXNumber{1, true}),
              kAXErrorSuccess);
    // At least pid 50's fill delay of 300 ms after the write to AXManualAccessibility.
    EXPECT_GE(waitUntil(start, [&] { return childCount(50, "window-500") == 2; }), 300ms);
    EXPECT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateApplication(50), 820, 50, found), kAXErrorSuccess);
    // The same point now finds the late button.
    EXPECT_EQ(found, desktop().elementForKey(50, "late"));

    // A fill delay of 0: there at once.
    ASSERT_EQ(AXUIElementSetAttributeValue(AXUIElementCreateApplication(60), "AXManualAccessibility", AXNumber{1, true}),
              kAXErrorSuccess);
    // Pid 60's only child is lazy, so a count of 1 right after the write shows it came with no
    // wait.
    EXPECT_EQ(childCount(60, "window-600"), 1u);
}

}  // namespace
