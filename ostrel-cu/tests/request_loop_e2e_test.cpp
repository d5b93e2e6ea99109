// The request loop end to end: malformed requests, ids, ordering, draining and the ways out.
#include <gtest/gtest.h>

#include <thread>

#include "e2e_fixture.h"

namespace {

using namespace testsupport;

// Empty subclass that groups these tests under the RequestLoop name; starting the helper, sending
// lines and reading replies come from HelperTest.
class RequestLoop : public HelperTest {};

// One bad input line, paired with the id and the error text its reply must carry.
struct Malformed {
    std::string line;
    // Null wherever the line fails to parse or is no object, because then no id can be read from
    // it.
    Json id;
    std::string error;  // exact, or a prefix when it ends with "*"
};

TEST_F(RequestLoop, AnswersEveryMalformedFormWithItsError) {
    // Ops are matched exactly. A different case, an empty string, and an escaped spelling that
    // decodes to "ping" followed by a NUL byte are all unknown, and the error echoes the op byte
    // for byte, NUL included.
    const std::vector<Malformed> cases = {
        {"", nullptr, "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input*"},
        {"   ", nullptr, "parse error at line 1, column 4:*"},
        {"{\"op\":", nullptr, "parse error at line 1, column 7:*"},
        {"{\"op\":\"ping\"} x", nullptr, "parse error*"},
        {"[1]", nullptr, "request must be a JSON object"},
        {"[]", nullptr, "request must be a JSON object"},
        {"7", nullptr, "parse error at line 1, column 1: syntax error while parsing value - the top-level value must be an object or an array"},
        {"  \"op\"", nullptr, "parse error at line 1, column 3:*"},
        {"null", nullptr, "parse error*"},
        {"true", nullptr, "parse error*"},
        {"{}", nullptr, "missing op"},
        {"{\"id\":3}", 3, "missing op"},
        {"{\"op\":5,\"id\":\"n\"}", "n", "missing op"},
        {"{\"op\":null,\"id\":null}", nullptr, "missing op"},
        {"{\"op\":[\"ping\"]}", nullptr, "missing op"},
        {"{\"op\":\"PING\",\"id\":4}", 4, "unknown op: PING"},
        {"{\"op\":\"\"}", nullptr, "unknown op: "},
        {"{\"op\":\"show\",\"id\":5}", 5, "unknown op: show"},
        {"{\"op\":\"p\\u0069ng\\u0000\"}", nullptr, std::string("unknown op: ping") + '\0'},
    };
    HelperProcess& helper = launch();
    // Every line is sent before any reply is read, so a bad line must neither swallow nor reorder
    // the ones behind it.
    for (const Malformed& c : cases) helper.sendLine(c.line);
    for (const Malformed& c : cases) {
        const auto reply = helper.readReply();
        ASSERT_TRUE(reply) << c.line;
        EXPECT_EQ((*reply)["ok"], false) << c.line;
        EXPECT_EQ((*reply)["id"], c.id) << c.line;
        const std::string error = (*reply)["error"];
        // A trailing "*" asks for a prefix match. rfind(prefix, 0) can only return 0 when the
        // error starts with the prefix; for example, "parse error*" accepts any text that begins
        // "parse error". The emptiness check keeps back() off an empty string.
        if (!c.error.empty() && c.error.back() == '*') {
            EXPECT_EQ(error.rfind(c.error.substr(0, c.error.size() - 1), 0), 0u) << c.line << " gave " << error;
        } else {
            EXPECT_EQ(error, c.error) << c.line;
        }
    }
}

// Near-miss names are refused with the op and the id echoed: a different case, a trailing space or
// line feed, or a truncated spelling.
TEST_F(RequestLoop, OpsOfLaterWorkAreNotInTheTableYet) {
    HelperProcess& helper = launch();
    for (const char* op : {"Ping", "observe ", "ACT", "record\n", "captur"}) {
        const Json reply = helper.call({{"op", op}, {"id", op}});
        // The whole reply is compared, so a refusal carries exactly the keys id, ok and error.
        EXPECT_EQ(reply, Json({{"id", op}, {"ok", false}, {"error", std::string("unknown op: ") + op}}));
    }
    // "show" is compared only when a target is present; one that is no object counts as empty.
    EXPECT_EQ(helper.call({{"op", "show"}})["error"], "unknown op: show");
    // A null target still counts as present, so show runs and answers an empty object.
    EXPECT_EQ(helper.call({{"op", "show"}, {"target", nullptr}})["result"], Json::object());
}

// Each id goes out twice, once with a request that succeeds and once with one that fails. The echo
// must be the same value whether the reply is ok or an error.
TEST_F(RequestLoop, EchoesIdsOfEveryTypeOnSuccessAndFailure) {
    const std::vector<Json> ids = {
        nullptr, true, false, 0, -17, 18446744073709551615ull, -9223372036854775807ll - 1, 2.5, -0.125, 1e300,
        "", "text with \"quotes\", \\ and / and \n", "\u00e9\u2028\U0001F600", Json::array(), Json::array({1, "a", nullptr}),
        Json::object(), Json({{"nested", {{"list", {1, 2, {{"deep", true}}}}}}})};
    HelperProcess& helper = launch();
    for (const Json& id : ids) {
        helper.send({{"op", "ping"}, {"id", id}});
        helper.send({{"op", "no-such-op"}, {"id", id}});
    }
    // Replies come in send order, so they are read as ok/failed pairs that match the sends above.
    for (const Json& id : ids) {
        const auto ok = helper.readReply();
        const auto failed = helper.readReply();
        ASSERT_TRUE(ok && failed);
        EXPECT_EQ((*ok)["id"], id) << id.dump();
        EXPECT_EQ((*ok)["ok"], true);
        EXPECT_EQ((*failed)["id"], id) << id.dump();
        EXPECT_EQ((*failed)["ok"], false);
    }
    // Without an id the reply carries null.
    const Json reply = helper.call({{"op", "ping"}});
    ASSERT_TRUE(reply.contains("id"));
    EXPECT_TRUE(reply["id"].is_null());
}

// The exact bytes are checked. Keys are sorted and 1.0 is written as 1. "/" is escaped as "\/",
// and U+001F is escaped while 0x7f is written raw.
TEST_F(RequestLoop, WritesTheOutputFormOfThePlatformWriter) {
    HelperProcess& helper = launch();
    helper.sendLine(R"({"id":{"path":"a/b","n":1.0,"x":1.5,"c":"\u001f\u007f"},"op":"ping"})");
    const auto line = helper.readLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "{\"id\":{\"c\":\"\\u001f\x7f\",\"n\":1,\"path\":\"a\\/b\",\"x\":1.5},\"ok\":true,"
              "\"result\":{\"platform\":\"macos\",\"version\":\"1\"}}");
}

