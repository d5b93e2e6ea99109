// The simulated accessibility interface: attribute reads and writes, actions, hit testing.
#include <algorithm>

#include "desktop.h"
#include "platform/shutdown.h"
#include "sim/text.h"

namespace sim {

using platform::AXNumber;
using platform::AXValue;
using platform::kAXErrorActionUnsupported;
using platform::kAXErrorAPIDisabled;
using platform::kAXErrorAttributeUnsupported;
using platform::kAXErrorCannotComplete;
using platform::kAXErrorFailure;
using platform::kAXErrorIllegalArgument;
using platform::kAXErrorInvalidUIElement;
using platform::kAXErrorNoValue;
using platform::kAXErrorSuccess;

namespace {

// Answers the accessibility calls a program makes against the simulated desktop. Most entry points
// take the desktop mutex, run checkAccess (permission, live application, responsiveness, exposure)
// and then dispatch on the element's kind: system-wide, application or UI element. Readers build
// answers from the shared app, node and window maps, partly from stored attributes and partly
// synthesized from window order and focus state. Writes and actions go through writeAttribute,
// focusNode and pressEffect, which change focus, window order and values, and are journaled with
// their status. A hung application makes the call release the lock, sleep out the messaging
// time-out and fail, so nothing held before the wait may be trusted after it.
AXUIElement uiElement(const Node& node) { return AXUIElement(AXUIElement::Kind::uiElement, node.pid, node.id); }

// Only a number carries a truth value, and any nonzero AXNumber counts as true, so 2.0 means on.
// Strings and every other kind give nullopt, which the writers below treat as an illegal argument.
std::optional<bool> truth(const AXAnyValue& value) {
    if (const auto* number = std::get_if<AXNumber>(&value)) return number->value != 0;
    return std::nullopt;
}

// Gives an empty string when AXRole is absent or not a string, so callers comparing against a role
// name simply fail to match.
std::string roleOf(const Node& node) {
    const auto it = node.attributes.find("AXRole");
    if (it == node.attributes.end() || !std::holds_alternative<std::string>(it->second)) return {};
    return std::get<std::string>(it->second);
}

}  // namespace

// Every call checks the permission, then the application: one that does not answer costs the
// caller the element's messaging time-out.
AXError Desktop::checkAccess(Lock& lock, const AXUIElement& element) {
    // Permission comes first, so a disabled API answers at once even for a dead or hung
    // application.
    if (!accessibility_) return kAXErrorAPIDisabled;
    // The system-wide element has no process of its own to check; the focus attributes in
    // copyAttributeValue deal with the front application's state themselves.
    if (element.kind() == AXUIElement::Kind::systemWide) return kAXErrorSuccess;
    App* app = liveApp(element.pid());
    if (app == nullptr) return kAXErrorInvalidUIElement;
    // The wait releases the lock, so the caller must not use any pointer into the model fetched
    // before this call.
    if (!app->responsive) return waitForHungApplication(lock, element, app->pid);
    // Application elements pass here; a UI element must resolve to a node that exists, belongs to
    // the same pid and is not hidden behind an unfilled lazy ancestor.
    if (element.kind() == AXUIElement::Kind::uiElement && exposedNode(element) == nullptr) {
        return kAXErrorInvalidUIElement;
    }
    return kAXErrorSuccess;
}

// The caller waits the messaging time-out of the element it asked (the system-wide one's unless
// set), then gives up. The model may change meanwhile: callers hold no pointer across it.
AXError Desktop::waitForHungApplication(Lock& lock, const AXUIElement& asked, Pid pid) {
    // A time-out of zero or less on the element means unset. For example, with the element at 0
    // and the system-wide value at 6, the sleep lasts 6 × hangScale_ seconds of real time.
    const float timeout = asked.messagingTimeout() > 0 ? asked.messagingTimeout() : systemWideTimeout_;
    // Recorded before the unlock, so the journal entry is written while the mutex is still held.
    journal_.record({{"kind", "axTimeout"}, {"pid", pid}, {"seconds", timeout}});
    // The mutex is released during the sleep so other threads can change the model, including
    // making the application responsive again.
    lock.unlock();
    platform::sleepFor(std::chrono::duration_cast<platform::Clock::duration>(
        std::chrono::duration<double>(timeout * hangScale_)));
    lock.lock();
    // Fails even if the application became responsive during the wait.
    return kAXErrorCannotComplete;
}

// The dereferences below are not null-checked because checkAccess has already proved the app live
// and, for UI elements, the node exposed. The value is cleared first so that every error path
// leaves it empty.
AXError Desktop::copyAttributeValue(const AXUIElement& element, const std::string& attribute,
                                    std::optional<AXAnyValue>& value) {
    Lock lock(mutex_);
    value.reset();
    if (const AXError error = checkAccess(lock, element); error != kAXErrorSuccess) return error;
    switch (element.kind()) {
    case AXUIElement::Kind::systemWide: {
        // frontmost_ may name a pid that has since terminated; liveApp turns that into null, so
        // both focus attributes then report no value.
        App* front = frontmost_ ? liveApp(*frontmost_) : nullptr;
        if (attribute == "AXRole") {
            value = std::string("AXSystemWide");
        } else if (attribute == "AXFocusedApplication" && front != nullptr) {
            value = AXUIElement(AXUIElement::Kind::application, front->pid, 0);
        } else if (attribute == "AXFocusedUIElement" && front != nullptr) {
            // Asked of the focused application, so a hung one keeps the caller waiting.
            if (!front->responsive) return waitForHungApplication(lock, element, front->pid);
            // The focused element is read through the application reader, which hands back only an
            // exposed node.
            return readApplicationAttribute(*front, attribute, value);
        }
        // Any other system-wide attribute, or a focus attribute with no live front application,
        // reports no value.
        return value ? kAXErrorSuccess : kAXErrorNoValue;
    }
    case AXUIElement::Kind::application:
        return readApplicationAttribute(*liveApp(element.pid()), attribute, value);
    case AXUIElement::Kind::uiElement:
        return readNodeAttribute(*exposedNode(element), attribute, value);
    }
    // Reached only if the element's kind matches none of the three cases above.
    return kAXErrorFailure;
}

// Synthesized attributes are checked first; any other name falls back to the attributes stored on
// the application's own node. Returns no value whenever the optional is left empty.
AXError Desktop::readApplicationAttribute(App& app, const std::string& attribute, std::optional<AXAnyValue>& value) {
    if (attribute == "AXWindows" || attribute == "AXChildren") {
        std::vector<AXUIElement> list;
        // The list follows zOrder_, front first, keeping only this app's windows that have inAX
        // set; each window becomes a UI element for its node.
        for (std::uint32_t number : axWindowsOf(app)) list.push_back(uiElement(nodes_.at(windows_.at(number).node)));
        value = list;
    } else if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
        // AXFocusedWindow and AXMainWindow share one answer: the scenario's choice if one was set,
        // otherwise the first unminimized window in z-order.
        if (const auto number = focusedWindowOf(app)) value = uiElement(nodes_.at(windows_.at(*number).node));
    } else if (attribute == "AXFocusedUIElement") {
        if (app.focusedElement) {
            // A focused element that was removed, or is still behind a lazy ancestor, gives no
            // value rather than a dangling element.
            if (Node* focused = node(*app.focusedElement); focused != nullptr && isExposed(*focused)) {
                value = uiElement(*focused);
            }
        }
    } else if (attribute == "AXFrontmost") {
        // Boolean answers are AXNumbers flagged as boolean, so the journal renders them as true or
        // false.
        value = AXNumber{frontmost_ == app.pid ? 1.0 : 0.0, true};
    } else if (attribute == "AXHidden") {
        value = AXNumber{app.hidden ? 1.0 : 0.0, true};
    } else {
        const Node& appNode = nodes_.at(app.node);
        if (const auto it = appNode.attributes.find(attribute); it != appNode.attributes.end()) value = it->second;
    }
    return value ? kAXErrorSuccess : kAXErrorNoValue;
}

