// Once the process is ending, the program's own input still lets go of keys and buttons but never
// presses one: each action here is asked for after the end was requested. The end cannot be taken
// back, so the actions run in a child process of their own, which lists what it posted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "act.h"
#include "input_fixture.h"
#include "synthetic_input.h"
#include "platform/shutdown.h"

namespace {

using namespace testsupport;
using namespace ostrel;

// Over the desktop's background: no window there to change.
const Json kSpot = {{"x", 1300}, {"y", 100}};

struct Case {
    const char* name;
    Json action;  // an act on the editor
    bool background;
    std::string posted;
};

// One posted event and where it went: up 0 0 'hi' "hid" (a key, with its text), 2 (1300,100) s1 600
// (the mouse).
std::string describe(const Posted& event) {
    const std::vector<Posted> one{event};
    std::vector<std::string> traced = keyTrace(one);
    if (traced.empty()) traced = mouseTrace(one);
    std::string out = traced.empty() ? std::to_string(event.type) : traced.front();
    if (!event.text.empty()) out += " '" + event.text + "'";
    return out + " " + event.to.dump();
}

class InputAfterTheEnd : public InputTest {
protected:
    // In the child: asks for the end, runs every case, writes "name: posted events" for each to
    // standard error and exits.
    [[noreturn]] void runAfterTheEnd(const std::vector<Case>& cases) {
        platform::requestShutdown();
        std::size_t seen = 0;
        for (const Case& c : cases) {
            try {
                act({{"op", "act"}, {"target", {{"kind", "app"}, {"id", "com.example.editor"}}},
                     {"background", c.background}, {"action", c.action}});
                release(Json::object());
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: failed: %s\n", c.name, error.what());
            }
            const auto events = posted();
            std::string line;
            for (std::size_t i = seen; i < events.size(); ++i) line += (line.empty() ? "" : ", ") + describe(events[i]);
            seen = events.size();
            std::fprintf(stderr, "%s: %s\n", c.name, line.c_str());
        }
        std::fflush(stderr);
        std::_Exit(0);
    }
};

TEST_F(InputAfterTheEnd, OnlyReleasesArePosted) {
    const std::vector<Case> cases = {
        {"chord", {{"type", "key"}, {"key", "cmd+shift+t"}}, false, R"(up 17 0x120000 "hid", up 56 0 "hid", up 55 0 "hid")"},
        {"held chord", {{"type", "hold_key"}, {"key", "ctrl+c"}, {"duration_ms", 60000}}, false,
         R"(up 8 0x40000 "hid", up 59 0 "hid")"},
        {"typing", {{"type", "type"}, {"text", "hi"}}, false, R"(up 0 0 'hi' "hid")"},
        {"double click", {{"type", "click"}, {"at", kSpot}, {"count", 2}}, false, R"(2 (1300,100) s1 "hid")"},
        {"secondary click in the background", {{"type", "secondary_click"}, {"at", kSpot}}, true, "4 (1300,100) 600"},
        {"drag", {{"type", "drag"}, {"from", kSpot}, {"to", {{"x", 1340}, {"y", 180}}}}, false, R"(2 (1340,180) "hid")"},
        // The press never went down; "release" still sends its button's release.
        {"mouse down, then release", {{"type", "mouse_down"}, {"at", kSpot}, {"button", "middle"}}, false,
         R"(26 (1300,100) "hid")"},
        {"move", {{"type", "move"}, {"at", kSpot}}, false, ""},
        {"scroll", {{"type", "scroll"}, {"at", kSpot}, {"dy", 3}}, false, ""},
    };
    std::string expected;
    for (const Case& c : cases) expected += std::string(c.name) + ": " + c.posted + "\n";
    // The child runs the test binary afresh up to here rather than forking: the desktop has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAfterTheEnd(cases), ::testing::ExitedWithCode(0), ::testing::Matcher<const std::string&>(expected));
}

}  // namespace
