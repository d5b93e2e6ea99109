// "record" through the pipes: the user's clicks, typing, chords and context switches as event
// lines, with their contexts, in the order the user made them.
#include <gtest/gtest.h>

#include "input_e2e_fixture.h"

namespace {

using namespace testsupport;

const Json kNameField = {{"app", {{"id", "com.example.editor"}, {"name", "Editor"}}},
                         {"window", {{"id", "11"}, {"title", "Form"}}},
                         {"element", {{"role", "textbox"}, {"name", "Name"}}}};

Json key(std::uint16_t code, std::uint64_t flags = 0) { return {{"cmd", "key"}, {"keyCode", code}, {"flags", flags}}; }
Json click(double x, double y, const char* button = "left", int count = 1) {
    return {{"cmd", "click"}, {"x", x}, {"y", y}, {"button", button}, {"count", count}};
}

// A recorded line without its context: kind and the kind's own fields.
Json fieldsOf(const Json& line) {
    Json out = line;
    for (const char* member : {"event", "app", "window", "element"}) out.erase(member);
    return out;
}

class Recording : public InputE2ETest {
protected:
    void SetUp() override { start(); }

    // Starts recording in the editor's name field, injects the user's commands, waits for
    // `before` recorded lines, then stops; gives every recorded line, the stop's included.
    std::vector<Json> session(const std::vector<Json>& commands, std::size_t before) {
        inject({{{"cmd", "switch"}, {"window", 11}}, {{"cmd", "focus"}, {"bundleId", "com.example.editor"}, {"element", "name"}}});
        EXPECT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "control" && e["command"]["cmd"] == "focus"; }));
        EXPECT_EQ(exchange({{"op", "record"}, {"mode", "start"}}).back()["result"], Json({{"recording", true}}));
        inject(commands);
        std::vector<Json> lines = eventsUntil(before, isRecorded);
        // The desktop has applied the last command; the tap sees its events a moment later.
        EXPECT_TRUE(waitForJournal(journal(), [&](const Json& e) { return e["kind"] == "control" && e["command"] == commands.back(); }));
        std::this_thread::sleep_for(150ms);
        const auto stop = exchange({{"op", "record"}, {"mode", "stop"}});
        EXPECT_EQ(stop.back()["result"], Json({{"recording", false}}));
        lines.insert(lines.end(), stop.begin(), stop.end() - 1);
        std::vector<Json> recorded;
        for (const Json& line : lines) {
            EXPECT_TRUE(isRecorded(line)) << line.dump();
            recorded.push_back(line);
        }
        return recorded;
    }

    static std::vector<Json> fields(const std::vector<Json>& lines) {
        std::vector<Json> out;
        for (const Json& line : lines) out.push_back(fieldsOf(line));
        return out;
    }
};

const Json kSwitch = {{"kind", "switch"}};

TEST_F(Recording, TypingIsOneLineAfterAPauseAndComesBeforeTheNextClick) {
    auto lines = session({{{"cmd", "type"}, {"text", "hi"}}, {{"cmd", "move"}, {"x", 3}, {"y", 4}}}, 2);
    ASSERT_EQ(lines.size(), 2u);
    Json expected = kNameField;
    expected["event"] = "recorded";
    expected["kind"] = "switch";
    EXPECT_EQ(lines[0], expected);
    expected["kind"] = "type";
    expected["text"] = "hi";
    expected["secure"] = false;
    EXPECT_EQ(lines[1], expected);

    lines = session({{{"cmd", "type"}, {"text", "h"}}, click(20, 20)}, 3);
    EXPECT_EQ(fields(lines), std::vector<Json>({kSwitch, {{"kind", "type"}, {"text", "h"}, {"secure", false}},
                                                {{"kind", "click"}, {"at", {{"x", 20}, {"y", 20}}}, {"button", "left"}, {"count", 1}}}));
    EXPECT_EQ(lines[2]["element"], Json({{"role", "button"}, {"name", "OK"}}));
}

