// "observe" end to end: resolution errors with their texts, a large tree cut at the visit budget,
// an application that stops answering, and the exact bytes of replies.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

    const Json one = helper.call(observeRequest({{"kind", "window"}, {"id", "21"}}, {{"maxNodes", 0}}));
    EXPECT_EQ(one["result"]["nodes"].size(), 1u);
    EXPECT_EQ(one["result"]["truncated"], true);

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

// Thin trees that fill a while after the full tree is asked for: one within the wait, seen whole
// by a later poll; one beyond it, answered thin once the wait reaches its limit. A resolution's
// wait is timed in the program, between the messaging time-outs it sets on the application before
// asking and on the root it chose after: a busy machine's delays around the request do not count.
TEST_F(ObserveE2E, WaitsForALazyTreeToFillUpToItsLimit) {
    const auto appWithLazyTree = [](int pid, const std::string& bundle, int fillDelayMs) {
        Json window = {{"number", pid}, {"title", "W"}, {"frame", {0, 0, 400, 400}},
                       {"children", {{{"role", "AXButton"}, {"title", "Plain"}, {"frame", {0, 0, 40, 20}}}}},
                       {"generate", {{"count", 20}, {"child", {{"role", "AXButton"}, {"title", "Lazy {i}"},
                                                              {"frame", {0, 30, 40, 20}}, {"lazy", true}}}}}};
        return Json({{"pid", pid}, {"bundleId", bundle}, {"name", bundle}, {"settable", {"AXManualAccessibility"}},
                     {"fillDelayMs", fillDelayMs}, {"windows", {window}}});
    };
    HelperProcess::Options options;
    options.environment["OSTREL_SIM_SCENARIO"] = dir_.write("lazy.json", Json({{"apps", {
        appWithLazyTree(71, "com.example.prompt", 300), appWithLazyTree(72, "com.example.tardy", 4000)}}}).dump());
    HelperProcess& helper = launchWith(options);
    // A wait that runs to its limit lasts this long at least.
    constexpr auto kWaitLimit = 1500ms;
    struct Case {
        std::string bundle;
        int pid;
        std::size_t nodes;  // the window and its buttons
        std::chrono::milliseconds atLeast;
        std::chrono::milliseconds below;
    };
    const std::vector<Case> cases = {
        {"com.example.prompt", 71, 22, 300ms, kWaitLimit},
        // Below the fill at 4 s: a wait that lasted until then would have seen the tree whole.
        {"com.example.tardy", 72, 2, kWaitLimit - 100ms, 2 * kWaitLimit},
        // Asked once per process: no second wait, whatever the tree.
        {"com.example.tardy", 72, 2, 0ms, kWaitLimit},
    };
    std::size_t seen = readJournal(journal()).size();
    for (const Case& c : cases) {
        const Json reply = helper.call(observeRequest({{"kind", "app"}, {"id", c.bundle}}));
        EXPECT_EQ(reply["result"]["nodes"].size(), c.nodes) << c.bundle << " " << reply.dump();
        std::vector<double> stamps;
        for (const Json& entry : journalSince(seen)) {
            if (entry["kind"] == "messagingTimeout" && entry["target"]["pid"] == c.pid) stamps.push_back(entry["ms"]);
        }
        ASSERT_GE(stamps.size(), 2u) << c.bundle;
        const auto waited = std::chrono::duration<double, std::milli>(stamps.back() - stamps.front());
        EXPECT_GE(waited, c.atLeast) << c.bundle;
        EXPECT_LT(waited, c.below) << c.bundle;
    }
}

// The exact bytes of replies: key order, escaping (quotes, backslash, solidus, control characters,
// non-ASCII left as UTF-8), number forms, the query filter and an empty node list.
TEST_F(ObserveE2E, WritesRepliesByteForByte) {
    HelperProcess& helper = launch("observe_text.json");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"op":"observe","id":"a/1","target":{"kind":"window","id":"51"}})",
        R"({"id":"a\/1","ok":true,"result":{"header":{"id":"com.example.text","name":"Text \"\/\" Ünï","title":"Quotes \"and\" \\ slashes \/ ✓"},"incarnation":"610:51:21517bce12fe37d4","nodes":[{"actions":["AXRaise"],"bounds":{"h":600.75,"w":800,"x":0.5,"y":-20.25},"depth":0,"id":"600030-window","name":"Quotes \"and\" \\ slashes \/ ✓","role":"window","states":["focused","focusable"]},)"
        R"({"actions":["AXPress","Ünïcode ✓ 😀 \r\nmore"],"bounds":{"h":33.3,"w":100.125,"x":-10.5,"y":20.25},"depth":1,"description":"Deskription <\/script>","id":"600060-button","name":"He said \"hi\"\tand\nleft \\ \/ \u0001\u001f)"
        "\x7f"
        R"(","role":"button","states":["enabled"]},)"
        R"({"attrs":{"help":"Help \"me\"","placeholder":"a\/b","url":"https:\/\/example.com\/a?b=c&d=\"e\""},"bounds":{"h":1e+20,"w":0.1,"x":123456789012.75,"y":1e-07},"depth":1,"id":"600090-textbox","name":"Ünïcode Field","role":"textbox","states":["focused","focusable","editable"],"value":"ÀÉÎ value"},)"
        R"({"actions":["AXIncrement","AXDecrement"],"bounds":{"h":10,"w":10,"x":0,"y":0},"depth":1,"id":"6000c0-slider","name":"Level","role":"slider","states":["selected","expanded"],"value":"0.3333333333333333"},)"
        R"({"actions":["AXPress"],"bounds":{"h":10,"w":10,"x":0,"y":0},"depth":1,"id":"6000f0-checkbox","name":"Tick","role":"checkbox","states":["disabled","checked"],"value":"1"}],"source":"ax","truncated":false}})"},
        {R"({"op":"observe","id":2,"target":{"kind":"window","id":"51"},"query":"ÜNÏCODE"})",
        R"({"id":2,"ok":true,"result":{"header":{"id":"com.example.text","name":"Text \"\/\" Ünï","title":"Quotes \"and\" \\ slashes \/ ✓"},"incarnation":"610:51:21517bce12fe37d4","nodes":[{"actions":["AXRaise"],"bounds":{"h":600.75,"w":800,"x":0.5,"y":-20.25},"depth":0,"id":"600030-window","name":"Quotes \"and\" \\ slashes \/ ✓","role":"window","states":["focused","focusable"]},)"
        R"({"attrs":{"help":"Help \"me\"","placeholder":"a\/b","url":"https:\/\/example.com\/a?b=c&d=\"e\""},"bounds":{"h":1e+20,"w":0.1,"x":123456789012.75,"y":1e-07},"depth":1,"id":"600090-textbox","name":"Ünïcode Field","role":"textbox","states":["focused","focusable","editable"],"value":"ÀÉÎ value"}],"source":"ax","truncated":false}})"},
        {R"({"op":"observe","id":3,"target":{"kind":"window","id":"51"},"query":"nothing","maxNodes":2})",
        R"({"id":3,"ok":true,"result":{"header":{"id":"com.example.text","name":"Text \"\/\" Ünï","title":"Quotes \"and\" \\ slashes \/ ✓"},"incarnation":"610:51:21517bce12fe37d4","nodes":[],"source":"ax","truncated":true}})"},
    };
    for (const auto& [request, reply] : cases) {
        helper.sendLine(request);
        EXPECT_EQ(helper.readLine(), reply) << request;
    }
}

}  // namespace
