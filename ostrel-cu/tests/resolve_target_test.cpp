// Target resolution for each kind of target, its errors, its keys and the one-time request for a
// full accessibility tree.
#include <gtest/gtest.h>

#include "ax_readers.h"
#include "error.h"
#include "resolve_target.h"
#include "sim_fixture.h"
#include "target.h"

namespace {

using namespace testsupport;
using ostrel::Json;

// Every test in this fixture starts from the desktop described in resolve.json.
class ResolveTarget : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFromFile("resolve.json"));
    }

    std::string titleOf(const platform::AXUIElement& element) {
        return ostrel::axString(element, "AXTitle").value_or("(none)");
    }
};

// The name and title are joined by one NUL byte; for example, label("Editor", "Main") is 11 bytes.
// std::string(1, '\0') is needed because a "\0" literal would append nothing.
std::string label(const std::string& name, const std::string& title) { return name + std::string(1, '\0') + title; }

// Empty and display targets resolve to the frontmost application's focused window. App targets
// resolve by bundle id, and window targets by window-list number. windowNumber is 0 when the root
// is the application element or its number was unreadable.
TEST_F(ResolveTarget, ResolvesEachKindOfTarget) {
    struct Case {
        Json target;
        platform::Pid pid;
        std::uint32_t windowNumber;
        std::string appId;
        std::string label;
    };
    const std::vector<Case> cases = {
        {Json::object(), 600, 11, "com.example.editor", label("Editor", "Main")},
        {{{"kind", "display"}, {"id", "7"}}, 600, 11, "com.example.editor", label("Editor", "Main")},
        // The instance with more windows; its focused window.
        {{{"kind", "app"}, {"id", "com.example.viewer"}}, 701, 32, "com.example.viewer", label("Viewer", "Two")},
        // No windows: the application element, titled by the application.
        {{{"kind", "app"}, {"id", "com.example.daemon"}}, 800, 0, "com.example.daemon", label("Daemon", "Daemon")},
        {{{"kind", "window"}, {"id", "11"}}, 600, 11, "com.example.editor", label("Editor", "Main")},
        {{{"kind", "window"}, {"id", "12"}}, 600, 12, "com.example.editor", label("Editor", "Minimised")},
        // The window's number cannot be read through accessibility; its title from the window list matches.
        {{{"kind", "window"}, {"id", "14"}}, 600, 0, "com.example.editor", label("Editor", "Found by title")},
        // Two windows titled alike: the one whose number was asked for, not the front one.
        {{{"kind", "window"}, {"id", "62"}}, 960, 62, "com.example.notes", label("Notes", "Untitled")},
        {{{"kind", "window"}, {"id", "61"}}, 960, 61, "com.example.notes", label("Notes", "Untitled")},
        // An application without a bundle id is named by its pid.
        {{{"kind", "window"}, {"id", "51"}}, 950, 51, "950", label("Anonymous", "Untitled")},
        // An unknown kind: the frontmost application's element itself.
        {{{"kind", "menu"}}, 600, 0, "com.example.editor", label("Editor", "Editor")},
    };
    for (const Case& c : cases) {
        const ostrel::ResolvedTarget resolved = ostrel::resolveAXTarget(c.target);
        EXPECT_EQ(resolved.pid, c.pid) << c.target.dump();
        EXPECT_EQ(resolved.windowNumber, c.windowNumber) << c.target.dump();
        EXPECT_EQ(resolved.appId, c.appId) << c.target.dump();
        EXPECT_EQ(resolved.label, c.label) << c.target.dump();
        // Every resolved root carries a 0.5 s messaging timeout.
        EXPECT_FLOAT_EQ(resolved.rootElement.messagingTimeout(), 0.5f) << c.target.dump();
    }
}

// Returns the code and message of the OstrelError thrown. If nothing is thrown it returns {0,
// "(resolved)"}, so an unexpected success shows plainly in the comparison. Other exception types
// propagate and fail the test.
std::pair<int, std::string> failure(const Json& target) {
    try {
        (void)ostrel::resolveAXTarget(target);
    } catch (const ostrel::OstrelError& error) {
        return {error.code(), error.message()};
    }
    return {0, "(resolved)"};
}