AXError Desktop::readNodeAttribute(Node& target, const std::string& attribute, std::optional<AXAnyValue>& value) {
    App& app = *liveApp(target.pid);
    // An attribute marked unreadable fails with cannot-complete before any synthesized answer is
    // tried, even for AXChildren.
    if (target.unreadable.count(attribute) != 0) return kAXErrorCannotComplete;
    if (attribute == "AXChildren") {
        std::vector<AXUIElement> list;
        // Children that are not yet exposed are left out, so the list can grow once the
        // application's fill time passes.
        for (std::uint64_t child : target.children) {
            if (Node* found = node(child); found != nullptr && isExposed(*found)) list.push_back(uiElement(*found));
        }
        value = list;
    } else if (attribute == "AXParent") {
        // A node with a parent reports that parent; a parentless window node reports its
        // application; any other root has no parent.
        if (target.parent) {
            value = uiElement(nodes_.at(*target.parent));
        } else if (target.windowNumber) {
            value = AXUIElement(AXUIElement::Kind::application, target.pid, 0);
        }
    } else if (attribute == "AXPosition" || attribute == "AXSize") {
        // A node without a frame has neither position nor size.
        if (target.frame) {
            value = attribute == "AXPosition"
                        ? AXValue{platform::kAXValueCGPointType, target.frame->origin.x, target.frame->origin.y}
                        : AXValue{platform::kAXValueCGSizeType, target.frame->size.width, target.frame->size.height};
        }
    } else if (attribute == "AXWindow" || attribute == "AXTopLevelUIElement") {
        if (Window* window = windowOfNode(target)) value = uiElement(nodes_.at(window->node));
    } else if (attribute == "AXFocused") {
        // For a window node, focus means being the app's focused window; for any other node it
        // means being the app's focusedElement.
        const bool focused = target.windowNumber ? focusedWindowOf(app) == target.windowNumber
                                                 : app.focusedElement == target.id;
        value = AXNumber{focused ? 1.0 : 0.0, true};
    } else if (attribute == "AXMinimized" && target.windowNumber) {
        value = AXNumber{windows_.at(*target.windowNumber).minimized ? 1.0 : 0.0, true};
    } else if (attribute == "AXMain" && target.windowNumber) {
        value = AXNumber{focusedWindowOf(app) == target.windowNumber ? 1.0 : 0.0, true};
    } else if (const auto it = target.attributes.find(attribute); it != target.attributes.end()) {
        value = it->second;
    } else if (attribute == "AXSelectedTextRange" && isEditable(target)) {
        // The default is a caret at the end of the text, measured in UTF-16 units: the value "abc"
        // gives the range (3, 0).
        value = AXValue{platform::kAXValueCFRangeType, static_cast<double>(utf16Length(textValue(target))), 0};
    }
    return value ? kAXErrorSuccess : kAXErrorNoValue;
}

