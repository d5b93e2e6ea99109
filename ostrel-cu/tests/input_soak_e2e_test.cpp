// Soak: 10,000 of the user's events while acts run and recording is on. Every output line stays
// whole, every request gets its one reply, and every click and typed character is recorded
// exactly once.
#include <gtest/gtest.h>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

class InputSoak : public InputE2ETest {};

TEST_F(InputSoak, UserEventsDuringActsAndRecording) {
    constexpr int kRounds = 10;
    constexpr int kMoves = 600;   // one event each
    constexpr int kKeys = 100;    // press and release
    constexpr int kClicks = 100;  // press and release
    static_assert(kRounds * (kMoves + 2 * kKeys + 2 * kClicks) == 10000);
    start();
    ASSERT_EQ(exchange({{"op", "record"}, {"mode", "start"}}).back()["result"], Json({{"recording", true}}));
    for (int round = 0; round < kRounds; ++round) {
        inject({{{"cmd", "burst"}, {"count", kMoves}, {"dx", 1}, {"command", {{"cmd", "move"}, {"x", 300}, {"y", 300}}}},
                {{"cmd", "burst"}, {"count", kKeys}, {"intervalMs", 1}, {"command", {{"cmd", "key"}, {"keyCode", 0}, {"text", "a"}}}},
                {{"cmd", "burst"}, {"count", kClicks}, {"intervalMs", 1}, {"command", {{"cmd", "click"}, {"x", 400}, {"y", 300}}}}});
    }

    std::vector<Json> lines;
    int clicks = 0;
    int replies = 0;
    // The user's keys and clicks come about 1 ms apart: short acts race with them throughout.
    const std::vector<Json> actions = {{{"type", "click"}, {"at", {{"x", 450}, {"y", 350}}}},
                                       {{"type", "type"}, {"text", "z"}},
                                       {{"type", "key"}, {"key", "shift+left"}},
                                       {{"type", "move"}, {"at", {{"x", 5}, {"y", 5}}}},
                                       {{"type", "wait"}, {"duration_ms", 2}}};
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (std::size_t i = 0; clicks < kRounds * kClicks; ++i) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << clicks << " clicks recorded";
        const auto got = exchange({{"op", "act"}, {"action", actions[i % actions.size()]}});
        ASSERT_FALSE(got.empty());
        const Json& reply = got.back();
        ++replies;
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_TRUE(reply["result"] == Json::object() || reply["result"] == Json({{"tookOver", true}})) << reply.dump();
        for (const Json& line : got) clicks += line.value("kind", "") == "click" ? 1 : 0;
        lines.insert(lines.end(), got.begin(), got.end() - 1);
    }
    const auto stop = exchange({{"op", "record"}, {"mode", "stop"}});
    EXPECT_EQ(stop.back()["result"], Json({{"recording", false}}));
    lines.insert(lines.end(), stop.begin(), stop.end() - 1);
    EXPECT_EQ(replies + 2, lastId_);

    std::string typed;
    int takeovers = 0;
    for (const Json& line : lines) {
        ASSERT_TRUE(line.contains("event")) << line.dump();  // a reply among the event lines was lost
        if (isTakeover(line)) {
            ++takeovers;
        } else if (line["kind"] == "type") {
            typed += line["text"].get<std::string>();
        }
    }
    EXPECT_EQ(clicks, kRounds * kClicks);
    EXPECT_EQ(typed, std::string(kRounds * kKeys, 'a'));
    EXPECT_GT(takeovers, 0);
}

}  // namespace
