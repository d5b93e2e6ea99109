// "act" in-process: the semantic path on elements of the element map, the coordinate path for
// every type, the background rule, the errors, and the act state on every way out.
#include <gtest/gtest.h>

#include "act.h"
#include "ax_readers.h"
#include "error.h"
#include "input_fixture.h"

namespace {

using namespace testsupport;
using namespace ostrel;

const Json kEditor = {{"kind", "app"}, {"id", "com.example.editor"}};
const Json kViewer = {{"kind", "app"}, {"id", "com.example.viewer"}};

struct Outcome {
    Json result;  // null on failure
    int code = 0;
    std::string message;
};

class Act : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Registers the editor's elements (pid 600) under the editor's map key so the semantic
        // path can resolve them by id. "mute" is included so a failing AXPress can be exercised.
        for (const char* key : {"ok", "name", "password", "mute"}) {
            elementMaps["app:com.example.editor"].insert_or_assign(key, *desktop().elementForKey(600, key));
        }
        // "go" belongs only to the viewer's map (pid 700), so naming it with the editor target is
        // an unknown id.
        elementMaps["app:com.example.viewer"].insert_or_assign("go", *desktop().elementForKey(700, "go"));
    }

    Outcome run(const Json& action, const std::optional<std::string>& element = std::nullopt,
                const Json& target = kEditor, const Json& background = nullptr) {
        // The request carries "element" and "background" only when given, so the default cases
        // exercise the path where each is absent.
        Json request = {{"op", "act"}, {"target", target}, {"action", action}};
        if (element) request["element"] = *element;
        if (!background.is_null()) request["background"] = background;
        // Only OstrelError is caught and turned into a code and message. Any other exception
        // leaves run and fails the test.
        Outcome out;
        try {
            out.result = act(request);
        } catch (const OstrelError& error) {
            out.code = error.code();
            out.message = error.message();
        }
        // Every way out leaves no act in flight and events going to the system's stream.
        std::lock_guard lock(stateLock);
        EXPECT_FALSE(actInFlight);
        EXPECT_GT(lastActEnd, kDistantPast);
        EXPECT_FALSE(deliverToPid);
        return out;
    }

    // Counts the performAction journal entries, so a test can tell whether an AXPress was
    // attempted.
    std::vector<Json> actions() { return journalOf("performAction"); }
};

TEST_F(Act, SemanticPathPerformsTheAccessibilityOperationAndPostsNothing) {
    struct Case {
        Json action;
        std::string element;
        std::string journalKind;  // performAction or setAttribute
        Json detail;              // the action name, or the attribute and value written
    };
    const std::vector<Case> cases = {
        {{{"type", "click"}, {"count", 1}, {"button", "left"}, {"modifiers", Json::array()}}, "ok", "performAction", "AXPress"},
        {{{"type", "secondary_click"}}, "ok", "performAction", "AXShowMenu"},
        {{{"type", "perform"}, {"action", "AXShowMenu"}}, "ok", "performAction", "AXShowMenu"},
        {{{"type", "set_value"}, {"value", "typed"}}, "name", "setAttribute", "AXValue"},
        {{{"type", "focus"}}, "password", "setAttribute", "AXFocused"},
        {{{"type", "select_text"}, {"start", 2}}, "name", "setAttribute", "AXSelectedTextRange"},
    };
    for (const Case& c : cases) {
        // Counting before and after requires each case to add exactly one journal entry of its
        // kind.
        const std::size_t before = desktop().journal().entriesOfKind(c.journalKind).size();
        const Outcome out = run(c.action, c.element);
        EXPECT_EQ(out.result, Json::object()) << c.action.dump();
        const auto entries = desktop().journal().entriesOfKind(c.journalKind);
        ASSERT_EQ(entries.size(), before + 1) << c.action.dump();
        EXPECT_EQ(entries.back()["target"]["element"], c.element);
        EXPECT_EQ(entries.back()["status"], 0);
        // performAction entries record the action name and setAttribute entries record the
        // attribute, so the key is chosen by kind. An absent key reads as "".
        EXPECT_EQ(entries.back().value(c.journalKind == "performAction" ? "action" : "attribute", ""), c.detail);
    }
    // Nothing was posted across all six cases, so every one stayed on the semantic path.
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(attribute(600, "name", "AXValue"), "typed");
    // "typed" has 5 units: the range from 2 runs to its end.
    EXPECT_EQ(attribute(600, "name", "AXSelectedTextRange"), Json({{"range", {2, 3}}}));
    EXPECT_EQ(axBool(*desktop().elementForKey(600, "password"), "AXFocused"), true);
}

