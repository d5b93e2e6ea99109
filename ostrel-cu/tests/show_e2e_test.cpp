// "show" end to end: what it does to the desktop, in the journal, and how it fails.
#include <gtest/gtest.h>

#include <thread>

#include "e2e_fixture.h"

namespace {

using namespace testsupport;

class ShowE2E : public HelperTest {
protected:
    Json show(const Json& target) { return answer(helper_->call({{"op", "show"}, {"id", 1}, {"target", target}})); }

    // A reply's result, or its error text.
    static Json answer(const Json& reply) {
        if (reply.value("ok", false)) return reply["result"];
        return reply.value("error", "(no error)");
    }

    // A resolution's one-time request for the full tree is not the show's doing.
    static bool isTreeRequest(const std::string& attribute) {
        return attribute == "AXManualAccessibility" || attribute == "AXEnhancedUserInterface";
    }

    // The journal entries of the kinds a show leaves, for one pid.
    std::vector<std::string> changesTo(int pid) {
        std::vector<std::string> out;
        for (const Json& entry : readJournal(journal())) {
            const std::string kind = entry.value("kind", "");
            if (kind == "activate" && entry["pid"] == pid) {
                out.push_back("activate " + entry["options"].dump());
            } else if ((kind == "setAttribute" || kind == "performAction") && entry["target"]["pid"] == pid &&
                       !isTreeRequest(entry.value("attribute", ""))) {
                const std::string what = kind == "setAttribute" ? entry["attribute"].get<std::string>() + "=" + entry["value"].dump()
                                                                : entry["action"].get<std::string>();
                out.push_back(entry["target"]["element"].get<std::string>() + " " + what);
            }
        }
        return out;
    }
};

using Clock = std::chrono::steady_clock;

TEST_F(ShowE2E, BringsApplicationsAndWindowsToTheFront) {
    launch("show.json");
    // Display targets, also empty ones and targets that are no object, do nothing.
    for (const Json& target : {Json::object(), Json({{"kind", "display"}, {"id", "9"}}), Json(nullptr), Json("app")}) {
        EXPECT_EQ(show(target), Json::object()) << target;
    }
    EXPECT_TRUE(changesTo(600).empty());

    EXPECT_EQ(show({{"kind", "app"}, {"id", "com.example.viewer"}}), Json::object());
    EXPECT_EQ(changesTo(700), std::vector<std::string>({"activate 0", "app AXFrontmost=true"}));

    // A minimised window is un-minimised, raised and made main.
    EXPECT_EQ(show({{"kind", "window"}, {"id", "13"}}), Json::object());
    EXPECT_EQ(changesTo(600), std::vector<std::string>({"activate 0", "app AXFrontmost=true", "window-13 AXMinimized=false",
                                                        "window-13 AXRaise", "window-13 AXMain=true"}));
    // Of two windows titled alike, the one asked for comes to the front.
    EXPECT_EQ(show({{"kind", "window"}, {"id", "12"}}), Json::object());
    EXPECT_EQ(helper_->call({{"op", "targets"}})["result"]["apps"][0]["windows"][0]["id"], "12");
}

TEST_F(ShowE2E, FailsWithItsOwnErrorsAndThoseOfTheResolution) {
    launch("show.json");
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"kind", "app"}, {"id", "com.example.none"}}, "target application not found"},
        {{{"kind", "app"}, {"id", 5}}, "target application not found"},
        {{{"kind", "window"}, {"id", "999"}}, "target application not found"},
        {{{"kind", "window"}, {"id", "abc"}}, "target application not found"},
        {{{"kind", "menu"}}, "target application not found"},
        // Known to the window list, not to accessibility.
        {{{"kind", "window"}, {"id", "14"}}, "AX window not found"},
    };
    for (const auto& [target, message] : cases) EXPECT_EQ(show(target), message) << target;
    EXPECT_TRUE(changesTo(600).empty());

    // Applications that never come to the front: the wait ends after 1.5 s.
    const std::vector<std::pair<Json, std::string>> stubborn = {
        {{{"kind", "app"}, {"id", "com.example.stubborn"}}, "Stubborn did not become the front app"},
        {{{"kind", "window"}, {"id", "31"}}, "window 31 did not come to the front"},
        {{{"kind", "app"}, {"id", "com.example.nameless"}}, "the app did not become the front app"},
    };
    for (const auto& [target, message] : stubborn) {
        const auto start = Clock::now();
        EXPECT_EQ(show(target), message);
        EXPECT_GE(Clock::now() - start, 1400ms) << target;
    }
}

