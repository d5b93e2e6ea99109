/*
 * Implements the event object's field storage and the free helpers around it. Creation functions
 * build a shared event and fill it through its setters. The getter and setter helpers accept a
 * null reference: setters then do nothing, and getters give a neutral value (0, the origin point
 * or kCGEventNull).
 */
#include "events.h"

#include <algorithm>

namespace platform {

std::int64_t CGEvent::integerField(CGEventField field) const {
    const auto it = fields_.find(field);
    // A field never set reads as 0, so an absent field and a zero cannot be told apart.
    return it == fields_.end() ? 0 : it->second;
}

void CGEvent::setScroll(CGScrollEventUnit unit, int wheelCount, std::int32_t w1, std::int32_t w2,
                        std::int32_t w3) {
    scrollUnit_ = unit;
    wheelCount_ = wheelCount;
    wheels_[0] = w1;
    // Wheels beyond the count are zeroed: setScroll(line, 1, 3, 5, 7) stores 3, 0, 0.
    wheels_[1] = wheelCount >= 2 ? w2 : 0;
    wheels_[2] = wheelCount >= 3 ? w3 : 0;
}

CGEventRef CGEventCreateMouseEvent(CGEventType type, Point location, CGMouseButton button) {
    auto event = std::make_shared<CGEvent>(type);
    event->setLocation(location);
    event->setMouseButton(button);
    return event;
}

CGEventRef CGEventCreateKeyboardEvent(std::uint16_t virtualKey, bool keyDown) {
    auto event = std::make_shared<CGEvent>(keyDown ? kCGEventKeyDown : kCGEventKeyUp);
    event->setIntegerField(kCGKeyboardEventKeycode, virtualKey);
    return event;
}

CGEventRef CGEventCreateScrollWheelEvent2(CGScrollEventUnit unit, int wheelCount, std::int32_t wheel1,
                                          std::int32_t wheel2, std::int32_t wheel3) {
    // Counts outside 1 to 3 give a null event rather than one with meaningless wheels.
    if (wheelCount < 1 || wheelCount > 3) return nullptr;
    auto event = std::make_shared<CGEvent>(kCGEventScrollWheel);
    event->setScroll(unit, wheelCount, wheel1, wheel2, wheel3);
    return event;
}

void CGEventKeyboardSetUnicodeString(const CGEventRef& event, const std::u16string& units) {
    if (event) event->setUnicodeString(units);
}

std::size_t CGEventKeyboardGetUnicodeString(const CGEventRef& event, std::size_t room, char16_t* units) {
    if (!event) return 0;
    const std::u16string& text = event->unicodeString();
    // Truncates and adds no terminator: with room 2 and text "abc", it copies "ab" and returns 2.
    // The buffer must hold at least `room` units.
    const std::size_t count = std::min(room, text.size());
    std::copy_n(text.begin(), count, units);
    return count;
}

void CGEventSetIntegerValueField(const CGEventRef& event, CGEventField field, std::int64_t value) {
    if (event) event->setIntegerField(field, value);
}

std::int64_t CGEventGetIntegerValueField(const CGEventRef& event, CGEventField field) {
    return event ? event->integerField(field) : 0;
}

void CGEventSetFlags(const CGEventRef& event, CGEventFlags flags) {
    if (event) event->setFlags(flags);
}

CGEventFlags CGEventGetFlags(const CGEventRef& event) { return event ? event->flags() : 0; }

Point CGEventGetLocation(const CGEventRef& event) { return event ? event->location() : Point{}; }

CGEventType CGEventGetType(const CGEventRef& event) { return event ? event->type() : kCGEventNull; }

}  // namespace platform
