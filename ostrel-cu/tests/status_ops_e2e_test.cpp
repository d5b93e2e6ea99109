// The status ops end to end, with the permissions changed by the user through the control channel.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace {

using namespace testsupport;

const Json kHowToGrant = {
    "System Settings → Privacy & Security → Accessibility → enable the app that launched Ostrel (Terminal/iTerm/Ostrel)",
    "System Settings → Privacy & Security → Screen Recording → enable the app that launched Ostrel (Terminal/iTerm/Ostrel)"};
const std::string kL1 = "AXPress is unsupported by some Electron applications; coordinate input is used as fallback.";
const std::string kL2 = "Secure text field contents are never exposed.";
const std::string kL3 = "Take-over detection is unavailable because the Accessibility event tap could not be created.";

class StatusOps : public HelperTest {};

TEST_F(StatusOps, PingAndCapabilities) {
    HelperProcess& helper = launch();
    EXPECT_EQ(helper.call({{"op", "ping"}, {"id", "p"}}),
              Json({{"id", "p"}, {"ok", true}, {"result", {{"version", "1"}, {"platform", "macos"}}}}));
    EXPECT_EQ(helper.call({{"op", "capabilities"}})["result"],
              Json({{"platform", "macos"}, {"observe", "ax"}, {"screenshot", true}, {"input", true},
                    {"semanticActions", true}, {"overlay", true}, {"limitations", {kL1, kL2}}, {"version", "1"}}));
}

TEST_F(StatusOps, PermissionsFollowTheUsersGrants) {
    HelperProcess& helper = launch("no_permissions.json");
    EXPECT_EQ(helper.call({{"op", "capabilities"}})["result"]["limitations"], Json({kL1, kL2, kL3}));

    const Json none = helper.call({{"op", "permissions"}})["result"];
    EXPECT_EQ(none, Json({{"screenRecording", "not-determined"}, {"accessibility", "not-determined"},
                          {"input", "not-determined"}, {"howToGrant", kHowToGrant}}));

    // A change of the screen-recording state is reported once, by the next request.
    act({{"cmd", "permissions"}, {"screenRecording", true}});
    const Json granted = helper.call({{"op", "permissions"}})["result"];
    EXPECT_EQ(granted["screenRecording"], "granted");
    EXPECT_EQ(granted["restartRequired"], true);
    EXPECT_FALSE(helper.call({{"op", "permissions"}})["result"].contains("restartRequired"));

    // Accessibility is not the screen-recording state: no restart, but the tap is created again.
    act({{"cmd", "permissions"}, {"accessibility", true}});
    const Json trusted = helper.call({{"op", "permissions"}})["result"];
    EXPECT_EQ(trusted["accessibility"], "granted");
    EXPECT_EQ(trusted["input"], "granted");
    EXPECT_FALSE(trusted.contains("restartRequired"));
    Json limitations;
    for (int attempt = 0; attempt < 100; ++attempt) {
        limitations = helper.call({{"op", "capabilities"}})["result"]["limitations"];
        if (limitations.size() == 2) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(limitations, Json({kL1, kL2}));
    const auto taps = waitForJournal(journal(), [](const Json& e) { return e["kind"] == "tapCreate" && e["created"] == true; });
    EXPECT_TRUE(taps);

    act({{"cmd", "permissions"}, {"screenRecording", false}});
    const Json revoked = helper.call({{"op", "permissions"}})["result"];
    EXPECT_EQ(revoked["screenRecording"], "not-determined");
    EXPECT_EQ(revoked["restartRequired"], true);
}

TEST_F(StatusOps, RequestPromptsAndOpensThePaneForKnownKindsOnly) {
    struct Case {
        Json which;  // null: no member
        bool opened;
    };
    const std::vector<Case> cases = {
        {"accessibility", true}, {"input", true}, {"screenRecording", true}, {"camera", false},
        {"Accessibility", false}, {nullptr, false}, {3, false},
    };
    HelperProcess& helper = launch("no_permissions.json");
    for (const Case& c : cases) {
        Json request = {{"op", "request"}};
        if (!c.which.is_null()) request["which"] = c.which;
        EXPECT_EQ(helper.call(request)["result"], Json({{"opened", c.opened}})) << c.which.dump();
    }
    // The screen-recording prompt runs in the background; wait for it before reading the journal.
    ASSERT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "prompt" && e["which"] == "screenRecording"; }));
    std::vector<std::string> urls;
    std::vector<std::string> prompts;
    for (const Json& entry : readJournal(journal())) {
        if (entry["kind"] == "openURL") urls.push_back(entry["url"]);
        if (entry["kind"] == "prompt") prompts.push_back(entry["which"]);
    }
    const std::string accessibilityPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    const std::string screenPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    EXPECT_EQ(urls, std::vector<std::string>({accessibilityPane, accessibilityPane, screenPane}));
    EXPECT_EQ(prompts, std::vector<std::string>({"accessibility", "accessibility", "screenRecording"}));
}

TEST_F(StatusOps, RequestDoesNotWaitForTheScreenRecordingPrompt) {
    const std::string scenario = dir_.write("slow_prompt.json", R"({"latencyMs": {"CGRequestScreenCaptureAccess": 5000}})");
    HelperProcess::Options options;
    options.environment["OSTREL_SIM_SCENARIO"] = scenario;
    HelperProcess helper(options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(helper.call({{"op", "request"}, {"which", "screenRecording"}})["result"]["opened"], true);
    EXPECT_EQ(helper.call({{"op", "ping"}})["ok"], true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4000ms);
    helper.closeInput();
    EXPECT_TRUE(helper.waitForEndOfOutput(6000ms));
    EXPECT_EQ(helper.standardError(), "");
}

}  // namespace