AXError Desktop::isAttributeSettable(const AXUIElement& element, const std::string& attribute, bool& settable) {
    Lock lock(mutex_);
    // settable stays false on every error path and for the system-wide element.
    settable = false;
    if (const AXError error = checkAccess(lock, element); error != kAXErrorSuccess) return error;
    if (element.kind() == AXUIElement::Kind::systemWide) return kAXErrorSuccess;
    if (element.kind() == AXUIElement::Kind::application) {
        // AXFrontmost is always settable on an application, whatever its node's settable set says.
        settable = attribute == "AXFrontmost" || nodes_.at(liveApp(element.pid())->node).settable.count(attribute) != 0;
    } else {
        const Node& target = *exposedNode(element);
        // This mirrors readNodeAttribute: an unreadable attribute fails instead of answering
        // false.
        if (target.unreadable.count(attribute) != 0) return kAXErrorCannotComplete;
        settable = target.settable.count(attribute) != 0;
    }
    return kAXErrorSuccess;
}

// Unlike the readers, this journals its outcome on every path, including permission and access
// errors.
AXError Desktop::setAttributeValue(const AXUIElement& element, const std::string& attribute, const AXAnyValue& value) {
    Lock lock(mutex_);
    AXError status = checkAccess(lock, element);
    if (status == kAXErrorSuccess) {
        if (element.kind() == AXUIElement::Kind::systemWide) {
            status = kAXErrorAttributeUnsupported;
        } else if (element.kind() == AXUIElement::Kind::application) {
            App& app = *liveApp(element.pid());
            Node& appNode = nodes_.at(app.node);
            if (attribute == "AXFrontmost") {
                // AXFrontmost must be a number. False is accepted and does nothing; true asks for
                // activation through requestActivation.
                const auto on = truth(value);
                if (!on) {
                    status = kAXErrorIllegalArgument;
                } else if (*on) {
                    requestActivation(app.pid);
                }
            } else if (appNode.settable.count(attribute) == 0) {
                status = kAXErrorAttributeUnsupported;
            } else {
                // The value is stored before the check below, so it is kept even when it switches
                // tree filling off.
                appNode.attributes[attribute] = value;
                // The first truthy write of either attribute schedules the lazy tree to appear
                // fillDelayMs from now. treeFilledAt is set only once, so later toggles neither
                // restart nor cancel the fill.
                if ((attribute == "AXManualAccessibility" || attribute == "AXEnhancedUserInterface") &&
                    truth(value).value_or(false) && !app.treeFilledAt) {
                    app.treeFilledAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(app.fillDelayMs);
                }
            }
        } else {
            Node& target = *exposedNode(element);
            // A node refuses any attribute outside its settable set before writeAttribute sees the
            // value.
            status = target.settable.count(attribute) == 0 ? kAXErrorAttributeUnsupported
                                                           : writeAttribute(target, attribute, value);
        }
    }
    journal_.record({{"kind", "setAttribute"}, {"target", describe(element)}, {"attribute", attribute},
                     {"value", toJSON(value)}, {"status", status}});
    return status;
}