// Applications that take their time to come forward: one within the wait, found by a later poll;
// one beyond it, which the wait gives up on at its limit rather than waiting it out. The wait is
// timed in the program: from its activation request to the first call of an "observe" sent right
// behind the show, which the request queue starts as soon as the show has answered. A busy
// machine's delays before the request and after the reply do not count.
TEST_F(ShowE2E, WaitsForAnApplicationThatComesForwardLate) {
    HelperProcess::Options options;
    options.environment["OSTREL_SIM_SCENARIO"] = dir_.write("late.json", Json({{"apps", {
        {{"pid", 600}, {"bundleId", "com.example.editor"}, {"name", "Editor"}, {"active", true},
         {"windows", {{{"number", 11}, {"title", "Doc"}, {"frame", {0, 0, 400, 400}}}}}},
        {{"pid", 700}, {"bundleId", "com.example.late"}, {"name", "Late"}, {"activationDelayMs", 200},
         {"windows", {{{"number", 21}, {"title", "One"}, {"frame", {500, 0, 300, 300}}},
                      {{"number", 22}, {"title", "Two"}, {"frame", {500, 300, 300, 300}}}}}},
        {{"pid", 800}, {"bundleId", "com.example.sluggish"}, {"name", "Sluggish"}, {"activationDelayMs", 4000},
         {"windows", {{{"number", 31}, {"title", "Slow"}, {"frame", {0, 500, 300, 300}}}}}},
        // Only observed, to mark when the show before it has ended.
        {{"pid", 900}, {"bundleId", "com.example.marker"}, {"name", "Marker"}, {"windows", Json::array()}},
    }}}).dump());
    HelperProcess& helper = launchWith(options);
    // A wait that runs to its limit lasts this long at least.
    constexpr Clock::duration kWaitLimit = 1500ms;
    struct Case {
        Json target;
        int pid;
        std::string error;  // empty: in front
        Clock::duration atLeast;
        Clock::duration below;
    };
    const std::vector<Case> cases = {
        {{{"kind", "window"}, {"id", "22"}}, 700, "", 200ms, kWaitLimit},
        // Below its arrival at 4 s: a wait that lasted until then would have found it in front.
        {{{"kind", "app"}, {"id", "com.example.sluggish"}}, 800, "Sluggish did not become the front app",
         kWaitLimit - 100ms, 2 * kWaitLimit},
        // Asked for after that failure, with the sluggish activation still on its way.
        {{{"kind", "app"}, {"id", "com.example.editor"}}, 600, "", 0ms, kWaitLimit},
        {{{"kind", "app"}, {"id", "com.example.late"}}, 700, "", 200ms, kWaitLimit},
    };
    std::size_t seen = readJournal(journal()).size();
    for (const Case& c : cases) {
        helper.send({{"op", "show"}, {"id", 1}, {"target", c.target}});
        helper.send({{"op", "observe"}, {"id", 2}, {"target", {{"kind", "app"}, {"id", "com.example.marker"}}}});
        const auto shown = helper.readReply();
        const auto marked = helper.readReply();
        ASSERT_TRUE(shown && marked) << c.target;
        EXPECT_EQ(answer(*shown), c.error.empty() ? Json::object() : Json(c.error)) << c.target;
        EXPECT_EQ((*marked)["ok"], true) << marked->dump();

        std::optional<double> asked;
        std::optional<double> ended;
        for (const Json& entry : journalSince(seen)) {
            if (!asked && entry["kind"] == "activate" && entry["pid"] == c.pid) asked = entry["ms"];
            if (!ended && entry["kind"] == "messagingTimeout" && entry["target"]["pid"] == 900) ended = entry["ms"];
        }
        ASSERT_TRUE(asked && ended) << c.target;
        const auto waited = std::chrono::duration<double, std::milli>(*ended - *asked);
        EXPECT_GE(waited, c.atLeast) << c.target;
        EXPECT_LT(waited, c.below) << c.target;
    }
}

TEST_F(ShowE2E, AnotherProcesssPanelInFrontFailsTheFrontTest) {
    launch("show_panel.json");
    const auto start = Clock::now();
    EXPECT_EQ(show({{"kind", "app"}, {"id", "com.example.editor"}}), "Editor did not become the front app");
    EXPECT_GE(Clock::now() - start, 1400ms);
    EXPECT_EQ(show({{"kind", "window"}, {"id", "11"}}), "window 11 did not come to the front");
    // The editor was the frontmost application all along.
    EXPECT_EQ(helper_->call({{"op", "targets"}})["result"]["apps"][0]["active"], true);
}

TEST_F(ShowE2E, ObserveAndShowRaceTheUsersChanges) {
    HelperProcess& helper = launch("show.json");
    std::thread user([this] {
        for (int i = 0; i < 40; ++i) {
            appendLine(control(), {{"cmd", "activate"}, {"bundleId", i % 2 == 0 ? "com.example.viewer" : "com.example.editor"}});
            appendLine(control(), {{"cmd", "set"}, {"pid", 600}, {"element", "window-11"}, {"attribute", "AXTitle"},
                                   {"value", "Title " + std::to_string(i)}});
            appendLine(control(), {{"cmd", "responsive"}, {"pid", 700}, {"responsive", i % 3 != 0}});
            appendLine(control(), {{"cmd", "displays"}, {"displays", {{{"id", 1}, {"bounds", {0, 0, 1440 + i, 900}}, {"main", true}}}}});
            std::this_thread::sleep_for(2ms);
        }
    });
    const std::vector<Json> targets = {Json::object(), Json({{"kind", "window"}, {"id", "11"}}),
                                       Json({{"kind", "app"}, {"id", "com.example.viewer"}})};
    for (int i = 0; i < 24; ++i) {
        const Json& target = targets[static_cast<std::size_t>(i) % targets.size()];
        helper.send({{"op", i % 2 == 0 ? "observe" : "show"}, {"id", i}, {"target", target}});
    }
    user.join();
    for (int i = 0; i < 24; ++i) {
        const auto reply = helper.readReply(10000ms);
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ((*reply)["id"], i);
        EXPECT_TRUE(reply->contains("result") || reply->contains("error"));
    }
    EXPECT_FALSE(waitForJournal(journal(), [](const Json& entry) { return entry["kind"] == "controlError"; }, 0ms));
}

}  // namespace