// Code 1 means no application, 2 means no usable window-list entry, and 4 means a listed window
// with no accessibility element. 4294967307 is 2^32 + 11, so a parse that wrapped to 32 bits would
// find window 11.
TEST_F(ResolveTarget, FailsWithTheCodeAndMessageOfEachError) {
    struct Case {
        Json target;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"kind", "app"}, {"id", "com.example.nothing"}}, 1, "application not found: com.example.nothing"},
        {{{"kind", "app"}, {"id", "com.example.gone"}}, 1, "application not found: com.example.gone"},
        {{{"kind", "app"}}, 1, "application not found: primary"},
        {{{"kind", "window"}, {"id", "abc"}}, 2, "window not found: abc"},
        {{{"kind", "window"}, {"id", "99999"}}, 2, "window not found: 99999"},
        {{{"kind", "window"}, {"id", "-11"}}, 2, "window not found: -11"},
        {{{"kind", "window"}, {"id", "4294967307"}}, 2, "window not found: 4294967307"},
        // A number is not text: the id counts as "primary".
        {{{"kind", "window"}, {"id", 11}}, 2, "window not found: primary"},
        // Desktop elements are left out of the window list used to find the process.
        {{{"kind", "window"}, {"id", "15"}}, 2, "window not found: 15"},
        {{{"kind", "window"}, {"id", "13"}}, 4, "AX window not found"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.target), std::make_pair(c.code, c.message)) << c.target.dump();
}

TEST_F(ResolveTarget, WithoutTheWindowTitleAWindowWhoseNumberIsUnreadableIsNotFound) {
    // Without screen recording, window-list titles are unreadable, so window 14 can be matched
    // neither by number nor by title.
    desktop().setPermissions(std::nullopt, false);  // window-list titles need screen recording
    EXPECT_EQ(failure({{"kind", "window"}, {"id", "14"}}), std::make_pair(4, std::string("AX window not found")));
}

TEST_F(ResolveTarget, NeedsAFrontmostApplicationForDisplayAndOtherKinds) {
    desktop().setFrontmost(std::nullopt);
    EXPECT_EQ(failure(Json::object()), std::make_pair(3, std::string("no frontmost application")));
    EXPECT_EQ(failure({{"kind", "menu"}}), std::make_pair(3, std::string("no frontmost application")));
    // An app target by id needs no frontmost application.
    EXPECT_EQ(ostrel::resolveAXTarget({{"kind", "app"}, {"id", "com.example.editor"}}).pid, 600);
}

TEST_F(ResolveTarget, DisplayTargetNeedsAFocusedWindow) {
    // Pid 800 has no window, so its focused window cannot be read.
    desktop().setFrontmost(800);  // the daemon has no window
    EXPECT_EQ(failure(Json::object()), std::make_pair(5, std::string("frontmost application has no focused AX window")));
}

TEST_F(ResolveTarget, SetsTheMessagingTimeoutOnTheApplicationAndTheRoot) {
    (void)ostrel::resolveAXTarget({{"kind", "window"}, {"id", "12"}});
    // Two entries are expected, in order: the application element first, then the window root.
    const auto timeouts = journalOf("messagingTimeout");
    ASSERT_EQ(timeouts.size(), 2u);
    EXPECT_EQ(timeouts[0]["target"], Json({{"pid", 600}, {"element", "app"}}));
    EXPECT_EQ(timeouts[1]["target"]["element"], "window-12");
    for (const Json& entry : timeouts) EXPECT_FLOAT_EQ(entry["seconds"].get<float>(), 0.5f);
}

TEST(TargetKey, IsTheKindAndTheIdWithTheirDefaults) {
    // The kind defaults to "display" and the id to "primary"; a non-string kind or id also falls
    // back to these. "0012" keeps its zeros, and an empty id stays empty.
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json::object(), "display:primary"},
        {{{"kind", "app"}, {"id", "com.x"}}, "app:com.x"},
        {{{"kind", "window"}, {"id", "0012"}}, "window:0012"},
        {{{"kind", 5}, {"id", 7}}, "display:primary"},
        {{{"kind", "menu"}}, "menu:primary"},
        {{{"id", ""}}, "display:"},
    };
    for (const auto& [target, key] : cases) EXPECT_EQ(ostrel::targetKey(target), key) << target.dump();
}

// Trees that fill only when asked, for enableFullAccessibility.
std::string treeScenario(const std::string& settable, int lazyChildren, int plainChildren) {
    // One application, pid 70, with one window. Lazy children fill only after a full-tree request,
    // plain ones are there from the start.
    Json window = {{"number", 70}, {"title", "W"}, {"frame", {0, 0, 500, 500}}, {"children", Json::array()}};
    for (int i = 0; i < lazyChildren; ++i) {
        window["children"].push_back({{"role", "AXStaticText"}, {"value", "l"}, {"frame", {0, i, 10, 1}}, {"lazy", true}});
    }
    for (int i = 0; i < plainChildren; ++i) {
        window["children"].push_back({{"role", "AXStaticText"}, {"value", "p"}, {"frame", {20, i, 10, 1}}});
    }
    Json app = {{"pid", 70}, {"bundleId", "com.example.tree"}, {"name", "Tree"}, {"active", true}, {"windows", {window}}};
    // settable names the one attribute the application accepts. Left empty, every full-tree
    // request is refused.
    if (!settable.empty()) app["settable"] = {settable};
    return Json({{"apps", {app}}}).dump();
}

