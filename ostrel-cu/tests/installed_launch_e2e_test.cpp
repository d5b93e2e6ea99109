// "installed" and "launch" end to end: the four folders in order, the look-up passes of a launch,
// refused and late launches.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace {

using namespace testsupport;

class InstalledE2E : public HelperTest {};

Json entry(const std::string& id, const std::string& name, const std::string& path, bool running) {
    return {{"id", id}, {"name", name}, {"path", path}, {"running", running}};
}

TEST_F(InstalledE2E, ListsBundlesWithIdsFolderByFolder) {
    HelperProcess& helper = launch("installed.json");
    const Json reply = helper.call({{"op", "installed"}, {"id", 1}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["result"], Json({{"apps", {
        entry("com.example.editor", "Editor", "/Applications/Editor.app", true),
        entry("com.example.hidden", ".Hidden", "/Applications/.Hidden.app", false),
        entry("com.example.calcpro", "Calculator Pro", "/Applications/Calculator Pro.app", false),
        entry("com.example.broken", "Broken", "/Applications/Broken.app", false),
        entry("com.example.slow", "Slow", "/Applications/Slow.app", false),
        entry("com.example.agent", "Agent", "/Applications/Agent.app", true),  // running, though not regular
        entry("com.apple.mail", "Mail", "/System/Applications/Mail.app", false),
        entry("com.apple.terminal", "Terminal", "/System/Applications/Utilities/Terminal.app", false),
        entry("com.example.calc", "Calc", "/Users/ada/Applications/Calc.app", false),
        entry("com.example.editor", "Editor", "/Users/ada/Applications/Editor.app", true),
    }}}));
}

TEST_F(InstalledE2E, LaunchFindsTheBundleAndReportsFailures) {
    HelperProcess& helper = launch("installed.json");
    struct Case {
        Json app;
        Json reply;  // result or error text
    };
    const auto launched = [](const std::string& file, const std::string& path) {
        return Json({{"launched", file}, {"path", path}});
    };
    const std::vector<Case> cases = {
        {"com.apple.mail", launched("Mail.app", "/System/Applications/Mail.app")},
        // Spaces, tabs and other horizontal space around the name are trimmed; letter case is free.
        {"\t tERMINAL\u00a0 ", launched("Terminal.app", "/System/Applications/Utilities/Terminal.app")},
        // An exact name in a later folder beats a substring in an earlier one.
        {"calc", launched("Calc.app", "/Users/ada/Applications/Calc.app")},
        {"CULATOR", launched("Calculator Pro.app", "/Applications/Calculator Pro.app")},
        {"   ", "launch needs an app"},
        {"\n", "no installed application matches \n"},
        {42, "launch needs an app"},
        {Json(), "launch needs an app"},
        {"  nothing here ", "no installed application matches nothing here"},
        {"broken", "The application “Broken” can’t be opened."},
        // Completes within the wait.
        {"Slow", launched("Slow.app", "/Applications/Slow.app")},
    };
    for (const Case& c : cases) {
        Json request = {{"op", "launch"}, {"id", 7}};
        if (!c.app.is_null()) request["app"] = c.app;
        const Json reply = helper.call(request);
        if (c.reply.is_string()) {
            EXPECT_EQ(reply, Json({{"id", 7}, {"ok", false}, {"error", c.reply}})) << c.app;
        } else {
            EXPECT_EQ(reply, Json({{"id", 7}, {"ok", true}, {"result", c.reply}})) << c.app;
        }
    }
    const Json installed = helper.call({{"op", "installed"}})["result"]["apps"];
    EXPECT_EQ(installed[6]["running"], true);  // Mail now runs

    // `activate` counts only as a JSON Bool.
    for (const Json& activate : {Json(false), Json("no"), Json(true)}) {
        helper.call({{"op", "launch"}, {"app", "Calc"}, {"activate", activate}});
    }
    std::vector<bool> activates;
    for (const Json& opened : readJournal(journal())) {
        if (opened["kind"] == "openApplication" && opened["url"] == "/Users/ada/Applications/Calc.app") {
            activates.push_back(opened["activates"].get<bool>());
        }
    }
    EXPECT_EQ(activates, std::vector<bool>({true, false, true, true}));
}

TEST_F(InstalledE2E, ALaunchStillUnderWayAfterTheWaitCountsAsStarted) {
    HelperProcess& helper = launch("late_launch.json");
    // Its error comes 21 s after the request, past the 20 s wait: dropped.
    const auto start = std::chrono::steady_clock::now();
    helper.send({{"op", "launch"}, {"app", "Late"}, {"id", 1}});
    const auto late = helper.readReply(40000ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(late);
    EXPECT_EQ(*late, Json({{"id", 1}, {"ok", true}, {"result", {{"launched", "Late.app"}, {"path", "/Applications/Late.app"}}}}));
    EXPECT_GE(waited, 19s);
    // The late completion arrives after the reply and changes nothing.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(helper.call({{"op", "ping"}, {"id", 2}})["ok"], true);
}

}  // namespace
