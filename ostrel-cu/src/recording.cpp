#include "recording.h"

#include <utf8proc.h>

#include <chrono>
#include <condition_variable>
#include <utility>

#include "ax_readers.h"
#include "error.h"
#include "globals.h"
#include "output.h"
#include "text.h"
#include "platform/dispatch.h"
#include "platform/utf8.h"
#include "platform/workspace.h"

namespace ostrel {

using namespace platform;

namespace {

constexpr auto kTypingIdle = std::chrono::milliseconds(300);
constexpr std::size_t kTypedUnitsRoom = 16;
constexpr CGEventFlags kChordFlags = kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate | kCGEventFlagMaskControl;

// One recorded line as it stands: the context, then the kind and its fields over it.
void writeRecorded(std::string_view kind, const Json& fields, const Json& context) {
    Json line = context.is_object() ? context : Json::object();
    line["event"] = "recorded";
    line["kind"] = kind;
    for (const auto& [key, value] : fields.items()) line[key] = value;
    writeJSON(line);
}

// Under stateLock: recorded lines that passed their check of `recording` and are not written yet.
// "stop" waits for them, so that no recorded line follows its reply.
std::size_t linesUnderway = 0;
std::condition_variable linesWritten;

// Under stateLock, just before a line is written: whether it may be; if so it is underway.
bool admitLine() {
    if (!recording) return false;
    ++linesUnderway;
    return true;
}

// Lives while an admitted line is written (stateLock not held), and lets "stop" go on after it.
struct Underway {
    Underway() {
        if (const auto hook = admittedLineHook.load(std::memory_order_acquire)) hook();
    }
    Underway(const Underway&) = delete;
    Underway& operator=(const Underway&) = delete;
    ~Underway() {
        std::lock_guard lock(stateLock);
        if (--linesUnderway == 0) linesWritten.notify_all();
    }
};

// The tap can wait seconds on a hung application between seeing an event and writing its line:
// the line is written only if recording is still on by then.
void writeIfRecording(std::string_view kind, const Json& fields, const Json& context) {
    {
        std::lock_guard lock(stateLock);
        if (!admitLine()) return;
    }
    const Underway underway;
    writeRecorded(kind, fields, context);
}

void writeTyped(std::string text, const Json& context) {
    const Json* element = member(context, "element");
    const Json* secure = element != nullptr ? member(*element, "secure") : nullptr;
    const bool isSecureField = secure != nullptr && secure->is_boolean() && secure->get<bool>();
    const Json fields = {{"text", isSecureField ? std::string("•••") : std::move(text)}, {"secure", isSecureField}};
    writeRecorded("type", fields, context);
}

// Under stateLock: hands over the buffered typing and empties the buffer.
std::pair<std::string, Json> takeTyping() {
    std::pair<std::string, Json> taken{std::move(typedBuffer), std::exchange(typedContext, Json::object())};
    typedBuffer.clear();
    typedFocus.clear();
    return taken;
}

bool isSecure(const AXUIElement& element, const std::string& role) {
    if (role == "AXSecureTextField") return true;
    const auto subrole = axString(element, "AXSubrole");
    return subrole && lowercased(*subrole).find("secure") != std::string::npos;
}

Json windowOf(const AXUIElement& element, Pid pid) {
    Json window = Json::object();
    auto found = axElement(element, "AXWindow");
    if (!found) found = axElement(AXUIElementCreateApplication(pid), "AXFocusedWindow");
    if (!found) return window;
    std::uint32_t number = 0;
    if (AXUIElementGetWindow(*found, number) == kAXErrorSuccess) window["id"] = std::to_string(number);
    if (const auto title = axString(*found, "AXTitle"); title && !title->empty()) window["title"] = *title;
    return window;
}

std::string focusKey(const AXUIElement& element) {
    Pid pid = 0;
    (void)AXUIElementGetPid(element, pid);
    return std::to_string(pid) + ":" + std::to_string(CFHash(element));
}

std::string chordText(CGEventFlags fl, std::uint16_t code) {
    std::string out;
    if (fl & kCGEventFlagMaskCommand) out += "cmd+";
    if (fl & kCGEventFlagMaskControl) out += "ctrl+";
    if (fl & kCGEventFlagMaskAlternate) out += "alt+";
    if (fl & kCGEventFlagMaskShift) out += "shift+";
    return out + keyName(code);
}

void recordClick(CGEventType type, const CGEventRef& event) {
    flushRecordedTyping();
    const Point at = CGEventGetLocation(event);
    std::optional<AXUIElement> element;
    (void)AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), static_cast<float>(at.x),
                                           static_cast<float>(at.y), element);
    const Json context = element ? contextForElement(*element) : Json::object();
    recordContextSwitch(context);
    const std::int64_t clicks = CGEventGetIntegerValueField(event, kCGMouseEventClickState);
    Json fields = Json::object();
    fields["at"] = {{"x", at.x}, {"y", at.y}};
    fields["button"] = type == kCGEventLeftMouseDown ? "left" : type == kCGEventRightMouseDown ? "right" : "middle";
    fields["count"] = clicks >= 2 ? clicks : 1;
    writeIfRecording("click", fields, context);
}