class FullAccessibility : public SimTest {
protected:
    // Resolves the application and gives how long it took.
    std::chrono::milliseconds timeResolve() {
        const auto start = std::chrono::steady_clock::now();
        (void)ostrel::resolveAXTarget({{"kind", "app"}, {"id", "com.example.tree"}});
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // Each setAttribute journal entry becomes "attribute=status", for example
    // "AXManualAccessibility=0". A refused attempt shows a nonzero status.
    std::vector<std::string> attributesSet() {
        std::vector<std::string> out;
        for (const Json& entry : journalOf("setAttribute")) out.push_back(entry["attribute"].get<std::string>() + "=" + std::to_string(entry["status"].get<int>()));
        return out;
    }
};

TEST_F(FullAccessibility, AsksAThinTreeToFillAndWaitsOnlyUntilItDoes) {
    use(desktopFrom(treeScenario("AXManualAccessibility", 20, 0)));
    EXPECT_LT(timeResolve(), std::chrono::milliseconds(1400));
    EXPECT_EQ(attributesSet(), std::vector<std::string>({"AXManualAccessibility=0"}));
    // 22 = the application + its window + the 20 lazy children now filled. The count includes the
    // element it starts from.
    EXPECT_EQ(ostrel::quickCount(platform::AXUIElementCreateApplication(70), 36), 22);
}

TEST_F(FullAccessibility, FallsBackToTheEnhancedInterfaceAttribute) {
    use(desktopFrom(treeScenario("AXEnhancedUserInterface", 20, 0)));
    (void)timeResolve();
    // The manual attribute is tried first and refused, then the enhanced one is accepted.
    EXPECT_EQ(attributesSet(), std::vector<std::string>({"AXManualAccessibility=-25205", "AXEnhancedUserInterface=0"}));
}

TEST_F(FullAccessibility, LeavesARichTreeAlone) {
    use(desktopFrom(treeScenario("AXManualAccessibility", 0, 12)));
    (void)timeResolve();
    // Twelve plain children already count as full, so no request is made.
    EXPECT_TRUE(attributesSet().empty());
}

TEST_F(FullAccessibility, DoesNotWaitWhenTheRequestFails) {
    use(desktopFrom(treeScenario("", 20, 0)));
    // Both attempts are refused, and resolution returns without waiting for the tree to fill.
    EXPECT_LT(timeResolve(), std::chrono::milliseconds(1000));
    EXPECT_EQ(attributesSet(), std::vector<std::string>({"AXManualAccessibility=-25205", "AXEnhancedUserInterface=-25205"}));
}

TEST_F(FullAccessibility, WaitsAtMostOnceForATreeThatStaysThin) {
    use(desktopFrom(treeScenario("AXManualAccessibility", 0, 3)));
    // The first resolution asks and then waits the full time for a tree that stays at three
    // children. The second one neither asks again nor waits.
    EXPECT_GE(timeResolve(), std::chrono::milliseconds(1400));
    EXPECT_LT(timeResolve(), std::chrono::milliseconds(1000));
    EXPECT_EQ(attributesSet().size(), 1u);
}

TEST_F(FullAccessibility, QuickCountStopsAtItsBudget) {
    use(desktopFrom(treeScenario("", 0, 100)));
    const platform::AXUIElement window = *ostrel::axElement(platform::AXUIElementCreateApplication(70), "AXFocusedWindow");
    // The window plus 100 children makes 101 elements. The count stops at the budget when that is
    // smaller: 36 gives 36, 1 gives 1, and 500 gives 101.
    EXPECT_EQ(ostrel::quickCount(window, 36), 36);
    EXPECT_EQ(ostrel::quickCount(window, 1), 1);
    EXPECT_EQ(ostrel::quickCount(window, 500), 101);
}

TEST_F(FullAccessibility, AnUnresponsiveApplicationStillResolvesToItsElement) {
    // An unresponsive application with hangScale 0.02: every accessibility call to it times out.
    use(desktopFrom(R"({"hangScale": 0.02, "apps": [{"pid": 71, "bundleId": "com.example.hung", "name": "Hung",
                        "responsive": false, "windows": [{"number": 72, "title": "T", "frame": [0, 0, 10, 10]}]}]})"));
    const ostrel::ResolvedTarget resolved = ostrel::resolveAXTarget({{"kind", "app"}, {"id", "com.example.hung"}});
    // Its focused window cannot be read, so the root stays the application element, with window
    // number 0 and an empty title.
    EXPECT_EQ(resolved.rootElement.kind(), platform::AXUIElement::Kind::application);
    EXPECT_EQ(resolved.windowNumber, 0u);
    EXPECT_EQ(resolved.label, label("Hung", ""));
    // Every call gave up after the time-out the resolution set.
    const auto waits = journalOf("axTimeout");
    ASSERT_FALSE(waits.empty());
    for (const Json& wait : waits) EXPECT_FLOAT_EQ(wait["seconds"].get<float>(), 0.5f);
}

}  // namespace
