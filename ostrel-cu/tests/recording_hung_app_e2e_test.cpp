// Recording while the user's input goes to an application that does not answer: the tap's look-up
// waits with that application on the main thread, and nothing else waits with it.
#include <gtest/gtest.h>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

// The hung application is in front with its field focused; the platform's default time-out of
// 6 s is halved by the hang scale.
const Json kScenario = {
    {"apps", {
        {{"pid", 600}, {"bundleId", "com.example.editor"}, {"name", "Editor"},
         {"windows", {{{"number", 11}, {"title", "Form"}, {"frame", {0, 0, 300, 300}}}}}},
        {{"pid", 900}, {"bundleId", "com.example.hung"}, {"name", "Hung"}, {"responsive", false}, {"active", true},
         {"windows", {{{"number", 91}, {"title", "Stuck"}, {"frame", {400, 0, 300, 300}}, {"children", {
             {{"id", "field"}, {"role", "AXTextField"}, {"value", ""}, {"frame", {410, 10, 200, 30}}, {"focused", true}}}}}}}},
    }},
    {"frontmost", 900},
    {"hangScale", 0.5},
};

class RecordingHungApp : public InputE2ETest {
protected:
    void SetUp() override {
        HelperProcess::Options options;
        options.environment["OSTREL_SIM_SCENARIO"] = dir_.write("hung.json", kScenario.dump());
        launchWith(options);
    }

    // The overlay's requests run on the main thread: their reply means the tap is done.
    void waitForTheMainThread() { EXPECT_EQ(replyTo({{"op", "overlay"}, {"mode", "hide"}})["ok"], true); }

    static bool isWait(const Json& entry) { return entry["kind"] == "axTimeout"; }

    Json replyTo(const Json& request) {
        const auto lines = exchange(request);
        return lines.empty() ? Json() : lines.back();
    }
};

const std::vector<Json> kInputs = {
    {{"cmd", "key"}, {"keyCode", 0}, {"text", "a"}},
    {{"cmd", "click"}, {"x", 450}, {"y", 100}},
};

TEST_F(RecordingHungApp, WhileRecordingIsOffTheTapAsksTheApplicationNothing) {
    inject(kInputs);
    ASSERT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "control" && e["command"]["cmd"] == "click"; }));
    waitForTheMainThread();
    EXPECT_FALSE(waitForJournal(journal(), isWait, 0ms));
}

// One input per run: a tap held up this long may be switched off by the system, and the next
// input would then pass it by.
class RecordingHungAppInput : public RecordingHungApp, public ::testing::WithParamInterface<Json> {};

TEST_P(RecordingHungAppInput, StopIsAnsweredWhileTheTapWaitsForTheApplication) {
    ASSERT_EQ(replyTo({{"op", "record"}, {"mode", "start"}})["result"], Json({{"recording", true}}));
    inject({GetParam()});
    const auto waiting = waitForJournal(journal(), isWait);
    ASSERT_TRUE(waiting);
    EXPECT_EQ((*waiting)["pid"], 900);
    // The look-up holds the main thread for 3 s; the state it shares with "stop" stays free.
    const auto start = std::chrono::steady_clock::now();
    const auto lines = exchange({{"op", "record"}, {"mode", "stop"}});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["result"], Json({{"recording", false}}));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(isRecorded(lines[i])) << lines[i].dump();
}

INSTANTIATE_TEST_SUITE_P(KeyAndClick, RecordingHungAppInput, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return info.param["cmd"].template get<std::string>(); });

}  // namespace
