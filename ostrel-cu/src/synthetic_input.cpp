#include "synthetic_input.h"

#include <algorithm>
#include <chrono>

#include "globals.h"
#include "text.h"
#include "platform/shutdown.h"
#include "platform/utf8.h"

namespace ostrel {

using namespace platform;

namespace {

constexpr std::size_t kTypingChunk = 20;
constexpr std::int64_t kTypingPauseMs = 5;

bool isRelease(CGEventType type) {
    return type == kCGEventKeyUp || type == kCGEventLeftMouseUp || type == kCGEventRightMouseUp ||
           type == kCGEventOtherMouseUp;
}

bool isModifierName(std::string_view name) {
    static constexpr std::string_view names[] = {"ctrl", "control", "alt",  "option", "shift",
                                                  "cmd",  "command", "super", "meta",  "fn"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::optional<std::uint16_t> keyCodeOf(const std::string& name) {
    const auto it = keyCodes.find(name);
    if (it == keyCodes.end()) return std::nullopt;
    return it->second;
}

void postKey(std::uint16_t code, bool down, CGEventFlags eventFlags) {
    const CGEventRef event = CGEventCreateKeyboardEvent(code, down);
    if (!event) return;
    CGEventSetFlags(event, eventFlags);
    postEvent(event);
}

// Up to 20 units from `start`; one fewer when the cut would split a surrogate pair, so that no
// event carries half a character.
std::size_t chunkLength(const std::u16string& units, std::size_t start) {
    std::size_t length = std::min(kTypingChunk, units.size() - start);
    const std::size_t end = start + length;
    if (length > 1 && end < units.size() && units[end - 1] >= 0xD800 && units[end - 1] < 0xDC00 &&
        units[end] >= 0xDC00 && units[end] < 0xE000) {
        --length;
    }
    return length;
}

void releaseHeldModifiers() {
    for (auto it = heldModifiers.rbegin(); it != heldModifiers.rend(); ++it) postKey(it->keyCode, false, 0);
    heldModifiers.clear();
}

}  // namespace

CGEventFlags flags(const std::vector<std::string>& names) {
    CGEventFlags out = 0;
    for (const std::string& name : names) {
        const std::string lower = lowercased(name);
        if (lower == "ctrl" || lower == "control") {
            out |= kCGEventFlagMaskControl;
        } else if (lower == "alt" || lower == "option") {
            out |= kCGEventFlagMaskAlternate;
        } else if (lower == "shift") {
            out |= kCGEventFlagMaskShift;
        } else if (lower == "cmd" || lower == "command" || lower == "super" || lower == "meta") {
            out |= kCGEventFlagMaskCommand;
        } else if (lower == "fn") {
            out |= kCGEventFlagMaskSecondaryFn;
        }
    }
    return out;
}

MouseEventKind mouseType(std::string_view name, bool down) {
    if (name == "right") return {down ? kCGEventRightMouseDown : kCGEventRightMouseUp, kCGMouseButtonRight};
    if (name == "middle" || name == "other") {
        return {down ? kCGEventOtherMouseDown : kCGEventOtherMouseUp, kCGMouseButtonCenter};
    }
    return {down ? kCGEventLeftMouseDown : kCGEventLeftMouseUp, kCGMouseButtonLeft};
}

CGEventType releaseType(CGMouseButton button) {
    return button == kCGMouseButtonRight    ? kCGEventRightMouseUp
           : button == kCGMouseButtonCenter ? kCGEventOtherMouseUp
                                            : kCGEventLeftMouseUp;
}

CGEventType draggedType(CGMouseButton button) {
    return button == kCGMouseButtonRight    ? kCGEventRightMouseDragged
           : button == kCGMouseButtonCenter ? kCGEventOtherMouseDragged
                                            : kCGEventLeftMouseDragged;
}

void postEvent(const CGEventRef& event) {
    // Pauses end at once when the process is ending; without this the rest of an act would be
    // posted at full speed. Releases still go out, so a cut chord, hold or drag leaves no key or
    // button down on the user's desktop.
    if (shuttingDown() && !isRelease(CGEventGetType(event))) return;
    CGEventSetIntegerValueField(event, kCGEventSourceUserData, marker);
    if (deliverToPid) {
        CGEventPostToPid(*deliverToPid, event);
    } else {
        CGEventPost(kCGHIDEventTap, event);
    }
}

void postMouse(CGEventType type, Point at, CGMouseButton button, CGEventFlags eventFlags, std::int64_t clickState) {
    const CGEventRef event = CGEventCreateMouseEvent(type, at, button);
    if (!event) return;
    if (clickState != 0) CGEventSetIntegerValueField(event, kCGMouseEventClickState, clickState);
    CGEventSetFlags(event, eventFlags);
    postEvent(event);
}

bool pauseMilliseconds(std::int64_t milliseconds) {
    const std::int64_t clamped = std::clamp<std::int64_t>(milliseconds, 0, kMaxPauseMilliseconds);
    if (clamped == 0) return !shuttingDown();
    return sleepFor(std::chrono::milliseconds(clamped));
}

void typeUnicode(std::string_view utf8) {
    const std::u16string units = utf16FromUTF8(utf8);
    for (std::size_t start = 0; start < units.size();) {
        const std::size_t length = chunkLength(units, start);
        const std::u16string chunk = units.substr(start, length);
        start += length;
        const CGEventRef down = CGEventCreateKeyboardEvent(0, true);
        const CGEventRef up = CGEventCreateKeyboardEvent(0, false);
        if (!down || !up) continue;
        CGEventKeyboardSetUnicodeString(down, chunk);
        CGEventKeyboardSetUnicodeString(up, chunk);
        postEvent(down);
        postEvent(up);
        if (!pauseMilliseconds(kTypingPauseMs)) return;
    }
}

void chord(std::string_view spec, std::optional<std::int64_t> holdMS) {
    std::vector<std::string> modifiers;
    std::vector<std::string> keys;
    for (std::size_t start = 0; start <= spec.size();) {
        std::size_t plus = spec.find('+', start);
        if (plus == std::string_view::npos) plus = spec.size();
        if (plus > start) {
            std::string piece = lowercased(spec.substr(start, plus - start));
            (isModifierName(piece) ? modifiers : keys).push_back(std::move(piece));
        }
        start = plus + 1;
    }
    const CGEventFlags chordFlags = flags(modifiers);
    for (const std::string& modifier : modifiers) {
        const auto code = keyCodeOf(modifier);
        if (!code) continue;  // "super" and "meta" only give their flag
        postKey(*code, true, chordFlags);
        heldModifiers.push_back({*code, chordFlags});
    }
    std::vector<std::uint16_t> pressed;
    for (const std::string& key : keys) {
        if (const auto code = keyCodeOf(key)) {
            postKey(*code, true, chordFlags);
            pressed.push_back(*code);
        }
    }
    if (holdMS) pauseMilliseconds(*holdMS);
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) postKey(*it, false, chordFlags);
    releaseHeldModifiers();
}

void releaseAll() {
    releaseHeldModifiers();
    if (!heldButton) return;
    // The release goes where the press went, whatever an act in progress delivers to.
    const std::optional<Pid> current = deliverToPid;
    deliverToPid = heldButtonPid;
    postMouse(releaseType(*heldButton), heldButtonAt.value_or(Point{}), *heldButton);
    deliverToPid = current;
    heldButton.reset();
    heldButtonPid.reset();
    heldButtonAt.reset();
}

Json release(const Json&) {
    releaseAll();
    return Json::object();
}

}  // namespace ostrel
