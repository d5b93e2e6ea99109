// Take-over detection through the pipes: the user's input during an act and within 0.3 s after it
// counts, at most once per 0.05 s; the program's own events and the system's notices never do, and
// a tap the system turns off is turned on again.
#include <gtest/gtest.h>

#include <algorithm>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

class Takeover : public InputE2ETest {
protected:
    std::size_t takeovers(const std::vector<Json>& lines) {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), isTakeover));
    }
    // The user presses Escape `delayMs` after this call; the recorded "key" line shows that the
    // tap has seen it, and the lines before it show whether it counted.
    std::vector<Json> escapeAfter(int delayMs) {
        inject({{{"cmd", "key"}, {"keyCode", 53}, {"delayMs", delayMs}}});
        return eventsUntil(1, [](const Json& line) { return line.value("kind", "") == "key"; });
    }
};

TEST_F(Takeover, UserInputCountsDuringAnActAndShortlyAfterOnly) {
    start();
    exchange({{"op", "record", }, {"mode", "start"}});
    // Before any act the user's input never counts.
    inject({{{"cmd", "click"}, {"x", 400}, {"y", 300}}, {{"cmd", "move"}, {"x", 1}, {"y", 1}}});
    EXPECT_EQ(takeovers(escapeAfter(0)), 0u);

    // A move while an act runs: one line, and the act took over.
    helper_->send({{"op", "act"}, {"id", 100}, {"action", {{"type", "wait"}, {"duration_ms", 1500}}}});
    inject({{{"cmd", "move"}, {"x", 5}, {"y", 5}, {"delayMs", 300}}});
    auto lines = linesUntilReply(100);
    EXPECT_EQ(takeovers(lines), 1u);
    EXPECT_EQ(lines.back()["result"], Json({{"tookOver", true}}));

    // 0.15 s after an act: counted, for no act; the next act starts from the new count.
    EXPECT_EQ(runAct({{"type", "wait"}, {"duration_ms", 0}})["result"], Json::object());
    lines = escapeAfter(150);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(isTakeover(lines[lines.size() - 2]));  // written before the recorded line
    EXPECT_EQ(takeovers(lines), 1u);
    EXPECT_EQ(runAct({{"type", "wait"}, {"duration_ms", 0}})["result"], Json::object());

    // 0.45 s after: not counted.
    lines = escapeAfter(450);
    EXPECT_EQ(takeovers(lines), 0u);
    EXPECT_EQ(exchange({{"op", "record"}, {"mode", "stop"}}).back()["result"], Json({{"recording", false}}));
}

TEST_F(Takeover, ContinuousMovementGivesSpacedLinesAndOneTookOver) {
    start();
    const auto sent = std::chrono::steady_clock::now();
    helper_->send({{"op", "act"}, {"id", 200}, {"action", {{"type", "wait"}, {"duration_ms", 2000}}}});
    inject({{{"cmd", "burst"}, {"count", 300}, {"intervalMs", 5}, {"delayMs", 100}, {"dx", 1},
             {"command", {{"cmd", "move"}, {"x", 10}, {"y", 10}}}}});
    const auto lines = linesUntilReply(200);
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    // Every counted event lies between the act's start and 0.3 s after its end, each more than
    // 0.05 s after the one before.
    const std::size_t count = takeovers(lines);
    EXPECT_GE(count, 2u);
    EXPECT_LE(static_cast<double>(count), (elapsedMs + 300) / 50 + 1);
    EXPECT_EQ(lines.back()["result"], Json({{"tookOver", true}}));
    // The movement is over: the next act answers the empty object.
    ASSERT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "control" && e["command"]["cmd"] == "burst"; }));
    std::this_thread::sleep_for(400ms);
    const auto next = exchange({{"op", "act"}, {"action", {{"type", "wait"}, {"duration_ms", 10}}}});
    EXPECT_EQ(next.back()["result"], Json::object());
}

TEST_F(Takeover, OwnEventsAndDisabledNoticesNeverCount) {
    start();
    exchange({{"op", "record"}, {"mode", "start"}});
    // Clicks, typing and chords of the program's own: no line, no recording, no take-over.
    for (const Json& action : {Json{{"type", "click"}, {"at", {{"x", 20}, {"y", 20}}}, {"count", 2}},
                               Json{{"type", "type"}, {"text", "own"}}, Json{{"type", "key"}, {"key", "cmd+a"}},
                               Json{{"type", "move"}, {"at", {{"x", 3}, {"y", 3}}}}}) {
        const auto lines = exchange({{"op", "act"}, {"action", action}});
        EXPECT_EQ(lines.size(), 1u) << action.dump();
        EXPECT_EQ(lines.back()["result"], Json::object());
    }
    // The system disables the tap during an act: the notice does not count and the tap listens
    // again, so the user's move afterwards does.
    helper_->send({{"op", "act"}, {"id", 300}, {"action", {{"type", "wait"}, {"duration_ms", 1000}}}});
    inject({{{"cmd", "tapDisabled"}, {"reason", "timeout"}, {"delayMs", 100}},
            {{"cmd", "tapDisabled"}, {"reason", "userInput"}},
            {{"cmd", "move"}, {"x", 9}, {"y", 9}, {"delayMs", 300}}});
    const auto lines = linesUntilReply(300);
    EXPECT_EQ(takeovers(lines), 1u);
    EXPECT_EQ(lines.back()["result"], Json({{"tookOver", true}}));
    // Nothing of the program's own was recorded either.
    const auto stop = exchange({{"op", "record"}, {"mode", "stop"}});
    EXPECT_EQ(std::count_if(stop.begin(), stop.end(), isRecorded), 0);
}

TEST_F(Takeover, ACallbackHeldTooLongHasTheTapTurnedOffAndTheProgramTurnsItOnAgain) {
    // Each accessibility call on an application that does not answer waits 1.5 s (its 6 s
    // time-out, scaled), longer than the system lets a tap's callback run: recording's look-ups of a
    // click there hold the callback past it, even when the first look-up gives up the rest.
    Json scenario = Json::parse(readFile(dataPath("input.json")));
    scenario["hangScale"] = 0.25;
    HelperProcess::Options options;
    options.environment["OSTREL_SIM_SCENARIO"] = dir_.write("scenario.json", scenario.dump());
    launchWith(std::move(options));
    exchange({{"op", "record"}, {"mode", "start"}});
    act({{"cmd", "responsive"}, {"bundleId", "com.example.viewer"}, {"responsive", false}});
    inject({{{"cmd", "click"}, {"x", 140}, {"y", 575}}});

    const auto disabled = waitForJournal(journal(), [](const Json& e) { return e["kind"] == "tapDisabled"; }, 10000ms);
    ASSERT_TRUE(disabled);
    EXPECT_EQ((*disabled)["notice"], 0xFFFFFFFEu);
    // The click is recorded once its look-ups have given up.
    eventsUntil(1, [](const Json& line) { return line.value("kind", "") == "click"; });
    // The program turns the tap on again when the notice reaches it, and hears the user again.
    const auto enabled = waitForJournal(journal(), [&](const Json& e) {
        return e["kind"] == "tapEnable" && e["enabled"] == true && e["seq"] > (*disabled)["seq"];
    });
    EXPECT_TRUE(enabled);
    act({{"cmd", "responsive"}, {"bundleId", "com.example.viewer"}, {"responsive", true}});
    inject({{{"cmd", "key"}, {"keyCode", 53}}});
    const auto lines = eventsUntil(1, [](const Json& line) { return line.value("kind", "") == "key"; });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["key"], "Escape");
}

}  // namespace