TEST_F(Act, ClicksThatCannotTakeTheSemanticPathPostEvents) {
    struct Case {
        Json action;
        std::optional<std::string> element;
        std::vector<std::string> mouse;
        std::uint64_t flags = 0;
        int button = 0;
    };
    const Json at = {{"x", 40}, {"y", 20}};
    // One left click is a down (1) and an up (2) at the point. The trailing s-number rises to s2
    // on the second click when count is 2.
    const std::vector<std::string> once = {"1 (40,20) s1", "2 (40,20) s1"};
    const std::vector<Case> cases = {
        // No AXPress on the element: the failure falls back silently.
        {{{"type", "click"}, {"at", at}}, "mute", once},
        // An id that no observation gave (stale, or of another target).
        {{{"type", "click"}, {"at", at}}, "gone", once},
        {{{"type", "click"}, {"at", at}}, "go", once},
        {{{"type", "click"}, {"at", at}}, std::nullopt, once},
        {{{"type", "click"}, {"at", at}, {"count", 2}}, "ok",
         {"1 (40,20) s1", "2 (40,20) s1", "1 (40,20) s2", "2 (40,20) s2"}},
        {{{"type", "click"}, {"at", at}, {"count", 2.5}}, std::nullopt, once},
        {{{"type", "click"}, {"at", at}, {"count", -3}}, std::nullopt, once},
        {{{"type", "click"}, {"at", at}, {"count", 0}}, std::nullopt, once},
        {{{"type", "click"}, {"at", at}, {"button", "right"}}, "ok", {"3 (40,20) s1", "4 (40,20) s1"}, 0, 1},
        {{{"type", "click"}, {"at", at}, {"modifiers", {"cmd"}}}, "ok", once, 0x100000},
        {{{"type", "click"}}, std::nullopt, {"1 (0,0) s1", "2 (0,0) s1"}},
    };
    for (const Case& c : cases) {
        // The posted and journal counts are taken per case, so each case is judged only on the
        // events and presses it added.
        const std::size_t before = posted().size();
        const std::size_t pressesBefore = actions().size();
        EXPECT_EQ(run(c.action, c.element).result, Json::object()) << c.action.dump();
        const auto events = posted();
        // Iterator offsets are signed, hence the cast. This slice is the events this case posted.
        const std::vector<Posted> mine(events.begin() + static_cast<long>(before), events.end());
        EXPECT_EQ(mouseTrace(mine), c.mouse) << c.action.dump();
        for (const Posted& event : mine) {
            // Every event of a case shares its flags and button. The cmd case gives 0x100000, and
            // a right click gives button 1 with types 3/4.
            EXPECT_EQ(event.flags, c.flags);
            EXPECT_EQ(event.button, c.button);
        }
        // Only the failing AXPress on "mute" was tried.
        EXPECT_EQ(actions().size(), pressesBefore + (c.element == "mute" ? 1 : 0)) << c.action.dump();
        // 40 ms after each click.
        if (mine.size() == 4) {
            // The 40 ms pause sits between the first click's up (index 1) and the second click's
            // down (index 2). 39 leaves 1 ms for timer rounding.
            EXPECT_GE(mine[2].ms - mine[1].ms, 39);
        }
    }
}