// The caller has already checked that the attribute is settable; this checks the value's type for
// each attribute and applies its side effects.
AXError Desktop::writeAttribute(Node& target, const std::string& attribute, const AXAnyValue& value) {
    App& app = *liveApp(target.pid);
    const std::optional<bool> on = truth(value);
    if (attribute == "AXFocused") {
        // Non-number values are illegal. Setting false clears the focus only if this node
        // currently holds it.
        if (!on) return kAXErrorIllegalArgument;
        if (*on) {
            focusNode(target);
        } else if (app.focusedElement == target.id) {
            app.focusedElement.reset();
        }
    } else if (attribute == "AXMinimized" && target.windowNumber) {
        if (!on) return kAXErrorIllegalArgument;
        // Unminimizing also raises the window; minimizing leaves the z-order unchanged.
        windows_.at(*target.windowNumber).minimized = *on;
        if (!*on) raiseWindow(*target.windowNumber);
    } else if (attribute == "AXMain" && target.windowNumber) {
        if (!on) return kAXErrorIllegalArgument;
        // Setting AXMain to false is accepted and ignored.
        if (*on) raiseWindow(*target.windowNumber);
    } else if (attribute == "AXPosition" || attribute == "AXSize") {
        const auto* geometry = std::get_if<AXValue>(&value);
        if (geometry == nullptr) return kAXErrorIllegalArgument;
        // A node without a frame starts from a default Rect, so setting only the position leaves
        // the size at its default.
        Rect frame = target.frame.value_or(Rect{});
        // The value's type must match the attribute: a size value sent as AXPosition is rejected
        // and the frame is left untouched.
        if (attribute == "AXPosition" && geometry->type == platform::kAXValueCGPointType) {
            frame.origin = Point{geometry->first, geometry->second};
        } else if (attribute == "AXSize" && geometry->type == platform::kAXValueCGSizeType) {
            frame.size = platform::Size{geometry->first, geometry->second};
        } else {
            return kAXErrorIllegalArgument;
        }
        target.frame = frame;
    } else if (attribute == "AXSelectedTextRange") {
        const auto* range = std::get_if<AXValue>(&value);
        if (range == nullptr || range->type != platform::kAXValueCFRangeType) return kAXErrorIllegalArgument;
        target.attributes[attribute] = value;
    } else if (attribute == "AXValue") {
        target.attributes[attribute] = value;
        // New string text drops the stored selection, so the next read falls back to a caret at
        // the end of the new text.
        if (std::holds_alternative<std::string>(value)) target.attributes.erase("AXSelectedTextRange");
    } else {
        target.attributes[attribute] = value;
    }
    return kAXErrorSuccess;
}

