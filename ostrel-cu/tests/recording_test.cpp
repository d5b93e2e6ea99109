// Recording in-process: key names, control characters, context keys, and the typing buffer written
// exactly once whichever flush takes it, with keys, flushes and idle tasks racing.
#include <gtest/gtest.h>

#include <thread>

#include "input_fixture.h"
#include "output_capture.h"
#include "recording.h"

namespace {

using namespace testsupport;
using namespace ostrel;

class Recorder : public InputTest {};

TEST_F(Recorder, KeyNamesControlCharactersAndContextKeys) {
    for (const auto& [code, name] : std::vector<std::pair<int, std::string>>{
             {36, "Return"}, {48, "Tab"}, {49, "space"}, {51, "BackSpace"}, {53, "Escape"}, {123, "Left"},
             {124, "Right"}, {125, "Down"}, {126, "Up"}, {0, "keycode-0"}, {76, "keycode-76"}, {65535, "keycode-65535"}}) {
        EXPECT_EQ(keyName(static_cast<std::uint16_t>(code)), name);
    }
    struct Case {
        std::u16string text;
        bool control;
    };
    for (const Case& c : std::vector<Case>{{u"abc", false}, {u" ", false}, {u"\u00e9", false}, {u"\U0001F600", false},
                                           {u"\r", true}, {u"\x7f", true}, {u"a\u0085", true}, {u"\u200b", true},
                                           {u"\u00ad", true}, {u"\U000E0041", true}, {u"\U0001D173", true}, {u"", false}}) {
        EXPECT_EQ(hasControlCharacter(c.text), c.control) << static_cast<int>(c.text.empty() ? 0 : c.text[0]);
    }
    EXPECT_EQ(contextKey(Json::object()), ":");
    EXPECT_EQ(contextKey({{"app", {{"id", "com.x"}}}, {"window", Json::object()}}), "com.x:");
    EXPECT_EQ(contextKey({{"app", {{"id", "7"}}}, {"window", {{"id", "11"}}}}), "7:11");
}

TEST_F(Recorder, ADelayedFlushWritesOnlyWhenNoNewerTypingCame) {
    OutputCapture capture;
    {
        std::lock_guard lock(stateLock);
        typedBuffer = "ab";
        typedContext = {{"element", {{"role", "textbox"}}}};
        typedFocus = "600:1";
        typingGeneration = 5;
    }
    flushRecordedTyping(4);
    flushRecordedTyping(5);
    flushRecordedTyping(5);
    flushRecordedTyping();
    const auto lines = capture.finish();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], Json({{"event", "recorded"}, {"kind", "type"}, {"text", "ab"}, {"secure", false},
                              {"element", {{"role", "textbox"}}}}));
    std::lock_guard lock(stateLock);
    EXPECT_TRUE(typedFocus.empty());
    EXPECT_EQ(typedContext, Json::object());
}

TEST_F(Recorder, EveryTypedCharacterIsWrittenExactlyOnceUnderRacingFlushes) {
    constexpr int kKeys = 1500;
    OutputCapture capture;
    {
        std::lock_guard lock(stateLock);
        recording = true;
    }
    auto key = platform::CGEventCreateKeyboardEvent(0, true);
    platform::CGEventKeyboardSetUnicodeString(key, u"x");
    std::atomic<bool> typing{true};
    std::thread flusher([&] {
        while (typing) flushRecordedTyping();
    });
    for (int i = 0; i < kKeys; ++i) {
        recordInput(platform::kCGEventKeyDown, key);
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    typing = false;
    flusher.join();
    // Let the idle tasks of the last keys run, then "stop" flushes whatever is left.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    record({{"mode", "stop"}});
    std::string typed;
    for (const Json& line : capture.finish()) {
        if (line["kind"] == "type") typed += line["text"].get<std::string>();
    }
    EXPECT_EQ(typed, std::string(kKeys, 'x'));
}

}  // namespace
