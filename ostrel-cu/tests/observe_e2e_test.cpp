// "observe" end to end: resolution errors with their texts, a large tree cut at the visit budget,
// and an application that stops answering.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace {

using namespace testsupport;

class ObserveE2E : public HelperTest {};

Json observeRequest(Json target, Json extra = Json::object()) {
    extra["op"] = "observe";
    extra["id"] = 1;
    if (!target.is_null()) extra["target"] = std::move(target);
    return extra;
}

TEST_F(ObserveE2E, AnswersTheFocusedWindowAndCutsLargeTrees) {
    HelperProcess& helper = launch("observe.json");
    const Json front = helper.call(observeRequest(Json()));
    ASSERT_EQ(front["ok"], true) << front.dump();
    EXPECT_EQ(front["result"]["header"], Json({{"name", "Form"}, {"id", "com.example.form"}, {"title", "Sign in"}}));
    EXPECT_EQ(front["result"]["nodes"].size(), 17u);
    for (const Json& node : front["result"]["nodes"]) EXPECT_FALSE(node.contains("value") && node["value"] == "hunter2");

    // 3,000 elements: 2,500 visited, the window and 2,499 rows emitted.
    const Json rows = helper.call(observeRequest({{"kind", "window"}, {"id", "21"}}));
    ASSERT_EQ(rows["ok"], true);
    EXPECT_EQ(rows["result"]["truncated"], true);
    EXPECT_EQ(rows["result"]["nodes"].size(), 2500u);
    EXPECT_EQ(rows["result"]["nodes"][2499]["name"], "Row 2498");
    EXPECT_EQ(rows["result"]["incarnation"].get<std::string>().rfind("700:21:", 0), 0u);

    const Json rowQuery = helper.call(observeRequest({{"kind", "window"}, {"id", "21"}}, {{"query", "ROW 12"}}));
    // Row 12 and Row 120..129 and Row 1200..1299, with the window.
    EXPECT_EQ(rowQuery["result"]["nodes"].size(), 1u + 1u + 10u + 100u);
}

TEST_F(ObserveE2E, FailsWithEachResolutionError) {
    HelperProcess& helper = launch("observe.json");
    const auto error = [&](Json target) {
        const Json reply = helper.call(observeRequest(std::move(target)));
        EXPECT_EQ(reply["ok"], false) << reply.dump();
        EXPECT_EQ(reply["id"], 1);
        return reply.value("error", "");
    };
    EXPECT_EQ(error({{"kind", "app"}, {"id", "com.example.none"}}), "application not found: com.example.none");
    EXPECT_EQ(error({{"kind", "window"}, {"id", "999"}}), "window not found: 999");
    EXPECT_EQ(error({{"kind", "window"}, {"id", 11}}), "window not found: primary");
    // The hung application lists no windows within its time-out.
    EXPECT_EQ(error({{"kind", "window"}, {"id", "31"}}), "AX window not found");
    act({{"cmd", "activate"}, {"bundleId", "com.example.hung"}});
    EXPECT_EQ(error(Json()), "frontmost application has no focused AX window");
    // An application that does not answer still resolves for kind "app": nothing to show.
    const Json hung = helper.call(observeRequest({{"kind", "app"}, {"id", "com.example.hung"}}));
    EXPECT_EQ(hung["result"]["nodes"], Json::array());
    EXPECT_EQ(hung["result"]["truncated"], false);
    EXPECT_TRUE(waitForJournal(journal(), [](const Json& entry) { return entry["kind"] == "axTimeout"; }));
    for (const char* bundle : {"com.example.form", "com.example.big", "com.example.hung"}) {
        act({{"cmd", "quit"}, {"bundleId", bundle}});
    }
    EXPECT_EQ(error(Json()), "no frontmost application");
}

}  // namespace
