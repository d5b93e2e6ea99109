// Load: 100,000 mixed requests (status ops, malformed lines and the desktop ops) at full speed, with control-channel events interleaved. Every
// request is answered once and in order, every line is whole, and the helper's memory stays flat.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "e2e_fixture.h"
#include "process_memory.h"

namespace {

using namespace testsupport;

constexpr int kRequests = 100'000;
constexpr int kWarmUp = 1'000;
// Requests in flight at once: full speed without an unbounded backlog in the helper's queue.
constexpr int kWindow = 256;

// The request for number i and what its reply must say.
struct Mixed {
    std::string line;
    bool ok;
};

// The ops that act on the desktop, cheap enough to run thousands of times. Screenshots stay out:
// the allocator keeps their large image buffers per worker thread (a plateau that depends on how
// many ran lately, the same after 10 as after 100), which a 10 % bound cannot tell from growth.
Mixed desktopRequestFor(int i, const std::string& id) {
    const std::string display = R"("target":{"kind":"display","id":"primary"})";
    switch (i % 16) {
    case 8: return {R"({"op":"targets","id":)" + id + "}", true};
    case 9: return {R"({"op":"observe","maxNodes":50,"id":)" + id + "}", true};
    case 10: return {R"({"op":"act","id":)" + id + "," + display + R"(,"action":{"type":"move","at":{"x":)" + std::to_string(i % 900) + R"(,"y":40}}})", true};
    case 11: return {R"({"op":"release","id":)" + id + "}", true};
    case 12: return {R"({"op":"overlay","mode":"move","x":)" + std::to_string(i % 700) + R"(,"y":50,"id":)" + id + "}", true};
    case 13: return {R"({"op":"record","mode":")" + std::string(i % 32 < 16 ? "start" : "stop") + R"(","id":)" + id + "}", true};
    case 14: return {R"({"op":"show","id":)" + id + "," + display + "}", true};
    default: return {R"({"op":"launch","app":"no such app","id":)" + id + "}", false};
    }
}

Mixed requestFor(int i) {
    const std::string id = std::to_string(i);
    if (i % 16 >= 8) return desktopRequestFor(i, id);
    switch (i % 8) {
    case 0: return {R"({"op":"ping","id":)" + id + "}", true};
    case 1: return {R"({"op":"capabilities","id":)" + id + "}", true};
    case 2: return {R"({"op":"permissions","id":)" + id + "}", true};
    case 3: return {R"({"op":"no-such-op","id":)" + id + "}", false};
    case 4: return {R"({"id":)" + id + R"(,"op":)", false};  // cut short: answered with a null id
    case 5: return {R"({"op":"ping","id":)" + id + R"(,"pad":")" + std::string(static_cast<std::size_t>(i % 997), 'x') + "\"}", true};
    case 6: return {"[" + id + "]", false};
    default: return {R"({"op":"ping","id":)" + id + ",\"bad\":\"\xff\xfe\"}", true};
    }
}

class RequestLoad : public HelperTest {};

TEST_F(RequestLoad, AnswersEveryRequestOnceInOrderWithFlatMemory) {
    HelperProcess& helper = launch();
    std::ofstream control(this->control(), std::ios::app);
    int sent = 0;
    int events = 0;
    int controlSent = 0;
    long warmMemory = 0;
    const auto sendUpTo = [&](int limit) {
        std::string batch;
        for (; sent < limit && sent < kRequests; ++sent) {
            batch += requestFor(sent).line;
            batch += '\n';
        }
        if (!batch.empty()) helper.sendRaw(batch);
    };
    sendUpTo(kWindow);
    for (int answered = 0; answered < kRequests;) {
        const auto line = helper.readLine(30000ms);
        ASSERT_TRUE(line) << "no line after " << answered << " replies";
        const Json value = Json::parse(*line);  // throws on a cut or merged line
        if (value.contains("event")) {
            ++events;
            continue;
        }
        const Mixed expected = requestFor(answered);
        ASSERT_EQ(value["ok"], expected.ok) << answered << ": " << *line;
        if (answered % 16 == 4 || answered % 16 == 6) {
            ASSERT_TRUE(value["id"].is_null()) << *line;
        } else {
            ASSERT_EQ(value["id"], answered) << *line;
        }
        ++answered;
        if (answered == kWarmUp) warmMemory = loadtest::residentKiB(helper.pid());
        // A user event or a screen change every 500 requests.
        if (answered % 500 == 0) {
            const Json command = controlSent % 2 ? Json({{"cmd", "move"}, {"x", controlSent % 800}, {"y", 300}})
                                                 : Json({{"cmd", "displays"},
                                                         {"displays", {{{"id", 1}, {"bounds", {0, 0, 1000 + controlSent, 800}}, {"main", true}}}}});
            control << command.dump() << '\n' << std::flush;
            ++controlSent;
        }
        sendUpTo(answered + kWindow);
    }
    const long endMemory = loadtest::residentKiB(helper.pid());
    std::printf("[ events ] %d event lines\n", events);
    loadtest::expectFlatMemory("ostrel-cu (requests)", kWarmUp, warmMemory, kRequests, endMemory);
}

}  // namespace
