// Finding the best instance of a bundle id and the process behind a target.
#include <gtest/gtest.h>

#include "process_lookup.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;
using ostrel::Json;

Json instance(int pid, int windows, const std::string& policy = "regular", bool active = false, Json windowExtras = Json::object()) {
    Json app = {{"pid", pid}, {"bundleId", "com.example.twin"}, {"name", "Twin"}, {"policy", policy}, {"active", active},
                {"windows", Json::array()}};
    for (int i = 0; i < windows; ++i) {
        Json window = {{"number", pid * 10 + i}, {"title", "w"}, {"frame", {0, 0, 100, 100}}};
        window.update(windowExtras);
        app["windows"].push_back(window);
    }
    return app;
}

class ProcessLookup : public SimTest {};

TEST_F(ProcessLookup, PrefersWindowsThenRegularPolicyThenActiveThenLowerPid) {
    struct Case {
        std::string name;
        // A list, not a Json: a braced Json of one Json is an array under one compiler and a copy
        // of that one value under another.
        std::vector<Json> apps;
        std::optional<platform::Pid> expected;
    };
    const std::vector<Case> cases = {
        {"more windows", {instance(10, 1), instance(20, 2)}, 20},
        {"regular policy", {instance(10, 1, "accessory"), instance(20, 1)}, 20},
        {"active", {instance(10, 1), instance(20, 1, "regular", true)}, 20},
        {"lower pid", {instance(20, 1), instance(10, 1)}, 10},
        {"windows beat policy", {instance(10, 2, "accessory"), instance(20, 1, "regular", true)}, 10},
        {"other layers do not count", {instance(10, 3, "regular", false, {{"layer", 3}}), instance(20, 1)}, 20},
        {"minimised windows do not count", {instance(10, 3, "regular", false, {{"minimized", true}}), instance(20, 1)}, 20},
        {"unreadable layers do not count",
         {instance(10, 3, "regular", false, {{"listOverrides", {{"kCGWindowLayer", "0"}}}}), instance(20, 1)}, 20},
        {"terminated instances are out", {[] { Json a = instance(10, 5); a["terminated"] = true; return a; }(), instance(20, 0)}, 20},
        {"only a terminated instance", {[] { Json a = instance(10, 1); a["terminated"] = true; return a; }()}, std::nullopt},
        {"no instance", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        use(desktopFrom(Json({{"apps", Json(c.apps)}}).dump()));
        EXPECT_EQ(ostrel::pidForBundle("com.example.twin"), c.expected) << c.name;
    }
}

TEST_F(ProcessLookup, TargetPidForEachKindOfTarget) {
    use(desktopFrom(R"({"apps": [
        {"pid": 30, "bundleId": "com.example.a", "name": "A", "active": true,
         "windows": [{"number": 301, "frame": [0, 0, 10, 10]}, {"number": 302, "frame": [0, 0, 10, 10], "minimized": true},
                     {"number": 303, "frame": [0, 0, 10, 10], "listOverrides": {"kCGWindowOwnerPID": null}},
                     {"number": 304, "frame": [0, 0, 10, 10], "listOverrides": {"kCGWindowNumber": "304"}}]}]})"));
    const std::vector<std::pair<Json, std::optional<platform::Pid>>> cases = {
        {Json::object(), std::nullopt},
        {{{"kind", "display"}, {"id", "301"}}, std::nullopt},
        {{{"kind", "app"}, {"id", "com.example.a"}}, 30},
        {{{"kind", "app"}, {"id", 30}}, std::nullopt},
        {{{"kind", "app"}, {"id", "com.example.none"}}, std::nullopt},
        {{{"kind", "window"}, {"id", "301"}}, 30},
        {{{"kind", "window"}, {"id", "302"}}, 30},  // minimised windows are in the full list
        {{{"kind", "window"}, {"id", "303"}}, std::nullopt},  // no owner
        {{{"kind", "window"}, {"id", "304"}}, std::nullopt},  // its number is no number
        {{{"kind", "window"}, {"id", "999"}}, std::nullopt},
        {{{"kind", "window"}, {"id", "abc"}}, std::nullopt},
        {{{"kind", "window"}, {"id", 301}}, std::nullopt},
    };
    for (const auto& [target, expected] : cases) EXPECT_EQ(ostrel::targetPid(target), expected) << target.dump();
}

TEST_F(ProcessLookup, CountsOnScreenLayerZeroWindowsPerProcess) {
    use(desktopFrom(Json({{"apps", {instance(10, 2), instance(20, 1, "regular", false, {{"layer", 8}}),
                                    instance(30, 2, "regular", false, {{"desktop", true}})}}}).dump()));
    EXPECT_EQ(ostrel::windowCountsByPID(), (std::map<platform::Pid, int>{{10, 2}}));
}

}  // namespace