TEST_F(Act, CoordinatePathOfEveryType) {
    const Json at = {{"x", 5}, {"y", 65}};
    struct Case {
        Json action;
        std::optional<std::string> element;
        std::vector<std::string> mouse;
        std::vector<std::string> keys;
    };
    // Every case has no element except one "password" paste. Case order matters: mouse_down leaves
    // a held button that the following mouse_up must clear.
    const std::vector<Case> cases = {
        {{{"type", "move"}, {"at", at}}, {}, {"5 (5,65)"}, {}},
        {{{"type", "set_value"}, {"value", "v"}}, {}, {"1 (0,0)", "2 (0,0)"},
         {"down 55 0x100000", "down 0 0x100000", "up 0 0x100000", "up 55 0", "down 0 0", "up 0 0"}},
        {{{"type", "perform"}, {"at", at}}, {}, {"1 (5,65)", "2 (5,65)"}, {}},
        {{{"type", "focus"}, {"at", at}}, {}, {"1 (5,65)", "2 (5,65)"}, {}},
        {{{"type", "secondary_click"}, {"at", at}}, {}, {"3 (5,65)", "4 (5,65)"}, {}},
        {{{"type", "select_text"}, {"at", at}}, {}, {"1 (5,65)", "2 (5,65)"},
         {"down 55 0x100000", "down 0 0x100000", "up 0 0x100000", "up 55 0"}},
        {{{"type", "select_text"}}, {}, {}, {"down 55 0x100000", "down 0 0x100000", "up 0 0x100000", "up 55 0"}},
        {{{"type", "key"}, {"key", "cmd+shift+t"}}, {}, {},
         {"down 55 0x120000", "down 56 0x120000", "down 17 0x120000", "up 17 0x120000", "up 56 0", "up 55 0"}},
        {{{"type", "hold_key"}, {"key", "shift"}}, {}, {}, {"down 56 0x20000", "up 56 0"}},
        {{{"type", "type"}, {"text", "hi"}}, {}, {}, {"down 0 0", "up 0 0"}},
        // The element takes the focus: no click, only the chord.
        {{{"type", "paste"}, {"text", "clip"}, {"at", at}}, "password", {},
         {"down 55 0x100000", "down 9 0x100000", "up 9 0x100000", "up 55 0"}},
        {{{"type", "paste"}, {"text", "clip"}, {"at", at}}, {}, {"1 (5,65)", "2 (5,65)"},
         {"down 55 0x100000", "down 9 0x100000", "up 9 0x100000", "up 55 0"}},
        {{{"type", "paste"}, {"text", "clip"}}, {}, {}, {"down 55 0x100000", "down 9 0x100000", "up 9 0x100000", "up 55 0"}},
        {{{"type", "wait"}, {"duration_ms", -10}}, {}, {}, {}},
        {{{"type", "mouse_down"}, {"at", at}, {"button", "middle"}}, {}, {"25 (5,65)"}, {}},
        {{{"type", "mouse_up"}, {"at", at}}, {}, {"2 (5,65)"}, {}},
    };
    for (const Case& c : cases) {
        const std::size_t before = posted().size();
        EXPECT_EQ(run(c.action, c.element).result, Json::object()) << c.action.dump();
        const auto events = posted();
        const std::vector<Posted> mine(events.begin() + static_cast<long>(before), events.end());
        EXPECT_EQ(mouseTrace(mine), c.mouse) << c.action.dump();
        EXPECT_EQ(keyTrace(mine), c.keys) << c.action.dump();
        // Checked right after mouse_down: a middle button is held at y 65. No pid is recorded
        // because the act was not in the background.
        if (c.action["type"] == "mouse_down") {
            EXPECT_EQ(heldButton, std::optional(platform::kCGMouseButtonCenter));
            EXPECT_EQ(heldButtonAt->y, 65);
            EXPECT_FALSE(heldButtonPid);
        }
    }
    // mouse_up cleared the held button whichever it was.
    EXPECT_FALSE(heldButton || heldButtonAt);
    // The pasteboard keeps the text of the last paste case.
    EXPECT_EQ(desktop().pasteboardString(), "clip");
}