// Focusing a window node raises the window instead of touching focusedElement; focusing any other
// node sets focusedElement.
void Desktop::focusNode(Node& target) {
    App& app = *liveApp(target.pid);
    if (target.windowNumber) {
        raiseWindow(*target.windowNumber);
        // Cleared here as well because raiseWindow returns early for a window missing from
        // zOrder_. With the flag cleared, the focused window becomes the first unminimized one in
        // z-order.
        app.focusedWindowSet = false;
        return;
    }
    app.focusedElement = target.id;
}

AXError Desktop::copyActionNames(const AXUIElement& element, std::vector<std::string>& names) {
    Lock lock(mutex_);
    names.clear();
    if (const AXError error = checkAccess(lock, element); error != kAXErrorSuccess) return error;
    // Application and system-wide elements report an empty list with success.
    if (element.kind() == AXUIElement::Kind::uiElement) names = exposedNode(element)->actions;
    return kAXErrorSuccess;
}

AXError Desktop::performAction(const AXUIElement& element, const std::string& action) {
    Lock lock(mutex_);
    AXError status = checkAccess(lock, element);
    if (status == kAXErrorSuccess) {
        Node* target = exposedNode(element);
        // exposedNode gives null for application and system-wide elements, so they report every
        // action as unsupported.
        if (target == nullptr ||
            std::find(target->actions.begin(), target->actions.end(), action) == target->actions.end()) {
            status = kAXErrorActionUnsupported;
        } else if (action == "AXPress") {
            pressEffect(*target);
        } else if (action == "AXRaise" && target->windowNumber) {
            raiseWindow(*target->windowNumber);
        }
    }
    journal_.record({{"kind", "performAction"}, {"target", describe(element)}, {"action", action}, {"status", status}});
    return status;
}

// A press toggles a check box and selects a radio button (clearing its siblings).
void Desktop::pressEffect(Node& target) {
    const std::string role = roleOf(target);
    if (role == "AXCheckBox") {
        const auto it = target.attributes.find("AXValue");
        // A check box whose AXValue is missing or not a number counts as unchecked, so the first
        // press sets it to 1. The values are stored as plain numbers, not booleans.
        const bool checked = it != target.attributes.end() && truth(it->second).value_or(false);
        target.attributes["AXValue"] = AXNumber{checked ? 0.0 : 1.0, false};
    } else if (role == "AXRadioButton") {
        if (target.parent) {
            // Every radio-button sibling is cleared, the target included, and then the target is
            // set. A radio button with no parent only sets itself.
            for (std::uint64_t sibling : nodes_.at(*target.parent).children) {
                Node& other = nodes_.at(sibling);
                if (roleOf(other) == "AXRadioButton") other.attributes["AXValue"] = AXNumber{0, false};
            }
        }
        target.attributes["AXValue"] = AXNumber{1, false};
    }
}

