// The take-over rule at given times: the window after an act and the spacing between two counts.
#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "takeover.h"

namespace {

using namespace ostrel;
using namespace std::chrono_literals;

class TakeoverRule : public testsupport::SimTest {};

TEST_F(TakeoverRule, CountsInsideTheWindowAtMostOncePerFiftyMilliseconds) {
    const TimePoint t0 = std::chrono::steady_clock::now();
    struct Case {
        bool inFlight;
        std::chrono::milliseconds sinceActEnd;  // when the event comes, after the act's end
        bool counted;
    };
    const std::vector<Case> cases = {
        {false, 200ms, true},   // 0.2 s after an act
        {false, 240ms, false},  // within 0.05 s of the one before
        {false, 251ms, true},
        {false, 300ms, false},  // spacing again (0.049 s)
        {false, 302ms, false},  // past the window
        {false, 400ms, false},
        {true, 400ms, true},    // an act in flight: the window is open whatever came before
        {true, 440ms, false},
        {true, 460ms, true},
    };
    {
        std::lock_guard lock(stateLock);
        lastActEnd = t0;
    }
    std::uint64_t expected = 0;
    for (const Case& c : cases) {
        {
            std::lock_guard lock(stateLock);
            actInFlight = c.inFlight;
        }
        EXPECT_EQ(countTakeover(t0 + c.sinceActEnd), c.counted) << c.sinceActEnd.count();
        expected += c.counted ? 1 : 0;
        std::lock_guard lock(stateLock);
        EXPECT_EQ(takeoverSerial, expected);
    }
}

TEST_F(TakeoverRule, NoActNoTakeover) {
    EXPECT_FALSE(countTakeover(std::chrono::steady_clock::now()));
    std::lock_guard lock(stateLock);
    EXPECT_EQ(takeoverSerial, 0u);
}

}  // namespace