TEST_F(Act, DragAndScrollPostTheirSteps) {
    EXPECT_EQ(run({{"type", "drag"}, {"from", {{"x", 0}, {"y", 0}}}, {"to", {{"x", 80}, {"y", 40}}}}).result, Json::object());
    auto events = posted();
    // Eight drag steps (type 6) each advance an eighth of the way from (0,0) to (80,40): step i is
    // at (10i, 5i). They lie between the down at the start and the up at the end.
    std::vector<std::string> expected = {"1 (0,0)"};
    for (int i = 1; i <= 8; ++i) expected.push_back("6 (" + std::to_string(10 * i) + "," + std::to_string(5 * i) + ")");
    expected.push_back("2 (80,40)");
    EXPECT_EQ(mouseTrace(events), expected);
    EXPECT_GE(events.back().ms - events.front().ms, 95);  // 8 pauses of 12 ms
    EXPECT_FALSE(heldButton);

    // The first drag posted 10 events (down, 8 steps, up). Index 10 is therefore the right drag's
    // down (3), 11 its first step (7), and 19 its up (4).
    run({{"type", "drag"}, {"button", "right"}, {"from", {{"x", 0}, {"y", 0}}}, {"to", {{"x", 8}, {"y", 0}}}});
    events = posted();
    EXPECT_EQ(events[10].type, 3);
    EXPECT_EQ(events[11].type, 7);
    EXPECT_EQ(events[19].type, 4);

    struct Case {
        Json action;
        int wheel1, wheel2;
    };
    // Wheel values are the negated deltas truncated toward zero. dy 2.9 gives -2 and dx -1.5 gives
    // 1. An enormous dy is clamped to -2147483647.
    for (const Case& c : std::vector<Case>{{{{"type", "scroll"}, {"dy", 3}}, -3, 0},
                                           {{{"type", "scroll"}, {"dy", 2.9}, {"dx", -1.5}}, -2, 1},
                                           {{{"type", "scroll"}, {"dy", 1e300}}, -2147483647, 0}}) {
        run(c.action);
        const auto wheel = desktop().journal().entriesOfKind("post").back()["event"];
        // Each scroll posts a move (type 5) just before its wheel event (type 22), so the
        // second-last post is the move.
        const auto move = desktop().journal().entriesOfKind("post").rbegin()[1]["event"];
        EXPECT_EQ(move["type"], 5);
        EXPECT_EQ(wheel["type"], 22);
        EXPECT_EQ(wheel["wheel1"], c.wheel1) << c.action.dump();
        EXPECT_EQ(wheel["wheel2"], c.wheel2) << c.action.dump();
        EXPECT_EQ(wheel["userData"], marker);
    }
}