TEST_F(RequestLoop, RepairsInvalidUTF8AndAcceptsLongLines) {
    HelperProcess& helper = launch();
    // \xff can never start a UTF-8 sequence, and \xc3 is a lead byte followed by "(" rather than a
    // continuation byte. Each is replaced by U+FFFD (EF BF BD), and "(b" survives.
    helper.sendRaw("{\"op\":\"ping\",\"id\":\"a\xff\xc3(b\"}\n");
    EXPECT_EQ(helper.readReply().value()["id"], "a\xEF\xBF\xBD\xEF\xBF\xBD(b");
    // Several times the reader's chunk and the pipe's buffer; slow sanitizer builds get time.
    const std::string big(300000, 'x');
    helper.send({{"op", "ping"}, {"id", big}});
    // The longer wait covers parsing and echoing 300000 bytes.
    EXPECT_EQ(helper.readReply(20000ms).value()["id"], big);
    // Nesting beyond the reader's limit is refused rather than followed.
    std::string deep = "{\"op\":\"ping\",\"id\":" + std::string(600, '[') + std::string(600, ']') + "}";
    helper.sendLine(deep);
    const auto reply = helper.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["id"], nullptr);
    EXPECT_NE((*reply)["error"].get<std::string>().find("nested"), std::string::npos);
}

TEST_F(RequestLoop, AnswersInArrivalOrderWhileAnEarlierRequestWaits) {
    // The slow_permissions scenario makes the permissions call wait about 600 ms. Thirty pings
    // queued behind it must still be answered after it, in order 0 to 30.
    HelperProcess& helper = launch("slow_permissions.json");
    const auto sent = std::chrono::steady_clock::now();
    helper.send({{"op", "permissions"}, {"id", 0}});
    for (int i = 1; i <= 30; ++i) helper.send({{"op", "ping"}, {"id", i}});
    for (int i = 0; i <= 30; ++i) {
        const auto reply = helper.readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)["id"], i);
        EXPECT_EQ((*reply)["ok"], true);
        // The platform call behind the first request takes 600 ms; nothing overtakes it.
        if (i == 0) {
            // 500 ms rather than 600 ms leaves slack for clock and scheduling differences.
            EXPECT_GE(std::chrono::steady_clock::now() - sent, 500ms);
        }
    }
}

