// Input on the simulated desktop: the event tap (which the system turns off when its callback holds
// on too long), events posted by the program, the user's own events (a modifier key alone only
// changes the flags), and what they do (clicks hit the deepest element of the front-most window
// that takes the mouse; keys edit the focused text; mouse events move the pointer).
#include <algorithm>
#include <stdexcept>

#include "desktop.h"
#include "sim/text.h"

namespace sim {

using namespace platform;

namespace {

// Feeds input into the simulated desktop and applies it. Events from the program (post, postToPid)
// and from the scripted user (userEvent and the helpers that build clicks, keys and typing) are
// journaled. For post and userEvent, a mouse event then moves the pointer, the event passes the
// registered taps, and applyEvent hit-tests clicks and edits the focused text on key-downs.
// postToPid skips the pointer and the taps and limits hit testing to one process. Each tap's
// callback is wrapped so its running time is measured, and a callback that runs past tapTimeout_,
// or is still running when the next event arrives, gets its tap disabled with a time-out notice.
Json eventJSON(const CGEventRef& event) {
    Json out = {{"type", static_cast<std::uint32_t>(event->type())}};
    switch (event->type()) {
    case kCGEventKeyDown:
    case kCGEventKeyUp:
    case kCGEventFlagsChanged:
        out["keyCode"] = event->integerField(kCGKeyboardEventKeycode);
        if (!event->unicodeString().empty()) out["text"] = toUTF8(event->unicodeString());
        break;
    case kCGEventScrollWheel:
        out["wheel1"] = event->scrollDelta(1);
        out["wheel2"] = event->scrollDelta(2);
        out["x"] = event->location().x;
        out["y"] = event->location().y;
        break;
    default:
        out["x"] = event->location().x;
        out["y"] = event->location().y;
        out["button"] = static_cast<std::uint32_t>(event->mouseButton());
        // Fields whose value is zero are left out of the entry, so an event without click state,
        // flags or user data shows none of those keys.
        if (const auto clicks = event->integerField(kCGMouseEventClickState)) out["clickState"] = clicks;
        break;
    }
    if (event->flags() != 0) out["flags"] = event->flags();
    if (const auto marker = event->integerField(kCGEventSourceUserData)) out["userData"] = marker;
    return out;
}

bool hasControl(const std::u16string& text) {
    // Any UTF-16 unit below 0x20, or equal to 0x7F, counts as a control unit, so a key yielding a
    // control character is never inserted as text.
    return std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x20 || unit == 0x7F; });
}

constexpr std::uint16_t kCapsLock = 57;

// The flag a modifier key stands for; 0 for every other key.
CGEventFlags modifierFlag(std::uint16_t keyCode) {
    switch (keyCode) {
    case 54:
    case 55: return kCGEventFlagMaskCommand;
    case 56:
    case 60: return kCGEventFlagMaskShift;
    case kCapsLock: return kCGEventFlagMaskAlphaShift;
    case 58:
    case 61: return kCGEventFlagMaskAlternate;
    case 59:
    case 62: return kCGEventFlagMaskControl;
    case 63: return kCGEventFlagMaskSecondaryFn;
    default: return 0;
    }
}

// The modifiers a user holds for a chord, each with its (left-hand) key, in the order they go down.
constexpr std::pair<CGEventFlags, std::uint16_t> kHeldModifiers[] = {
    {kCGEventFlagMaskCommand, 55}, {kCGEventFlagMaskControl, 59}, {kCGEventFlagMaskAlternate, 58},
    {kCGEventFlagMaskShift, 56}};

bool isMouseEvent(CGEventType type) {
    // This relies on the event-type enumeration keeping the left and right mouse types in one run
    // and the other-button types in another.
    return (type >= kCGEventLeftMouseDown && type <= kCGEventRightMouseDragged) ||
           (type >= kCGEventOtherMouseDown && type <= kCGEventOtherMouseDragged);
}

// The raw tick count lets a time sit in the watch's integer field, where -1 means no callback is
// running.
Clock::rep ticks(Clock::time_point at) { return at.time_since_epoch().count(); }

}  // namespace