// Returns the node id under the point within the window that windowTakingMouse picks (limited to
// onlyPid's windows when given); windowNumber is passed through to that look-up.
std::optional<std::uint64_t> Desktop::hitTest(Point at, std::optional<Pid> onlyPid, std::uint32_t* windowNumber) {
    // The deepest visible element under the point; later siblings lie on top of earlier ones.
    std::function<std::optional<std::uint64_t>(const Node&)> deepest = [&](const Node& parent) -> std::optional<std::uint64_t> {
        for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
            const Node& child = nodes_.at(*it);
            const auto hidden = child.attributes.find("AXHidden");
            // A hidden child is skipped together with its whole subtree.
            if (hidden != child.attributes.end() && truth(hidden->second).value_or(false)) continue;
            // A frameless child does not block the point: its children are still searched, but the
            // child itself is never returned.
            if (child.frame && !child.frame->contains(at)) continue;
            if (auto found = deepest(child)) return found;
            if (child.frame) return child.id;
        }
        return std::nullopt;
    };
    const std::optional<std::uint32_t> number = windowTakingMouse(at, onlyPid, windowNumber);
    if (!number) return std::nullopt;
    const Node& windowNode = nodes_.at(windows_.at(*number).node);
    // When nothing deeper matches, the window node itself is the hit.
    return deepest(windowNode).value_or(windowNode.id);
}

AXError Desktop::copyElementAtPosition(const AXUIElement& element, Point at, std::optional<AXUIElement>& found) {
    Lock lock(mutex_);
    found.reset();
    if (const AXError error = checkAccess(lock, element); error != kAXErrorSuccess) return error;
    // Only the system-wide and application elements may be asked; a UI element is an illegal
    // argument.
    if (element.kind() == AXUIElement::Kind::uiElement) return kAXErrorIllegalArgument;
    const std::optional<Pid> only =
        element.kind() == AXUIElement::Kind::application ? std::optional<Pid>(element.pid()) : std::nullopt;
    std::optional<std::uint64_t> hit = hitTest(at, only, nullptr);
    // The window's application answers the system-wide look-up; a hung one keeps the caller waiting.
    if (hit && !only) {
        const Pid owner = nodes_.at(*hit).pid;
        if (const App* app = liveApp(owner); app != nullptr && !app->responsive) {
            return waitForHungApplication(lock, element, owner);
        }
    }
    // An element the application does not expose answers as its nearest exposed ancestor.
    while (hit && !isExposed(nodes_.at(*hit))) hit = nodes_.at(*hit).parent;
    // Reached when no window takes the mouse or when no node on the path up is exposed.
    if (!hit) return kAXErrorNoValue;
    found = uiElement(nodes_.at(*hit));
    return kAXErrorSuccess;
}

// Needs no lock and no access check, because the pid comes straight from the element, even for a
// terminated app.
AXError Desktop::getPid(const AXUIElement& element, Pid& pid) {
    if (element.kind() == AXUIElement::Kind::systemWide) return kAXErrorIllegalArgument;
    pid = element.pid();
    return kAXErrorSuccess;
}

AXError Desktop::getWindow(const AXUIElement& element, std::uint32_t& windowNumber) {
    Lock lock(mutex_);
    if (const AXError error = checkAccess(lock, element); error != kAXErrorSuccess) return error;
    const Node* target = exposedNode(element);
    // Fails for non-window nodes and for windows whose number the scenario marks as unreadable.
    if (target == nullptr || !target->windowNumber || !windows_.at(*target->windowNumber).numberReadable) {
        return kAXErrorFailure;
    }
    windowNumber = *target->windowNumber;
    return kAXErrorSuccess;
}

// The element keeps its own time-out even when it is zero. Only a positive system-wide value
// replaces systemWideTimeout_, which is what waitForHungApplication falls back to.
void Desktop::setMessagingTimeout(const AXUIElement& element, float seconds) {
    element.setMessagingTimeout(seconds);
    std::lock_guard lock(mutex_);
    if (element.kind() == AXUIElement::Kind::systemWide && seconds > 0) systemWideTimeout_ = seconds;
    journal_.record({{"kind", "messagingTimeout"}, {"target", describe(element)}, {"seconds", seconds},
                     {"ms", journal_.elapsedMs()}});
}

}  // namespace sim
