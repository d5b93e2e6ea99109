// Acts that cannot run away: a click count is bounded, and once the process is ending (its parent
// has gone) an act posts nothing more but releases, however much of it is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

const Json kEditor = {{"kind", "app"}, {"id", "com.example.editor"}};
// Over the desktop's background: no window there to change.
const Json kEmptySpot = {{"x", 1300}, {"y", 100}};

class ActLimits : public InputE2ETest {};

TEST_F(ActLimits, AHugeClickCountStopsAtAHundredAndLaterRequestsAreServed) {
    start();
    helper_->send({{"op", "act"}, {"id", ++lastId_}, {"target", kEditor},
                   {"action", {{"type", "click"}, {"at", kEmptySpot}, {"count", 1000000000000000}}}});
    // A hundred clicks 40 ms apart take about 4 s; the bound leaves room for a loaded machine.
    const auto lines = exchange({{"op", "ping"}}, 60000ms);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["result"], Json::object());
    EXPECT_EQ(lines[1]["ok"], true);

    std::vector<std::int64_t> states;
    for (const Posted& event : posted()) {
        if (event.type == 1) states.push_back(event.clickState);
    }
    std::vector<std::int64_t> expected(100);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(states, expected);
}

// The parent check ends an orphaned helper about 2 s after its start, in the middle of each act
// here: from then on nothing more of the act reaches the desktop but the releases of what it
// pressed, and the process ends.
TEST_F(ActLimits, NothingButReleasesIsPostedOnceTheProcessIsEnding) {
    struct Case {
        Json action;
        std::size_t allEvents;  // what the act posts when it runs to its end
    };
    const std::vector<Case> cases = {
        // 100 presses and releases, 4 s.
        {{{"type", "click"}, {"at", kEmptySpot}, {"count", 100}}, 200},
        // 1,000 chunks of 20 letters, a key-down and a key-up each, 5 ms apart: over 5 s.
        {{{"type", "type"}, {"text", std::string(20000, 'x')}}, 2000},
        // Two modifiers and a key held for 8 s, then let go in reverse.
        {{{"type", "hold_key"}, {"key", "cmd+shift+f5"}, {"duration_ms", 8000}}, 6},
    };
    for (const Case& c : cases) {
        HelperProcess& helper = launch("input.json", /*orphan=*/true);
        helper.send({{"op", "act"}, {"id", 1}, {"target", kEditor}, {"action", c.action}});
        EXPECT_TRUE(helper.waitForEndOfOutput(15000ms)) << c.action["type"];
        EXPECT_EQ(helper.standardError(), "");
        const auto events = posted();
        ASSERT_GE(events.size(), 1u) << c.action["type"];
        const std::string type = c.action["type"];
        if (type == "hold_key") {
            // Every key that went down came up, long before the hold would have ended.
            ASSERT_EQ(events.size(), c.allEvents);
            for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(events[i].type, 10) << i;
            for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(events[i].type, 11) << i;
            EXPECT_LT(events[3].ms - events[2].ms, 6000);
            continue;
        }
        // The act was under way when the end came, and was cut there.
        EXPECT_LT(events.size(), c.allEvents) << type;
        // Nothing was left pressed: the act's last event is a release.
        EXPECT_TRUE(events.back().type == 2 || events.back().type == 11) << type;
        // No burst at the end: the pauses between the clicks were all kept.
        if (type == "click") {
            double shortest = 40;
            for (std::size_t i = 2; i < events.size(); i += 2) shortest = std::min(shortest, events[i].ms - events[i - 2].ms);
            EXPECT_GE(shortest, 39);
        }
    }
}

}  // namespace