CFMachPortRef Desktop::createTap(CGEventMask mask, CGEventTapCallBack callback, void* userInfo) {
    std::lock_guard lock(mutex_);
    // Without the permission, no tap is made and nullptr is returned.
    if (!accessibility_) {
        journal_.record({{"kind", "tapCreate"}, {"created", false}});
        return nullptr;
    }
    // The system times each callback: one that returns too late has the tap turned off.
    auto watch = std::make_shared<TapWatch>();
    // The wrapper holds the desktop weakly, so a tap that outlives the desktop still runs its
    // callback but is no longer timed.
    auto timed = [desktop = weak_from_this(), watch, callback = std::move(callback)](
                     CGEventTapProxy proxy, CGEventType type, const CGEventRef& event, void* info) {
        const Clock::time_point start = Clock::now();
        // callbackSince is set while the callback runs, so deliverToTaps handling another event
        // can see a callback still in progress.
        watch->callbackSince = ticks(start);
        CGEventRef result = callback(proxy, type, event, info);
        watch->callbackSince = -1;
        const Clock::duration held = Clock::now() - start;
        // This is checked after the callback returns, so the event that ran too long is still
        // returned normally; only the tap's later events are affected.
        if (auto self = desktop.lock(); self && held > self->tapTimeout_) self->disableHeldTap(*watch, held);
        return result;
    };
    auto tap = std::make_shared<EventTap>(mask, std::move(timed), userInfo);
    watch->tap = tap;
    // The watch refers to the tap weakly; once every owner releases the tap, deliverToTaps prunes
    // the watch.
    taps_.push_back(std::move(watch));
    journal_.record({{"kind", "tapCreate"}, {"created", true}, {"mask", mask}});
    return tap;
}

void Desktop::enableTap(const CFMachPortRef& tap, bool enable) {
    // Needs no lock and no permission; a null tap is ignored.
    if (!tap) return;
    tap->setEnabled(enable);
    journal_.record({{"kind", "tapEnable"}, {"enabled", enable}});
}

void Desktop::disableHeldTap(TapWatch& watch, Clock::duration held) {
    const auto tap = watch.tap.lock();
    // A journal entry is written only when disableWithNotice returns true.
    if (!tap || !tap->disableWithNotice(kCGEventTapDisabledByTimeout)) return;
    journal_.record({{"kind", "tapDisabled"},
                     {"notice", static_cast<std::uint32_t>(kCGEventTapDisabledByTimeout)},
                     {"heldMs", std::chrono::duration<double, std::milli>(held).count()}});
}

// A tap whose callback is still held past the time-out is turned off before the event reaches it:
// it misses everything until the program enables it again.
void Desktop::deliverToTaps(const CGEventRef& event) {
    // Watches whose tap has been released are dropped before delivery.
    std::erase_if(taps_, [](const auto& watch) { return watch->tap.expired(); });
    const Clock::time_point now = Clock::now();
    for (const auto& watch : taps_) {
        const auto tap = watch->tap.lock();
        if (!tap) continue;
        if (const Clock::rep since = watch->callbackSince; since >= 0) {
            // The stored tick count is turned back into a time point. For example, with a 1 s
            // time-out and a callback started 1.5 s ago, the tap is disabled and deliver is then
            // still called on it.
            const Clock::duration held = now - Clock::time_point(Clock::duration(since));
            if (held > tapTimeout_) disableHeldTap(*watch, held);
        }
        tap->deliver(event);
    }
}

void Desktop::followPointer(const CGEventRef& event) {
    // Only mouse events move the pointer; key, flag and scroll events leave it where it is.
    if (isMouseEvent(event->type())) pointer_ = event->location();
}

Point Desktop::pointer() {
    std::lock_guard lock(mutex_);
    return pointer_;
}

// Posting needs the accessibility permission; without it the system drops the event.
void Desktop::post(const CGEventRef& event) {
    if (!event) return;
    std::lock_guard lock(mutex_);
    // The entry is journaled before the permission check, with delivered set to false when the
    // event is dropped.
    journal_.record({{"kind", "post"}, {"to", "hid"}, {"event", eventJSON(event)}, {"delivered", accessibility_},
                     {"ms", journal_.elapsedMs()}});
    if (!accessibility_) return;
    followPointer(event);
    deliverToTaps(event);
    applyEvent(event, std::nullopt);
}

