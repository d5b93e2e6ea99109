#pragma once
// End-to-end input tests: the helper against the input scenario, with the output read line by line
// so that event lines and replies keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "input_fixture.h"

namespace testsupport {

class InputE2ETest : public HelperTest {
protected:
    HelperProcess& start() { return launch("input.json"); }

    // Sends the request and gives every line up to and including its reply (the last element).
    std::vector<Json> exchange(Json request, std::chrono::milliseconds timeout = 10000ms) {
        request["id"] = ++lastId_;
        helper_->send(request);
        return linesUntilReply(lastId_, timeout);
    }

    std::vector<Json> linesUntilReply(int id, std::chrono::milliseconds timeout = 10000ms) {
        std::vector<Json> lines;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const auto line = helper_->readJSON(std::max(left, 1ms));
            if (!line) {
                ADD_FAILURE() << "no reply to request " << id;
                return lines;
            }
            lines.push_back(*line);
            if (line->value("id", -1) == id) return lines;
        }
    }

    // Event lines until `count` of them satisfied the predicate.
    std::vector<Json> eventsUntil(std::size_t count, const std::function<bool(const Json&)>& wanted,
                                  std::chrono::milliseconds timeout = 10000ms) {
        std::vector<Json> lines;
        std::size_t found = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (found < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const auto line = helper_->readJSON(std::max(left, 1ms));
            if (!line) {
                ADD_FAILURE() << "only " << found << " of " << count << " awaited event lines";
                return lines;
            }
            if (wanted(*line)) ++found;
            lines.push_back(*line);
        }
        return lines;
    }

    Json runAct(const Json& action, const Json& extra = Json::object()) {
        Json request = {{"op", "act"}, {"target", {{"kind", "app"}, {"id", "com.example.editor"}}}, {"action", action}};
        request.update(extra);
        return exchange(request).back();
    }

    // Appends control commands without waiting for them.
    void inject(const std::vector<Json>& commands) {
        for (const Json& command : commands) appendLine(control(), command);
    }

    std::vector<Posted> posted() { return postedEvents(readJournal(journal())); }

    static bool isTakeover(const Json& line) { return line.value("event", "") == "user_took_over"; }
    static bool isRecorded(const Json& line) { return line.value("event", "") == "recorded"; }

    int lastId_ = 0;
};

}  // namespace testsupport
