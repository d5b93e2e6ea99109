#include "act.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ax_readers.h"
#include "error.h"
#include "globals.h"
#include "process_lookup.h"
#include "synthetic_input.h"
#include "target.h"
#include "values.h"
#include "platform/pasteboard.h"
#include "platform/utf8.h"

namespace ostrel {

using namespace platform;

namespace {

constexpr std::int64_t kClickPauseMs = 40;
// More clicks than anyone means would hold the request queue for ever.
constexpr std::int64_t kMaxClicks = 100;
constexpr std::int64_t kDragStepPauseMs = 12;
constexpr int kDragSteps = 8;

std::optional<std::string> text(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A JSON number with an integral value that fits a signed 64-bit integer.
std::optional<std::int64_t> integer(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto raw = value->get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(raw);
    }
    if (!value->is_number_float()) return std::nullopt;
    const double raw = value->get<double>();
    // 2^63 itself does not fit; everything below it does.
    if (!std::isfinite(raw) || std::trunc(raw) != raw || raw < -9223372036854775808.0 || raw >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(raw);
}

// A JSON array of strings; anything else is the empty list.
std::vector<std::string> texts(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    std::vector<std::string> out;
    if (value == nullptr || !value->is_array()) return out;
    for (const Json& item : *value) {
        if (!item.is_string()) return {};
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Truncated toward zero into the range whose negation still fits 32 bits; NaN as 0.
std::int32_t wheelAmount(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0));
}

bool isSemanticType(const std::string& type) {
    return type == "click" || type == "set_value" || type == "perform" || type == "focus" ||
           type == "select_text" || type == "secondary_click";
}

std::optional<AXUIElement> observedElement(const Json& request, const Json& target) {
    const Json* element = member(request, "element");
    if (element == nullptr || !element->is_string()) return std::nullopt;
    const auto map = elementMaps.find(targetKey(target));
    if (map == elementMaps.end()) return std::nullopt;
    const auto found = map->second.find(element->get_ref<const std::string&>());
    if (found == map->second.end()) return std::nullopt;
    return found->second;
}

// start, end clamped so that neither the length nor its sum can overflow.
AXValue selectionRange(const AXUIElement& element, const Json& action) {
    const std::int64_t valueLength =
        static_cast<std::int64_t>(utf16FromUTF8(axString(element, "AXValue").value_or("")).size());
    const std::int64_t start = integer(action, "start").value_or(0);
    const std::int64_t end = integer(action, "end").value_or(valueLength);
    const std::int64_t location = std::max<std::int64_t>(0, start);
    const std::int64_t length = end > location ? end - location : 0;
    return AXValueCreateRange(static_cast<long>(location), static_cast<long>(length));
}

// The accessibility operation of the type; false when it cannot be done.
bool performSemantic(const std::string& type, const AXUIElement& element, const Json& action) {
    AXError status = kAXErrorFailure;
    if (type == "click") {
        status = AXUIElementPerformAction(element, "AXPress");
    } else if (type == "set_value") {
        const auto value = text(action, "value");
        if (!value) return false;
        status = AXUIElementSetAttributeValue(element, "AXValue", *value);
    } else if (type == "perform") {
        const auto name = text(action, "action");
        if (!name) return false;
        status = AXUIElementPerformAction(element, rawAction(element, *name));
    } else if (type == "focus") {
        status = AXUIElementSetAttributeValue(element, "AXFocused", AXNumber{1, true});
    } else if (type == "select_text") {
        status = AXUIElementSetAttributeValue(element, "AXSelectedTextRange", selectionRange(element, action));
    } else if (type == "secondary_click") {
        status = AXUIElementPerformAction(element, "AXShowMenu");
    }
    return status == kAXErrorSuccess;
}

bool semanticApplies(const std::string& type, const Json& action) {
    if (!isSemanticType(type)) return false;
    if (type != "click") return true;
    const auto count = integer(action, "count");
    const auto button = text(action, "button");
    return (!count || *count == 1) && (!button || *button == "left") && texts(action, "modifiers").empty();
}

void pressAndRelease(Point at, const MouseEventKind& down, const MouseEventKind& up) {
    postMouse(down.type, at, down.button);
    postMouse(up.type, at, up.button);
}

void leftClick(Point at) { pressAndRelease(at, mouseType("left", true), mouseType("left", false)); }

bool isOrigin(Point at) { return at.x == 0 && at.y == 0; }

void setHeldButton(CGMouseButton button, Point at) {
    heldButton = button;
    heldButtonPid = deliverToPid;
    heldButtonAt = at;
}

void clearHeldButton() {
    heldButton.reset();
    heldButtonPid.reset();
    heldButtonAt.reset();
}

void drag(const Json& action) {
    const auto from = point(member(action, "from"));
    const auto to = point(member(action, "to"));
    if (!from || !to) throw OstrelError(6, "drag requires from/to");
    const std::string button = text(action, "button").value_or("left");
    const MouseEventKind press = mouseType(button, true);
    postMouse(press.type, *from, press.button);
    setHeldButton(press.button, *from);
    for (int i = 1; i <= kDragSteps; ++i) {
        const Point step{from->x + (to->x - from->x) * i / kDragSteps, from->y + (to->y - from->y) * i / kDragSteps};
        postMouse(draggedType(press.button), step, press.button);
        if (!pauseMilliseconds(kDragStepPauseMs)) break;
    }
    postMouse(releaseType(press.button), *to, press.button);
    clearHeldButton();
}

void click(const Json& action, Point at) {
    const std::string button = text(action, "button").value_or("left");
    const auto count = integer(action, "count");
    const std::int64_t n = count && *count >= 2 ? std::min(*count, kMaxClicks) : 1;
    const CGEventFlags clickFlags = flags(texts(action, "modifiers"));
    const MouseEventKind press = mouseType(button, true);
    const MouseEventKind up = mouseType(button, false);
    for (std::int64_t i = 1; i <= n; ++i) {
        postMouse(press.type, at, press.button, clickFlags, i);
        postMouse(up.type, at, up.button, clickFlags, i);
        if (!pauseMilliseconds(kClickPauseMs)) return;
    }
}

void scroll(const Json& action, Point at) {
    const std::int32_t dx = wheelAmount(number(member(action, "dx")).value_or(0));
    const std::int32_t dy = wheelAmount(number(member(action, "dy")).value_or(0));
    postMouse(kCGEventMouseMoved, at, kCGMouseButtonLeft);
    if (const CGEventRef wheel = CGEventCreateScrollWheelEvent2(kCGScrollEventUnitLine, 2, -dy, -dx, 0)) {
        postEvent(wheel);
    }
}

void paste(const Json& request, const Json& target, const Json& action, Point at) {
    pasteboard::clearContents();
    (void)pasteboard::setString(text(action, "text").value_or(""));
    const auto element = observedElement(request, target);
    const bool focused = element && AXUIElementSetAttributeValue(*element, "AXFocused", AXNumber{1, true}) == kAXErrorSuccess;
    if (!focused && !isOrigin(at)) leftClick(at);
    chord("cmd+v", std::nullopt);
}

// The coordinate path's table, in the order compared.
void performCoordinate(const std::string& type, const Json& request, const Json& target, const Json& action) {
    const Point at = point(member(action, "at")).value_or(Point{});
    if (type == "move") {
        postMouse(kCGEventMouseMoved, at, kCGMouseButtonLeft);
    } else if (type == "click") {
        click(action, at);
    } else if (type == "mouse_down") {
        const MouseEventKind press = mouseType(text(action, "button").value_or("left"), true);
        postMouse(press.type, at, press.button);
        setHeldButton(press.button, at);
    } else if (type == "mouse_up") {
        const MouseEventKind up = mouseType(text(action, "button").value_or("left"), false);
        postMouse(up.type, at, up.button);
        clearHeldButton();
    } else if (type == "drag") {
        drag(action);
    } else if (type == "scroll") {
        scroll(action, at);
    } else if (type == "type") {
        typeUnicode(text(action, "text").value_or(""));
    } else if (type == "key") {
        chord(text(action, "key").value_or(""), std::nullopt);
    } else if (type == "hold_key") {
        const std::int64_t hold = integer(action, "duration_ms").value_or(integer(action, "hold_ms").value_or(0));
        chord(text(action, "key").value_or(""), hold);
    } else if (type == "wait") {
        pauseMilliseconds(integer(action, "duration_ms").value_or(0));
    } else if (type == "set_value") {
        leftClick(at);
        chord("cmd+a", std::nullopt);
        typeUnicode(text(action, "value").value_or(""));
    } else if (type == "perform" || type == "focus") {
        leftClick(at);
    } else if (type == "paste") {
        paste(request, target, action, at);
    } else if (type == "select_text") {
        if (member(action, "start") != nullptr || member(action, "end") != nullptr) {
            throw OstrelError(9, "this element has no AXSelectedTextRange, so only a select-all is possible here");
        }
        if (!isOrigin(at)) leftClick(at);
        chord("cmd+a", std::nullopt);
    } else if (type == "secondary_click") {
        pressAndRelease(at, mouseType("right", true), mouseType("right", false));
    } else {
        throw OstrelError(8, "unknown action: " + type);
    }
}

// Every way out of an act: events go to the system's stream again, and the act counts as ended.
class ActScope {
public:
    ActScope() {
        std::lock_guard lock(stateLock);
        actInFlight = true;
        serialAtStart_ = takeoverSerial;
    }
    ~ActScope() {
        deliverToPid.reset();
        std::lock_guard lock(stateLock);
        actInFlight = false;
        lastActEnd = std::chrono::steady_clock::now();
    }
    ActScope(const ActScope&) = delete;
    ActScope& operator=(const ActScope&) = delete;

    Json result() const {
        bool tookOver = false;
        {
            std::lock_guard lock(stateLock);
            tookOver = takeoverSerial != serialAtStart_;
        }
        Json out = Json::object();
        if (tookOver) out["tookOver"] = true;
        return out;
    }

private:
    std::uint64_t serialAtStart_ = 0;
};

}  // namespace

Json act(const Json& request) {
    const Json& target = dict(member(request, "target"));
    const Json& action = dict(member(request, "action"));
    const std::string type = text(action, "type").value_or("");
    ActScope scope;
    if (semanticApplies(type, action)) {
        if (const auto element = observedElement(request, target); element && performSemantic(type, *element, action)) {
            return scope.result();
        }
    }
    const Json* background = member(request, "background");
    if (background != nullptr && background->is_boolean() && background->get<bool>()) {
        const auto pid = targetPid(target);
        if (!pid) {
            throw OstrelError(21, type + " needs a window or app target to reach in the background; a whole-display "
                                         "target only takes input in front");
        }
        deliverToPid = *pid;
    }
    performCoordinate(type, request, target, action);
    return scope.result();
}

}  // namespace ostrel