TEST_F(RequestLoop, DrainsEverythingReadBeforeTheEndOfInput) {
    HelperProcess& helper = launch("slow_permissions.json");
    helper.send({{"op", "permissions"}, {"id", 0}});
    // Odd ids are pings and even ids are bogus ops, so ids 1, 3, …, 9 succeed and 2, 4, …, 10
    // fail. Both kinds of reply must drain after input closes.
    for (int i = 1; i <= 10; ++i) helper.send({{"op", i % 2 ? "ping" : "bogus"}, {"id", i}});
    helper.closeInput();
    for (int i = 0; i <= 10; ++i) {
        const auto reply = helper.readReply();
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ((*reply)["id"], i);
    }
    // After the last reply the output must end and the process must exit with status 0.
    EXPECT_TRUE(helper.waitForEndOfOutput(6000ms));
    EXPECT_EQ(helper.waitForExit(6000ms), 0);
}

TEST_F(RequestLoop, ServesALastLineWithoutLineFeedAndStripsCarriageReturns) {
    HelperProcess& helper = launch();
    // The carriage return before the line feed must be stripped, or the line would not parse as
    // the ping that id 1 expects.
    helper.sendRaw("{\"op\":\"ping\",\"id\":1}\r\n");
    // No line feed follows. Closing input must still deliver this last line.
    helper.sendRaw("{\"op\":\"ping\",\"id\":\"last\"}");
    helper.closeInput();
    EXPECT_EQ(helper.readReply().value()["id"], 1);
    EXPECT_EQ(helper.readReply().value()["id"], "last");
    EXPECT_TRUE(helper.waitForEndOfOutput(6000ms));
    EXPECT_EQ(helper.waitForExit(6000ms), 0);
}

TEST_F(RequestLoop, EndsSoonAfterItsParentEndsThoughInputStaysOpen) {
    // With orphan set, input stays open, so only the parent check can end the helper. End of
    // output here shows that check works.
    HelperProcess& helper = launch({}, /*orphan=*/true);
    EXPECT_EQ(helper.call({{"op", "ping"}, {"id", 1}})["ok"], true);
    // The parent check runs every 2 s; allow generously for a loaded machine.
    EXPECT_TRUE(helper.waitForEndOfOutput(6000ms));
}

TEST_F(RequestLoop, ReportsDisplayChangesAsEventLines) {
    HelperProcess& helper = launch();
    // A first reply shows the display observer is in place before the change below is applied.
    EXPECT_EQ(helper.call({{"op", "ping"}})["ok"], true);
    act({{"cmd", "displays"},
         {"displays", {{{"id", 1}, {"bounds", {0, 0, 1440, 900}}, {"main", true}},
                       {{"id", 2}, {"bounds", {1440, 0, 1920, 1080}}}}}});
    // An event line carries no id and no ok, only the event name.
    EXPECT_EQ(helper.readLine(), "{\"event\":\"display_changed\"}");
}

TEST_F(RequestLoop, EventLinesAndRepliesNeverInterleave) {
    HelperProcess& helper = launch();
    // A reply means the display observer is in place: a change the desktop applies before that is
    // heard by nobody, as on the real system.
    ASSERT_EQ(helper.call({{"op", "ping"}, {"id", -1}})["ok"], true);
    // Display changes are appended to the control file while requests are queued, so event lines
    // and replies are produced concurrently.
    constexpr int kChanges = 20;
    constexpr int kRequests = 100;
    for (int i = 0; i < kChanges; ++i) {
        appendLine(control(), {{"cmd", "displays"}, {"displays", {{{"id", 1}, {"bounds", {0, 0, 1000 + i, 800}}}}}});
    }
    // Ids divisible by 3 (0, 3, 6, …) ask for capabilities and the rest ping, giving replies of
    // two different sizes.
    for (int i = 0; i < kRequests; ++i) helper.send({{"op", i % 3 ? "ping" : "capabilities"}, {"id", i}});
    int replies = 0;
    int events = 0;
    // The loop reads until both counts are met. A missing line fails the test with the counts
    // reached so far.
    while (replies < kRequests || events < kChanges) {
        const auto line = helper.readLine();
        ASSERT_TRUE(line) << replies << " replies, " << events << " events";
        // A line that is cut short or holds two messages makes Json::parse throw, which fails the
        // test.
        const Json value = Json::parse(*line);  // every line is one whole object
        if (value.contains("event")) {
            EXPECT_EQ(value, Json({{"event", "display_changed"}}));
            ++events;
        } else {
            // Replies must keep their id order even with events slipped between them.
            EXPECT_EQ(value["id"], replies++);
        }
    }
}

