#pragma once
// CoreGraphics input events and the listen-only event tap, with the run-loop source that attaches
// the tap to the main run loop. Types, fields and flags are CoreGraphics' own numbers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "geometry.h"
#include "run_loop.h"

namespace platform {

enum CGEventType : std::uint32_t {
    kCGEventNull = 0,
    kCGEventLeftMouseDown = 1,
    kCGEventLeftMouseUp = 2,
    kCGEventRightMouseDown = 3,
    kCGEventRightMouseUp = 4,
    kCGEventMouseMoved = 5,
    kCGEventLeftMouseDragged = 6,
    kCGEventRightMouseDragged = 7,
    kCGEventKeyDown = 10,
    kCGEventKeyUp = 11,
    kCGEventFlagsChanged = 12,
    kCGEventScrollWheel = 22,
    kCGEventOtherMouseDown = 25,
    kCGEventOtherMouseUp = 26,
    kCGEventOtherMouseDragged = 27,
    kCGEventTapDisabledByTimeout = 0xFFFFFFFE,
    kCGEventTapDisabledByUserInput = 0xFFFFFFFF,
};

enum CGMouseButton : std::uint32_t { kCGMouseButtonLeft = 0, kCGMouseButtonRight = 1, kCGMouseButtonCenter = 2 };

enum CGEventField : std::uint32_t {
    kCGMouseEventClickState = 1,
    kCGKeyboardEventKeycode = 9,
    kCGEventSourceUserData = 42,
};

using CGEventFlags = std::uint64_t;
inline constexpr CGEventFlags kCGEventFlagMaskAlphaShift = 0x10000;
inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;
inline constexpr CGEventFlags kCGEventFlagMaskSecondaryFn = 0x800000;

enum CGScrollEventUnit : std::uint32_t { kCGScrollEventUnitPixel = 0, kCGScrollEventUnitLine = 1 };

// One event. Mouse locations are global points from the top-left of the main display.
class CGEvent {
public:
    explicit CGEvent(CGEventType type) : type_(type) {}

    CGEventType type() const { return type_; }
    void setType(CGEventType type) { type_ = type; }
    Point location() const { return location_; }
    void setLocation(Point location) { location_ = location; }
    CGMouseButton mouseButton() const { return button_; }
    void setMouseButton(CGMouseButton button) { button_ = button; }
    CGEventFlags flags() const { return flags_; }
    void setFlags(CGEventFlags flags) { flags_ = flags; }
    std::int64_t integerField(CGEventField field) const;
    void setIntegerField(CGEventField field, std::int64_t value) { fields_[field] = value; }
    const std::u16string& unicodeString() const { return unicode_; }
    void setUnicodeString(std::u16string units) { unicode_ = std::move(units); }
    std::int32_t scrollDelta(int wheel) const { return wheel >= 1 && wheel <= 3 ? wheels_[wheel - 1] : 0; }
    void setScroll(CGScrollEventUnit unit, int wheelCount, std::int32_t w1, std::int32_t w2, std::int32_t w3);
    CGScrollEventUnit scrollUnit() const { return scrollUnit_; }
    int wheelCount() const { return wheelCount_; }

private:
    CGEventType type_;
    Point location_;
    CGMouseButton button_ = kCGMouseButtonLeft;
    CGEventFlags flags_ = 0;
    std::map<std::uint32_t, std::int64_t> fields_;
    std::u16string unicode_;
    CGScrollEventUnit scrollUnit_ = kCGScrollEventUnitLine;
    int wheelCount_ = 0;
    std::int32_t wheels_[3] = {0, 0, 0};
};

using CGEventRef = std::shared_ptr<CGEvent>;

// Creation without an event source; none when the platform cannot create the event.
CGEventRef CGEventCreateMouseEvent(CGEventType type, Point location, CGMouseButton button);
CGEventRef CGEventCreateKeyboardEvent(std::uint16_t virtualKey, bool keyDown);
CGEventRef CGEventCreateScrollWheelEvent2(CGScrollEventUnit unit, int wheelCount, std::int32_t wheel1,
                                          std::int32_t wheel2, std::int32_t wheel3);

void CGEventKeyboardSetUnicodeString(const CGEventRef& event, const std::u16string& units);
// Copies at most `room` units; gives their count (0 for none).
std::size_t CGEventKeyboardGetUnicodeString(const CGEventRef& event, std::size_t room, char16_t* units);
void CGEventSetIntegerValueField(const CGEventRef& event, CGEventField field, std::int64_t value);
std::int64_t CGEventGetIntegerValueField(const CGEventRef& event, CGEventField field);
void CGEventSetFlags(const CGEventRef& event, CGEventFlags flags);
CGEventFlags CGEventGetFlags(const CGEventRef& event);
Point CGEventGetLocation(const CGEventRef& event);
CGEventType CGEventGetType(const CGEventRef& event);

enum CGEventTapLocation : std::uint32_t { kCGHIDEventTap = 0, kCGSessionEventTap = 1 };
enum CGEventTapPlacement : std::uint32_t { kCGHeadInsertEventTap = 0, kCGTailAppendEventTap = 1 };
enum CGEventTapOptions : std::uint32_t { kCGEventTapOptionDefault = 0, kCGEventTapOptionListenOnly = 1 };
using CGEventMask = std::uint64_t;

// Delivery as if from the hardware (to the application in front, passing the session's taps).
void CGEventPost(CGEventTapLocation location, const CGEventRef& event);
// Delivery to one process only.
void CGEventPostToPid(Pid pid, const CGEventRef& event);

struct CGEventTapProxy {};
using CGEventTapCallBack =
    std::function<CGEventRef(CGEventTapProxy, CGEventType, const CGEventRef&, void* userInfo)>;

class EventTap;  // the tap object (a Mach port on the platform)
using CFMachPortRef = std::shared_ptr<EventTap>;

// None when the tap cannot be created (without the accessibility permission).
CFMachPortRef CGEventTapCreate(CGEventTapLocation location, CGEventTapPlacement placement,
                               CGEventTapOptions options, CGEventMask mask, CGEventTapCallBack callback,
                               void* userInfo);
// The system's side of it: the simulated desktop answers.
void CGEventTapEnable(const CFMachPortRef& tap, bool enable);
// The source whose handler calls the tap's callback once per event, on the run loop it is added to.
std::shared_ptr<RunLoopSource> CFMachPortCreateRunLoopSource(const CFMachPortRef& tap, long order);

}  // namespace platform
