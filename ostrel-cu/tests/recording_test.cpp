// Recording in-process: key names, control characters, context keys, the typing buffer written
// exactly once whichever flush takes it, with keys, flushes and idle tasks racing, and "stop"
// answering only after the lines already on their way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "input_fixture.h"
#include "output_capture.h"
#include "recording.h"
#include "request_loop.h"

namespace {

using namespace testsupport;
using namespace ostrel;
using namespace std::chrono_literals;

// Holds the first recorded line that passes its check between the check and its write, until
// released (or the holder goes).
class HeldLine {
public:
    HeldLine() {
        {
            std::lock_guard lock(state().mutex);
            state().held = state().released = false;
        }
        admittedLineHook = hold;
    }
    ~HeldLine() {
        release();
        admittedLineHook = nullptr;
    }
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    bool waitUntilHeld() {
        std::unique_lock lock(state().mutex);
        return state().changed.wait_for(lock, 5s, [] { return state().held; });
    }
    void release() {
        std::lock_guard lock(state().mutex);
        state().released = true;
        state().changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
    };
    static State& state() {
        static State instance;
        return instance;
    }
    static void hold() {
        std::unique_lock lock(state().mutex);
        if (state().held) return;
        state().held = true;
        state().changed.notify_all();
        state().changed.wait(lock, [] { return state().released; });
    }
};

class Recorder : public InputTest {
protected:
    void startRecording() {
        std::lock_guard lock(stateLock);
        recording = true;
        lastRecordedContext.clear();
    }
};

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
        recording = true;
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

TEST_F(Recorder, TypingIsWrittenAThirdOfASecondAfterTheLastKey) {
    OutputCapture capture;
    startRecording();
    auto key = platform::CGEventCreateKeyboardEvent(0, true);
    platform::CGEventKeyboardSetUnicodeString(key, u"a");
    const auto typed = std::chrono::steady_clock::now();
    recordInput(platform::kCGEventKeyDown, key);
    // Read after the buffer is seen empty, so never before the flush took it.
    auto taken = typed;
    for (bool waiting = true; waiting && taken - typed < 5s; taken = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(1ms);
        std::lock_guard lock(stateLock);
        waiting = !typedBuffer.empty();
    }
    record({{"mode", "stop"}});  // returns once the line is out
    const auto lines = capture.finish();
    // A pause never ends early, so the lower bound is exact; the upper one leaves a loaded machine
    // most of the time up to the 0.6 s that a doubled delay could never beat.
    EXPECT_GE(taken - typed, 300ms);
    EXPECT_LT(taken - typed, 580ms);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["kind"], "type");
    EXPECT_EQ(lines[1]["text"], "a");
}

// The tap is held in queries of a hung application while "stop" is answered: what it was about
// to record is dropped, not written after the reply.
TEST_F(Recorder, NoLineFollowsStopWhileTheTapWaitsOnAHungApplication) {
    // Each query of the hung editor fails after 0.3 s; a context takes several.
    platform::AXUIElementSetMessagingTimeout(platform::AXUIElementCreateSystemWide(), 0.3f);
    ASSERT_TRUE(desktop().setResponsive(600, false));
    auto click = platform::CGEventCreateMouseEvent(platform::kCGEventLeftMouseDown, {20, 20}, platform::kCGMouseButtonLeft);
    auto escape = platform::CGEventCreateKeyboardEvent(53, true);
    auto letter = platform::CGEventCreateKeyboardEvent(0, true);
    platform::CGEventKeyboardSetUnicodeString(letter, u"a");
    struct Case {
        const char* name;
        platform::CGEventType type;
        platform::CGEventRef event;
    };
    for (const Case& c : std::vector<Case>{{"click", platform::kCGEventLeftMouseDown, click},
                                           {"chord", platform::kCGEventKeyDown, escape},
                                           {"typing", platform::kCGEventKeyDown, letter}}) {
        OutputCapture capture;
        startRecording();
        const std::size_t hangs = journalOf("axTimeout").size();
        std::atomic<bool> tapDone{false};
        std::thread tap([&] {
            recordInput(c.type, c.event);
            tapDone = true;
        });
        for (const auto deadline = std::chrono::steady_clock::now() + 5s;
             journalOf("axTimeout").size() == hangs && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(1ms);
        }
        const Json stopped = record({{"mode", "stop"}});
        const bool tapWasWaiting = !tapDone;
        tap.join();
        const auto lines = capture.finish();
        EXPECT_EQ(stopped, Json({{"recording", false}}));
        EXPECT_TRUE(tapWasWaiting) << c.name << ": the tap was done before the stop, so this run shows nothing";
        EXPECT_TRUE(lines.empty()) << c.name << ": " << Json(lines).dump();
    }
}

// "stop" answers only once every line that passed its check before it is written: each line here
// is held between its check and its write while "stop" comes, and "stop" gets all the time it
// wants to answer before the line goes on.
TEST_F(Recorder, StopAnswersAfterTheLinesAlreadyPastTheirCheck) {
    auto escape = platform::CGEventCreateKeyboardEvent(53, true);
    auto click = platform::CGEventCreateMouseEvent(platform::kCGEventLeftMouseDown, {20, 20}, platform::kCGMouseButtonLeft);
    auto letter = platform::CGEventCreateKeyboardEvent(0, true);
    platform::CGEventKeyboardSetUnicodeString(letter, u"a");
    struct Case {
        std::string kind;
        std::function<void()> input;
    };
    const std::vector<Case> cases = {
        {"key", [&] { recordInput(platform::kCGEventKeyDown, escape); }},
        {"click", [&] { recordInput(platform::kCGEventLeftMouseDown, click); }},
        // Written by the idle task on another thread, after the key is long done.
        {"type", [&] { recordInput(platform::kCGEventKeyDown, letter); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OutputCapture capture;
        {
            std::lock_guard lock(stateLock);
            recording = true;
            lastRecordedContext = "com.example.editor:11";  // the editor's form: no "switch" line
        }
        HeldLine held;
        std::thread tap(c.input);
        const bool wasHeld = held.waitUntilHeld();
        std::atomic<bool> answered{false};
        std::thread stopper([&] {
            handleRequestLine(R"({"op": "record", "mode": "stop", "id": 1})");
            answered = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (bool on = true; on && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(1ms)) {
            std::lock_guard lock(stateLock);
            on = recording;
        }
        // Recording is off; a "stop" that did not wait answers within moments.
        for (const auto patience = std::chrono::steady_clock::now() + 300ms;
             !answered && std::chrono::steady_clock::now() < patience;) {
            std::this_thread::sleep_for(1ms);
        }
        const bool answeredEarly = answered;
        held.release();
        tap.join();
        stopper.join();
        const auto lines = capture.finish();
        ASSERT_TRUE(wasHeld);
        EXPECT_FALSE(answeredEarly) << "answered while a recorded line was on its way";
        ASSERT_EQ(lines.size(), 2u) << Json(lines).dump();
        EXPECT_EQ(lines[0]["kind"], c.kind);
        EXPECT_EQ(lines[1], Json({{"id", 1}, {"ok", true}, {"result", {{"recording", false}}}}));
    }
}

}  // namespace