// The event goes straight to applyEvent for that pid: no tap sees it and the pointer does not
// move.
void Desktop::postToPid(Pid pid, const CGEventRef& event) {
    if (!event) return;
    std::lock_guard lock(mutex_);
    journal_.record({{"kind", "post"}, {"to", pid}, {"event", eventJSON(event)}, {"delivered", accessibility_},
                     {"ms", journal_.elapsedMs()}});
    if (!accessibility_) return;
    applyEvent(event, pid);
}

// User events need no permission: they always reach the taps and the model.
void Desktop::userEvent(const CGEventRef& event) {
    std::lock_guard lock(mutex_);
    journal_.record({{"kind", "user"}, {"event", eventJSON(event)}, {"ms", journal_.elapsedMs()}});
    followPointer(event);
    deliverToTaps(event);
    applyEvent(event, std::nullopt);
}

void Desktop::userTapDisabled(CGEventType notice) {
    std::lock_guard lock(mutex_);
    // The same notice goes to every live tap, whatever its callback is doing.
    journal_.record({{"kind", "tapDisabled"}, {"notice", static_cast<std::uint32_t>(notice)}});
    for (const auto& watch : taps_) {
        if (auto tap = watch->tap.lock()) tap->disableWithNotice(notice);
    }
}

// Activates the app only if it is not already in front, raises the node's window and then focuses
// the node; an unknown key throws.
void Desktop::userFocus(Pid pid, const std::string& key) {
    std::lock_guard lock(mutex_);
    for (auto& [id, candidate] : nodes_) {
        if (candidate.pid != pid || candidate.key != key) continue;
        if (frontmost_ != pid) activateLocked(pid);
        if (Window* window = windowOfNode(candidate)) raiseWindow(window->number);
        focusNode(candidate);
        journal_.record({{"kind", "userFocus"}, {"target", describeNode(candidate)}});
        return;
    }
    throw std::runtime_error("no element " + key);
}

void Desktop::userSwitchWindow(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(number);
    if (it == windows_.end()) throw std::runtime_error("no window " + std::to_string(number));
    if (frontmost_ != it->second.pid) activateLocked(it->second.pid);
    raiseWindow(number);
    journal_.record({{"kind", "userSwitch"}, {"window", number}, {"pid", it->second.pid}});
}

void Desktop::userClick(Point at, CGMouseButton button, int count, CGEventFlags flags) {
    const CGEventType down = button == kCGMouseButtonLeft    ? kCGEventLeftMouseDown
                             : button == kCGMouseButtonRight ? kCGEventRightMouseDown
                                                             : kCGEventOtherMouseDown;
    // This assumes each button-up type directly follows its button-down type in the event
    // enumeration.
    const CGEventType up = static_cast<CGEventType>(down + 1);
    // A count below 1 still gives one click. The click state runs from 1 to count, so the second
    // pair of a double click carries 2.
    for (int i = 1; i <= std::max(count, 1); ++i) {
        for (CGEventType type : {down, up}) {
            auto event = CGEventCreateMouseEvent(type, at, button);
            event->setIntegerField(kCGMouseEventClickState, i);
            event->setFlags(flags);
            userEvent(event);
        }
    }
}

void Desktop::userMouse(Point at, CGMouseButton button, bool down) {
    const CGEventType press = button == kCGMouseButtonLeft    ? kCGEventLeftMouseDown
                              : button == kCGMouseButtonRight ? kCGEventRightMouseDown
                                                              : kCGEventOtherMouseDown;
    userEvent(CGEventCreateMouseEvent(down ? press : static_cast<CGEventType>(press + 1), at, button));
}

void Desktop::userMove(Point to) { userEvent(CGEventCreateMouseEvent(kCGEventMouseMoved, to, kCGMouseButtonLeft)); }

void Desktop::userFlagsChanged(std::uint16_t keyCode, CGEventFlags flags) {
    auto event = CGEventCreateKeyboardEvent(keyCode, true);
    // A keyboard event is built and then retyped as flags-changed so that it carries the key code.
    event->setType(kCGEventFlagsChanged);
    event->setFlags(flags);
    userEvent(event);
}

