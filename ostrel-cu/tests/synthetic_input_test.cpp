// The program's own input: chords in their order with their flags, typing in chunks, the release
// of what is held, and the marker on every event.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "synthetic_input.h"

namespace {

using namespace testsupport;
using namespace ostrel;
using platform::Point;

class SyntheticInput : public InputTest {};

TEST_F(SyntheticInput, ChordsPressModifiersThenKeysAndReleaseInReverse) {
    struct Case {
        const char* spec;
        std::vector<std::string> trace;
    };
    const std::vector<Case> cases = {
        {"cmd+shift+t", {"down 55 0x120000", "down 56 0x120000", "down 17 0x120000", "up 17 0x120000", "up 56 0", "up 55 0"}},
        {"CTRL+C", {"down 59 0x40000", "down 8 0x40000", "up 8 0x40000", "up 59 0"}},
        {"super+a", {"down 0 0x100000", "up 0 0x100000"}},
        {"++", {}},
        {"", {}},
        {"cmd+", {"down 55 0x100000", "up 55 0"}},
        {"ctrl+foo", {"down 59 0x40000", "up 59 0"}},
        {"a+a", {"down 0 0", "down 0 0", "up 0 0", "up 0 0"}},
        {"fn+f1", {"down 63 0x800000", "down 122 0x800000", "up 122 0x800000", "up 63 0"}},
        {"Meta+Option+Return", {"down 58 0x180000", "down 36 0x180000", "up 36 0x180000", "up 58 0"}},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        chord(c.spec, std::nullopt);
        const auto events = posted();
        const std::vector<Posted> mine(events.begin() + static_cast<long>(seen), events.end());
        seen = events.size();
        EXPECT_EQ(keyTrace(mine), c.trace) << c.spec;
        for (const Posted& event : mine) {
            EXPECT_TRUE(event.marked) << c.spec;
            EXPECT_EQ(event.to, "hid") << c.spec;
        }
        EXPECT_TRUE(heldModifiers.empty());
    }
}

TEST_F(SyntheticInput, FlagsAndButtonsFollowTheirTables) {
    EXPECT_EQ(flags({"Shift", "meta", "x"}), 0x120000u);
    EXPECT_EQ(flags({"control", "ALT", "fn", "command"}), 0x9C0000u);
    EXPECT_EQ(flags({}), 0u);
    struct Case {
        const char* name;
        int down, up, button;
    };
    for (const Case& c : std::vector<Case>{{"right", 3, 4, 1}, {"middle", 25, 26, 2}, {"other", 25, 26, 2},
                                           {"left", 1, 2, 0}, {"Right", 1, 2, 0}, {"", 1, 2, 0}}) {
        EXPECT_EQ(mouseType(c.name, true).type, c.down) << c.name;
        EXPECT_EQ(mouseType(c.name, false).type, c.up) << c.name;
        EXPECT_EQ(mouseType(c.name, true).button, c.button) << c.name;
    }
}

TEST_F(SyntheticInput, HoldPausesBetweenPressAndRelease) {
    struct Case {
        std::optional<std::int64_t> hold;
        double atLeastMs;
    };
    for (const Case& c : std::vector<Case>{{300, 295}, {-5, 0}, {std::nullopt, 0}}) {
        const std::size_t before = posted().size();
        chord("a", c.hold);
        const auto events = posted();
        ASSERT_EQ(events.size(), before + 2);
        const double gap = events[before + 1].ms - events[before].ms;
        EXPECT_GE(gap, c.atLeastMs);
        // No pause at all (a wide bound for loaded machines).
        if (c.atLeastMs == 0) {
            EXPECT_LT(gap, 250);
        }
    }
}

TEST_F(SyntheticInput, TypingSendsChunksOfTwentyUnitsAndKeepsSurrogatePairsWhole) {
    struct Case {
        std::string text;
        std::vector<std::string> chunks;
    };
    const std::string astral = "\U0001F600";       // two units
    const std::string combining = "e\u0301";       // e and a combining acute accent
    const std::vector<Case> cases = {
        {"", {}},
        {std::string(45, 'x'), {std::string(20, 'x'), std::string(20, 'x'), std::string(5, 'x')}},
        // 19 units, then a pair that would straddle the cut: the first chunk ends before it.
        {std::string(19, 'a') + astral + "b", {std::string(19, 'a'), astral + "b"}},
        {std::string(18, 'a') + astral + "b", {std::string(18, 'a') + astral, "b"}},
        // A combining mark is a unit of its own; it may land in the next chunk.
        {std::string(19, 'c') + combining, {std::string(19, 'c') + "e", "\u0301"}},
    };
    for (const Case& c : cases) {
        const std::size_t before = posted().size();
        typeUnicode(c.text);
        const auto events = posted();
        std::vector<std::string> chunks;
        for (std::size_t i = before; i < events.size(); i += 2) {
            ASSERT_LT(i + 1, events.size());
            EXPECT_EQ(events[i].type, 10);
            EXPECT_EQ(events[i + 1].type, 11);
            EXPECT_EQ(events[i].keyCode, 0);
            EXPECT_EQ(events[i].flags, 0u);
            EXPECT_EQ(events[i].text, events[i + 1].text);
            EXPECT_TRUE(events[i].marked);
            chunks.push_back(events[i].text);
            if (i > before) {
                EXPECT_GE(events[i].ms - events[i - 1].ms, 4.5);  // the 5 ms pause
            }
        }
        EXPECT_EQ(chunks, c.chunks);
    }
    // The focused field took every character whole.
    EXPECT_EQ(attribute(600, "name", "AXValue"),
              "hello world" + std::string(45, 'x') + std::string(19, 'a') + astral + "b" + std::string(18, 'a') + astral +
                  "b" + std::string(19, 'c') + combining);
}

TEST_F(SyntheticInput, ReleaseLetsGoOfHeldModifiersAndTheButtonWhereItWasPressed) {
    // Nothing held: nothing posted.
    EXPECT_EQ(release(Json::object()), Json::object());
    EXPECT_TRUE(posted().empty());

    heldModifiers = {{55, 0x100000}, {56, 0x120000}};
    heldButton = platform::kCGMouseButtonRight;
    heldButtonPid = 700;
    heldButtonAt = Point{120, 515};
    deliverToPid = 600;  // an act in progress elsewhere does not redirect the button's release
    releaseAll();
    const auto events = posted();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(keyTrace(events), std::vector<std::string>({"up 56 0", "up 55 0"}));
    EXPECT_EQ(events[0].to, 600);
    EXPECT_EQ(events[2].type, 4);
    EXPECT_EQ(events[2].to, 700);
    EXPECT_EQ(events[2].button, 1);
    EXPECT_EQ(events[2].x, 120);
    EXPECT_EQ(events[2].y, 515);
    EXPECT_EQ(deliverToPid, std::optional<platform::Pid>(600));
    EXPECT_FALSE(heldButton || heldButtonPid || heldButtonAt);
    EXPECT_TRUE(heldModifiers.empty());
}

}  // namespace