TEST_F(Recording, SecureFieldsNeverShowTheirText) {
    const auto lines = session({{{"cmd", "focus"}, {"bundleId", "com.example.editor"}, {"element", "password"}},
                                {{"cmd", "type"}, {"text", "s3cret"}}},
                               2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(fieldsOf(lines[1]), Json({{"kind", "type"}, {"text", "•••"}, {"secure", true}}));
    EXPECT_EQ(lines[1]["element"]["secure"], true);
    EXPECT_EQ(lines[1]["element"]["name"], "Password");
}

TEST_F(Recording, KeysAndChordsWithTheirNames) {
    struct Case {
        Json command;
        Json line;  // without context
    };
    const std::vector<Case> cases = {
        {key(36), {{"kind", "key"}, {"key", "Return"}}},
        {key(48), {{"kind", "key"}, {"key", "Tab"}}},
        {key(53), {{"kind", "key"}, {"key", "Escape"}}},
        {key(51), {{"kind", "key"}, {"key", "BackSpace"}}},
        {key(48, 0x20000), {{"kind", "key"}, {"key", "shift+Tab"}}},
        {key(8, 0x100000), {{"kind", "key"}, {"key", "cmd+keycode-8"}}},
        {key(123, 0x1E0000), {{"kind", "key"}, {"key", "cmd+ctrl+alt+shift+Left"}}},
        // A format character (a zero-width joiner) is no typing.
        {{{"cmd", "key"}, {"keyCode", 0}, {"text", "\u200d"}}, {{"kind", "key"}, {"key", "keycode-0"}}},
        // The space bar and shift+a are typing; the chord after them flushes it.
        {key(49), {{"kind", "type"}, {"text", " "}, {"secure", false}}},
        {key(0, 0x20000), {{"kind", "key"}, {"key", "Escape"}}},
    };
    std::vector<Json> commands;
    std::vector<Json> expected = {kSwitch};
    for (const Case& c : cases) {
        commands.push_back(c.command);
        if (c.line["kind"] == "type") continue;
        expected.push_back(c.line);
    }
    // Space then shift+a buffer " A", written when Escape comes.
    commands.push_back(key(53));
    expected.insert(expected.end() - 1, Json({{"kind", "type"}, {"text", " A"}, {"secure", false}}));
    const auto lines = session(commands, expected.size());
    EXPECT_EQ(fields(lines), expected);
}

TEST_F(Recording, AModifierKeyAloneWritesNothingButAChordStillDoes) {
    // Command, Shift, Option, Control (left and right), Caps Lock and Function, each pressed and
    // let go alone, then two chords.
    std::vector<Json> commands;
    for (std::uint16_t code = 54; code <= 63; ++code) commands.push_back(key(code));
    commands.push_back(key(8, 0x100000));
    commands.push_back(key(48, 0x20000));
    const auto lines = session(commands, 3);
    EXPECT_EQ(fields(lines), std::vector<Json>({kSwitch, {{"kind", "key"}, {"key", "cmd+keycode-8"}},
                                                {{"kind", "key"}, {"key", "shift+Tab"}}}));
}

TEST_F(Recording, ClicksWithButtonsAndCounts) {
    const auto lines = session({click(20, 20, "left", 2), click(30, 25, "right"), click(40, 30, "middle")}, 5);
    EXPECT_EQ(fields(lines),
              std::vector<Json>({kSwitch,
                                 {{"kind", "click"}, {"at", {{"x", 20}, {"y", 20}}}, {"button", "left"}, {"count", 1}},
                                 {{"kind", "click"}, {"at", {{"x", 20}, {"y", 20}}}, {"button", "left"}, {"count", 2}},
                                 {{"kind", "click"}, {"at", {{"x", 30}, {"y", 25}}}, {"button", "right"}, {"count", 1}},
                                 {{"kind", "click"}, {"at", {{"x", 40}, {"y", 30}}}, {"button", "middle"}, {"count", 1}}}));
}

TEST_F(Recording, SwitchLinesComeWhenTheWindowOrApplicationChanges) {
    const auto lines = session({click(20, 20), click(30, 20), click(720, 20), {{"cmd", "switch"}, {"window", 31}}, key(53),
                                // The tap asks for the focused element when it sees the key: give
                                // it time before the next application comes to the front.
                                {{"cmd", "activate"}, {"bundleId", "com.example.blank"}, {"delayMs", 200}}, key(53)},
                               9);
    ASSERT_EQ(lines.size(), 9u) << Json(lines).dump();
    std::vector<std::string> summary;
    for (const Json& line : lines) summary.push_back(line["kind"].get<std::string>() + " " + line.value("window", Json::object()).value("id", "-"));
    EXPECT_EQ(summary, std::vector<std::string>({"switch 11", "click 11", "click 11", "switch 12", "click 12", "switch 31",
                                                 "key 31", "switch -", "key -"}));
    EXPECT_EQ(lines[5]["app"], Json({{"id", "com.example.viewer"}, {"name", "Viewer"}}));
    EXPECT_EQ(lines[3]["element"], Json({{"role", "textarea"}}));  // its empty title hides its description
    // No focused element: the empty context, key ":".
    EXPECT_EQ(lines[7], Json({{"event", "recorded"}, {"kind", "switch"}}));
    EXPECT_EQ(lines[8], Json({{"event", "recorded"}, {"kind", "key"}, {"key", "Escape"}}));
}

TEST_F(Recording, StopFlushesAndStartDropsBufferedTyping) {
    // "stop" writes the buffered text before its reply.
    auto lines = session({{{"cmd", "type"}, {"text", "abc"}}}, 1);
    EXPECT_EQ(fields(lines), std::vector<Json>({kSwitch, {{"kind", "type"}, {"text", "abc"}, {"secure", false}}}));

    // A second "start" drops what was buffered and makes the next input write a "switch" again.
    exchange({{"op", "record"}, {"mode", "start"}});
    inject({{{"cmd", "type"}, {"text", "x"}}});
    eventsUntil(1, isRecorded);
    ASSERT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "control" && e["command"]["cmd"] == "type"; }));
    std::this_thread::sleep_for(150ms);
    exchange({{"op", "record"}, {"mode", "start"}});
    inject({key(53)});
    lines = eventsUntil(2, isRecorded);
    EXPECT_EQ(fields(lines), std::vector<Json>({kSwitch, {{"kind", "key"}, {"key", "Escape"}}}));
    const auto stop = exchange({{"op", "record"}, {"mode", "stop"}});
    EXPECT_EQ(stop.size(), 1u);

    for (const Json& mode : {Json("pause"), Json(nullptr), Json(1)}) {
        Json request = {{"op", "record"}};
        if (!mode.is_null()) request["mode"] = mode;
        const Json reply = exchange(request).back();
        EXPECT_EQ(reply["ok"], false);
        EXPECT_EQ(reply["error"], "record mode must be start or stop");
    }
    // Off: the user's input writes nothing.
    inject({key(53), click(20, 20)});
    ASSERT_TRUE(waitForJournal(journal(), [](const Json& e) { return e["kind"] == "control" && e["command"]["cmd"] == "click"; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(exchange({{"op", "ping"}}).size(), 1u);
}

}  // namespace

namespace {

using namespace testsupport;

class RecordingToggle : public InputE2ETest {};

// Typing keeps coming while recording is switched on and off: no "type" line ever follows a
// "stop" reply before the next "start", and nothing is written twice.
TEST_F(RecordingToggle, NoTypingIsWrittenAfterStopsReply) {
    start();
    constexpr int kRounds = 20;
    constexpr int kKeys = 40;
    inject({{{"cmd", "burst"}, {"count", kRounds * kKeys}, {"intervalMs", 1},
             {"command", {{"cmd", "key"}, {"keyCode", 0}, {"text", "q"}}}}});
    std::size_t typed = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const Json& line : exchange({{"op", "record"}, {"mode", "start"}})) {
            EXPECT_FALSE(line.value("kind", "") == "type") << "typing written while recording was off: " << line.dump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round % 7 * 3));
        for (const Json& line : exchange({{"op", "record"}, {"mode", "stop"}})) {
            if (line.value("kind", "") == "type") typed += line["text"].get<std::string>().size();
        }
    }
    std::this_thread::sleep_for(400ms);  // past every idle flush
    for (const Json& line : exchange({{"op", "ping"}})) {
        EXPECT_FALSE(line.value("kind", "") == "type") << line.dump();
    }
    EXPECT_LE(typed, static_cast<std::size_t>(kRounds * kKeys));
}

}  // namespace