// A modifier key alone is no key press: going down and coming up it only changes the flags (Caps
// Lock locks, so it reports its press alone). A chord's modifiers go down before its key and come
// up after it.
void Desktop::userKey(std::uint16_t keyCode, CGEventFlags flags, std::optional<std::u16string> text) {
    // For example, a Shift key alone sends flags plus Shift and then flags without Shift; Caps
    // Lock sends only the first.
    if (const CGEventFlags own = modifierFlag(keyCode)) {
        userFlagsChanged(keyCode, flags | own);
        if (keyCode != kCapsLock) userFlagsChanged(keyCode, flags & ~own);
        return;
    }
    // This starts from the flags the chord does not press itself and adds each held modifier in
    // turn, so each flags-changed event shows the modifiers down so far. For example, Command plus
    // Shift gives Command, then Command plus Shift.
    CGEventFlags held = flags & ~(kCGEventFlagMaskCommand | kCGEventFlagMaskControl | kCGEventFlagMaskAlternate |
                                  kCGEventFlagMaskShift);
    for (const auto& [flag, key] : kHeldModifiers) {
        if ((flags & flag) == 0) continue;
        held |= flag;
        userFlagsChanged(key, held);
    }
    // Explicit text wins; otherwise keyText supplies the key's text, shifted when Shift is held.
    const std::u16string typed = text.value_or(keyText(keyCode, (flags & kCGEventFlagMaskShift) != 0));
    for (bool down : {true, false}) {
        auto event = CGEventCreateKeyboardEvent(keyCode, down);
        event->setFlags(flags);
        event->setUnicodeString(typed);
        userEvent(event);
    }
    // Modifiers are released in reverse order, and each flags-changed event shows what is still
    // held.
    for (auto it = std::rbegin(kHeldModifiers); it != std::rend(kHeldModifiers); ++it) {
        if ((flags & it->first) == 0) continue;
        held &= ~it->first;
        userFlagsChanged(it->second, held);
    }
}

void Desktop::userType(const std::string& text) {
    const std::u16string units = toUTF16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A high surrogate that has a following unit is typed together with it as one pair; a lone
        // one at the end goes alone. Every unit is typed with key code 0 and no flags.
        std::size_t length = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() ? 2 : 1;
        userKey(0, 0, units.substr(i, length));
        // Skips the low surrogate that was just consumed.
        i += length - 1;
    }
}

void Desktop::applyEvent(const CGEventRef& event, std::optional<Pid> targetPid) {
    const CGEventType type = event->type();
    if (type == kCGEventKeyDown) {
        applyKey(event, targetPid);
        return;
    }
    const bool press = type == kCGEventLeftMouseDown || type == kCGEventRightMouseDown || type == kCGEventOtherMouseDown;
    // Only key-downs, button-downs and left-button-ups change the model; drags, moves, key-ups,
    // flag changes and scroll events end here.
    if (!press && type != kCGEventLeftMouseUp) return;
    std::uint32_t windowNumber = 0;
    // For postToPid, hit testing is limited to targetPid's windows.
    const std::optional<std::uint64_t> hit = hitTest(event->location(), targetPid, &windowNumber);
    if (press) {
        // Only a left press arms a click; a right or other press leaves pressedNode_ as it was.
        if (type == kCGEventLeftMouseDown) pressedNode_ = hit;
        Json entry = {{"kind", "hit"}, {"event", eventJSON(event)}, {"target", nullptr},
                      {"window", windowNumber != 0 ? Json(windowNumber) : Json()}};
        if (hit) {
            Node& target = nodes_.at(*hit);
            entry["target"] = describeNode(target);
            // A click on a background window brings its application forward, unless the event
            // went to that process alone.
            if (!targetPid) {
                if (frontmost_ != target.pid) activateLocked(target.pid);
                raiseWindow(windowNumber);
            }
            // A left click moves the focus only to a node that declares AXFocused as settable.
            if (type == kCGEventLeftMouseDown && target.settable.count("AXFocused") != 0) focusNode(target);
        }
        journal_.record(entry);
        return;
    }
    // A press counts only when the left button comes up over the same node it went down on; every
    // left-up then clears the armed node.
    if (hit && pressedNode_ == hit) {
        Node& target = nodes_.at(*hit);
        if (std::find(target.actions.begin(), target.actions.end(), "AXPress") != target.actions.end()) {
            pressEffect(target);
            journal_.record({{"kind", "press"}, {"target", describeNode(target)}});
        }
    }
    pressedNode_.reset();
}