TEST_F(RequestLoop, EchoesWholeNumberIdsBeyond64BitsDigitForDigit) {
    HelperProcess& helper = launch();
    const std::vector<std::string> ids = {"123456789012345678901234", "-98765432109876543210987654321",
                                          "[18446744073709551616,{\"n\":99999999999999999999}]", "1e300", "1.5"};
    // The ids are written as raw text because they would lose digits as 64-bit numbers.
    for (const std::string& id : ids) helper.sendLine("{\"op\":\"ping\",\"id\":" + id + "}");
    for (const std::string& id : ids) {
        const auto line = helper.readLine();
        ASSERT_TRUE(line);
        // 1e300 is the one case re-serialised (as 1e+300); the larger whole numbers and 1.5 must
        // come back unchanged.
        const std::string expected = id == "1e300" ? "1e+300" : id;
        // rfind(prefix, 0) == 0 only when the line starts with the prefix. The result that follows
        // is not compared.
        EXPECT_EQ(line->rfind("{\"id\":" + expected + ",\"ok\":true,", 0), 0u) << *line;
    }
}

TEST_F(RequestLoop, EndsAtOnceWhenStartedWithStandardInputClosed) {
    // Without journal and control files the program's first own descriptor is its shutdown pipe.
    HelperProcess::Options options;
    // The helper starts with standard input already closed and must treat that as end of input.
    options.closedInput = true;
    HelperProcess helper(options);
    // A closed input is an input at its end: nothing to answer, and the process ends.
    EXPECT_TRUE(helper.waitForEndOfOutput(6000ms));
    EXPECT_EQ(helper.waitForExit(6000ms), 0);
    // Ending this way must write nothing to standard error.
    EXPECT_EQ(helper.standardError(), "");
}

TEST_F(RequestLoop, WritesEveryLineWholeToANonBlockingOutput) {
    HelperProcess::Options options;
    // The helper's output descriptor is non-blocking, so writes into a full pipe would otherwise
    // return partly written.
    options.nonBlockingOutput = true;
    HelperProcess& helper = launchWith(options);
    // Far more than the pipe holds while nobody reads, and lines longer than the pipe itself.
    constexpr int kRequests = 2000;
    const std::string padding(200, 'p');
    const std::string big(300000, 'b');
    for (int i = 0; i < kRequests; ++i) {
        // i % 500 == 7 picks ids 7, 507, 1007 and 1507 to carry 300000 bytes. Every other id
        // carries 200.
        helper.send({{"op", "ping"}, {"id", i % 500 == 7 ? Json({i, big}) : Json({i, padding})}});
    }
    // The pause lets the helper fill the pipe before any reading starts.
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < kRequests; ++i) {
        const auto reply = helper.readReply(20000ms);
        ASSERT_TRUE(reply) << "no reply " << i;
        // ASSERT stops at the first out-of-order reply instead of reporting every later one.
        ASSERT_EQ((*reply)["id"][0], i);
        EXPECT_EQ((*reply)["id"][1].get<std::string>().size(), i % 500 == 7 ? big.size() : padding.size());
    }
}

TEST_F(RequestLoop, StartsAsAnAccessoryWithItsEventTap) {
    HelperProcess& helper = launch();
    EXPECT_EQ(helper.call({{"op", "ping"}})["ok"], true);
    const auto entries = readJournal(journal());
    // The ping confirms start-up finished. The journal then shows the accessory activation policy
    // as sequence 1, followed by creation of the event tap.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], Json({{"kind", "activationPolicy"}, {"policy", "accessory"}, {"seq", 1}}));
    EXPECT_EQ(entries[1]["kind"], "tapCreate");
    EXPECT_EQ(entries[1]["created"], true);
}

}  // namespace