TEST_F(Act, BackgroundDeliversToTheTargetsProcessOrFailsBeforeTheType) {
    const Json display = {{"kind", "display"}, {"id", "primary"}};
    const std::string suffix =
        " needs a window or app target to reach in the background; a whole-display target only takes input in front";
    struct Case {
        Json action;
        Json target;
        int code;
        std::string message;
    };
    // The "bogus" type gets the background error, not "unknown action", so the background check
    // runs before the type is validated. An app with no process also fails with 21.
    const std::vector<Case> errors = {
        {{{"type", "click"}}, display, 21, "click" + suffix},
        {{{"type", "bogus"}}, display, 21, "bogus" + suffix},
        {{{"type", "click"}}, {{"kind", "app"}, {"id", "com.example.none"}}, 21, "click" + suffix},
    };
    for (const Case& c : errors) {
        const Outcome out = run(c.action, std::nullopt, c.target, true);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.message, c.message);
    }
    // None of the refused acts posted anything.
    EXPECT_TRUE(posted().empty());

    // A semantic success never looks for a process.
    elementMaps["display:primary"].insert_or_assign("ok", *desktop().elementForKey(600, "ok"));
    // With the element in the display's map, the click succeeds on the semantic path despite a
    // display target and background true.
    EXPECT_EQ(run({{"type", "click"}}, "ok", display, true).result, Json::object());

    // Background to the viewer: its button is pressed without bringing it forward; "1" is no Bool.
    run({{"type", "click"}, {"at", {{"x", 120}, {"y", 570}}}}, std::nullopt, kViewer, true);
    run({{"type", "mouse_down"}, {"at", {{"x", 5}, {"y", 5}}}}, std::nullopt, kViewer, true);
    // A background value of 1 is not a boolean, so this move is not delivered in the background.
    // It is the one event that goes to "hid".
    run({{"type", "move"}, {"at", {{"x", 6}, {"y", 6}}}}, std::nullopt, kViewer, 1);
    const auto events = posted();
    ASSERT_EQ(events.size(), 4u);
    // The click's two events and the mouse_down go to pid 700. The frontmost process stays 600, so
    // the viewer was not brought forward.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(events[i].to, 700);
    EXPECT_EQ(events[3].to, "hid");
    EXPECT_EQ(desktop().frontmostPid(), 600);
    EXPECT_EQ(journalOf("press").back()["target"]["element"], "go");
    // The held button's release goes to the process it was pressed for.
    EXPECT_EQ(heldButtonPid, std::optional<platform::Pid>(700));
}

TEST_F(Act, ErrorsOfTheCoordinatePath) {
    struct Case {
        Json action;
        std::optional<std::string> element;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Json::object(), std::nullopt, 8, "unknown action: "},
        {{{"type", "Click"}}, std::nullopt, 8, "unknown action: Click"},
        {{{"type", "drag"}, {"from", {{"x", 1}, {"y", 1}}}}, std::nullopt, 6, "drag requires from/to"},
        {{{"type", "drag"}, {"from", {{"x", 1}, {"y", 1}}}, {"to", {{"x", 1}}}}, std::nullopt, 6, "drag requires from/to"},
        {{{"type", "select_text"}, {"end", nullptr}}, std::nullopt, 9,
         "this element has no AXSelectedTextRange, so only a select-all is possible here"},
        // "mute" has no settable range: the semantic write fails and the coordinate path refuses.
        {{{"type", "select_text"}, {"start", 1}}, "mute", 9,
         "this element has no AXSelectedTextRange, so only a select-all is possible here"},
    };
    for (const Case& c : cases) {
        const Outcome out = run(c.action, c.element);
        EXPECT_TRUE(out.result.is_null()) << c.action.dump();
        EXPECT_EQ(out.code, c.code) << c.action.dump();
        EXPECT_EQ(out.message, c.message) << c.action.dump();
    }
    EXPECT_TRUE(posted().empty());
}

TEST_F(Act, TookOverReflectsTheCountChangingWhileItRan) {
    {
        std::lock_guard lock(stateLock);
        // Set before any act. The wait below must still report no take-over, so act compares
        // against the serial it sees at its start.
        takeoverSerial = 7;  // a take-over reported before the act does not count for it
    }
    EXPECT_EQ(run({{"type", "wait"}, {"duration_ms", 0}}).result, Json::object());
    // Fifty milliseconds into the 400 ms wait, the thread confirms an act is in flight and bumps
    // the serial under the same lock. The act must then report tookOver.
    std::thread user([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(stateLock);
        EXPECT_TRUE(actInFlight);
        ++takeoverSerial;
    });
    EXPECT_EQ(run({{"type", "wait"}, {"duration_ms", 400}}).result, Json({{"tookOver", true}}));
    user.join();
}

}  // namespace