// Editable means AXValue is settable; text editing and the default selection both depend on this.
bool Desktop::isEditable(const Node& target) { return target.settable.count("AXValue") != 0; }

void Desktop::selectAll(Node& target) {
    target.attributes["AXSelectedTextRange"] =
        AXValue{kAXValueCFRangeType, 0, static_cast<double>(utf16Length(textValue(target)))};
}

// Positions are UTF-16 units. A missing or non-AXValue selection means a caret at the end of the
// text, and a negative or oversized range is clamped to the text.
void Desktop::replaceSelection(Node& target, const std::u16string& text, bool deleteBackward) {
    const std::u16string value = toUTF16(textValue(target));
    std::size_t location = value.size();
    std::size_t length = 0;
    if (const auto it = target.attributes.find("AXSelectedTextRange"); it != target.attributes.end()) {
        if (const auto* range = std::get_if<AXValue>(&it->second)) {
            location = std::min(value.size(), static_cast<std::size_t>(std::max(range->first, 0.0)));
            length = std::min(value.size() - location, static_cast<std::size_t>(std::max(range->second, 0.0)));
        }
    }
    // Backspace with an empty selection deletes the unit before the caret, and does nothing at the
    // start. For example, "abc" with the caret at 3 gives location 2, length 1, the result "ab"
    // and the caret at 2.
    if (deleteBackward && length == 0) {
        if (location == 0) return;
        --location;
        length = 1;
    }
    const std::u16string updated = value.substr(0, location) + text + value.substr(location + length);
    target.attributes["AXValue"] = toUTF8(updated);
    // The caret lands after the inserted text. For example, "abc" with range (1, 1) and text "X"
    // gives "aXc" and the range (2, 0).
    target.attributes["AXSelectedTextRange"] =
        AXValue{kAXValueCFRangeType, static_cast<double>(location + text.size()), 0};
    journal_.record({{"kind", "valueChanged"}, {"target", describeNode(target)}, {"value", toUTF8(updated)}});
}

void Desktop::applyKey(const CGEventRef& event, std::optional<Pid> targetPid) {
    // Keys sent to a pid go to that app's focused element; all others go to the front app's.
    const std::optional<Pid> pid = targetPid ? targetPid : frontmost_;
    App* app = pid ? liveApp(*pid) : nullptr;
    if (app == nullptr || !app->focusedElement) return;
    Node* focused = node(*app->focusedElement);
    if (focused == nullptr || !isEditable(*focused)) return;
    const CGEventFlags flags = event->flags();
    const auto keyCode = static_cast<std::uint16_t>(event->integerField(kCGKeyboardEventKeycode));
    std::u16string text = event->unicodeString();
    if (text.empty()) text = keyText(keyCode, (flags & kCGEventFlagMaskShift) != 0);
    // With Command held, key code 0 selects all, key code 9 pastes the pasteboard over the
    // selection when the pasteboard holds something, and every other key does nothing.
    if ((flags & kCGEventFlagMaskCommand) != 0) {
        if (keyCode == 0) {
            selectAll(*focused);
        } else if (keyCode == 9 && pasteboard_) {
            replaceSelection(*focused, toUTF16(*pasteboard_), false);
        }
        return;
    }
    // Chords with Control or Alternate never type anything.
    if ((flags & (kCGEventFlagMaskControl | kCGEventFlagMaskAlternate)) != 0) return;
    // Key code 51 with no printable text deletes backward; any other key whose text has no control
    // unit is inserted over the selection.
    if (keyCode == 51 && (text.empty() || hasControl(text))) {
        replaceSelection(*focused, u"", true);
    } else if (!text.empty() && !hasControl(text)) {
        replaceSelection(*focused, text, false);
    }
}

}  // namespace sim