void bufferTyping(const std::string& focus, const Json& context, std::u16string_view units) {
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(stateLock);
        if (!typedFocus.empty() && typedFocus != focus) {
            lock.unlock();
            flushRecordedTyping();
            lock.lock();
        }
        // "stop" came while this key was looked up: its flush has run, so the key is dropped
        // rather than written after recording ended.
        if (!recording) return;
        typedFocus = focus;
        typedContext = context;
        typedBuffer += utf8FromUTF16(units);
        generation = ++typingGeneration;
    }
    globalQueue(QualityOfService::defaultQoS).asyncAfter(kTypingIdle, [generation] { flushRecordedTyping(generation); });
}

void recordKey(const CGEventRef& event) {
    const auto focused = axElement(AXUIElementCreateSystemWide(), "AXFocusedUIElement");
    const Json context = focused ? contextForElement(*focused) : Json::object();
    const std::string focus = focused ? focusKey(*focused) : std::string();
    recordContextSwitch(context);
    const CGEventFlags fl = CGEventGetFlags(event);
    char16_t units[kTypedUnitsRoom];
    const std::size_t count = CGEventKeyboardGetUnicodeString(event, kTypedUnitsRoom, units);
    const std::u16string_view typed(units, count);
    if ((fl & kChordFlags) == 0 && !typed.empty() && !hasControlCharacter(typed)) {
        bufferTyping(focus, context, typed);
        return;
    }
    flushRecordedTyping();
    const auto code = static_cast<std::uint16_t>(CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode));
    writeIfRecording("key", {{"key", chordText(fl, code)}}, context);
}

}  // namespace

Json record(const Json& request) {
    const Json* mode = member(request, "mode");
    const std::string wanted = mode != nullptr && mode->is_string() ? mode->get<std::string>() : std::string();
    if (wanted == "start") {
        std::lock_guard lock(stateLock);
        recording = true;
        typedBuffer.clear();
        typedContext = Json::object();
        typedFocus.clear();
        lastRecordedContext.clear();
    } else if (wanted == "stop") {
        // Off and the buffer taken in one step, then the lines already past their check are let
        // out: the buffered text is the last recorded line, and it comes before the reply.
        std::pair<std::string, Json> typing;
        {
            std::unique_lock lock(stateLock);
            recording = false;
            typing = takeTyping();
            linesWritten.wait(lock, [] { return linesUnderway == 0; });
        }
        if (!typing.first.empty()) writeTyped(std::move(typing.first), typing.second);
    } else {
        throw OstrelError(22, "record mode must be start or stop");
    }
    return {{"recording", wanted == "start"}};
}

void recordInput(CGEventType type, const CGEventRef& event) {
    const bool click = type == kCGEventLeftMouseDown || type == kCGEventRightMouseDown || type == kCGEventOtherMouseDown;
    if (!click && type != kCGEventKeyDown) return;
    {
        std::lock_guard lock(stateLock);
        if (!recording) return;
    }
    if (click) {
        recordClick(type, event);
    } else {
        recordKey(event);
    }
}

Json contextForElement(const AXUIElement& element) {
    Pid pid = 0;
    (void)AXUIElementGetPid(element, pid);
    const auto app = workspace::runningApplication(pid);
    const std::string role = axString(element, "AXRole").value_or("AXUnknown");

    Json described = {{"role", roleName(role)}};
    auto name = axString(element, "AXTitle");
    if (!name) name = axString(element, "AXDescription");
    if (name && !name->empty()) described["name"] = *name;
    if (isSecure(element, role)) described["secure"] = true;

    const std::string id = app && app->bundleIdentifier ? *app->bundleIdentifier : std::to_string(pid);
    const std::string appName = app && app->localizedName ? *app->localizedName : id;
    Json context = Json::object();
    context["app"] = {{"id", id}, {"name", appName}};
    context["window"] = windowOf(element, pid);
    context["element"] = std::move(described);
    return context;
}

std::string contextKey(const Json& context) {
    const auto idOf = [&](const char* part) {
        const Json* object = member(context, part);
        const Json* id = object != nullptr ? member(*object, "id") : nullptr;
        return id != nullptr && id->is_string() ? id->get<std::string>() : std::string();
    };
    return idOf("app") + ":" + idOf("window");
}

void recordContextSwitch(const Json& context) {
    std::string key = contextKey(context);
    {
        std::lock_guard lock(stateLock);
        if (key == lastRecordedContext) return;
        lastRecordedContext = std::move(key);
    }
    flushRecordedTyping();
    writeIfRecording("switch", Json::object(), context);
}

void flushRecordedTyping(std::optional<std::uint64_t> expected) {
    std::pair<std::string, Json> typing;
    {
        std::lock_guard lock(stateLock);
        if (expected && *expected != typingGeneration) return;
        typing = takeTyping();
        if (typing.first.empty() || !admitLine()) return;
    }
    const Underway underway;
    writeTyped(std::move(typing.first), typing.second);
}

bool hasControlCharacter(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
        if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF) return true;
    }
    return false;
}

std::string keyName(std::uint16_t code) {
    switch (code) {
    case 36: return "Return";
    case 48: return "Tab";
    case 49: return "space";
    case 51: return "BackSpace";
    case 53: return "Escape";
    case 123: return "Left";
    case 124: return "Right";
    case 125: return "Down";
    case 126: return "Up";
    default: return "keycode-" + std::to_string(code);
    }
}

}  // namespace ostrel
