#pragma once
// In-process tests of the program's own input against the input scenario: the posted events as
// compact records, read back from the desktop's journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_fixture.h"

namespace testsupport {

// One posted event: where it went, its type, key code or position, flags and unicode text.
struct Posted {
    Json to;
    int type = 0;
    int keyCode = -1;
    double x = 0, y = 0;
    int button = 0;
    std::int64_t clickState = 0;
    std::uint64_t flags = 0;
    std::string text;
    bool marked = false;
    double ms = 0;
};

inline std::vector<Posted> postedEvents(const std::vector<Json>& journal) {
    std::vector<Posted> out;
    for (const Json& entry : journal) {
        if (entry.value("kind", "") != "post") continue;
        const Json& event = entry["event"];
        Posted posted;
        posted.to = entry["to"];
        posted.type = event["type"];
        posted.keyCode = event.value("keyCode", -1);
        posted.x = event.value("x", 0.0);
        posted.y = event.value("y", 0.0);
        posted.button = event.value("button", 0);
        posted.clickState = event.value("clickState", std::int64_t{0});
        posted.flags = event.value("flags", std::uint64_t{0});
        posted.text = event.value("text", "");
        posted.marked = event.value("userData", std::int64_t{0}) == ostrel::marker;
        posted.ms = entry["ms"];
        out.push_back(posted);
    }
    return out;
}

// "down 55 0x120000" / "up 17 0" for key events.
inline std::vector<std::string> keyTrace(const std::vector<Posted>& events) {
    std::vector<std::string> out;
    for (const Posted& event : events) {
        if (event.type != 10 && event.type != 11) continue;
        char flags[32];
        std::snprintf(flags, sizeof flags, "%#llx", static_cast<unsigned long long>(event.flags));
        out.push_back(std::string(event.type == 10 ? "down " : "up ") + std::to_string(event.keyCode) + " " +
                      (event.flags == 0 ? "0" : flags));
    }
    return out;
}

// "1 (10,20) s1" for mouse events: type, position, click state when set.
inline std::vector<std::string> mouseTrace(const std::vector<Posted>& events) {
    std::vector<std::string> out;
    for (const Posted& event : events) {
        if (event.type == 10 || event.type == 11 || event.type == 22) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%d (%g,%g)", event.type, event.x, event.y);
        std::string text = line;
        if (event.clickState != 0) text += " s" + std::to_string(event.clickState);
        out.push_back(text);
    }
    return out;
}

class InputTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFromFile("input.json"));
    }
    std::vector<Posted> posted() { return postedEvents(desktop().journal().entries()); }
    Json attribute(platform::Pid pid, const std::string& key, const std::string& name) {
        return desktop().attributeJSON(pid, key, name).value_or(Json("(none)"));
    }
};

}  // namespace testsupport
