// The platform's accessibility and window-list calls, answered by the current simulated desktop.
#include "current.h"
#include "platform/accessibility.h"
#include "platform/window_list.h"

namespace platform {

// Checks trust without prompting; the WithOptions form below passes its prompt flag to the same
// desktop query.
bool AXIsProcessTrusted() { return sim::current()->isProcessTrusted(false); }

bool AXIsProcessTrustedWithOptions(bool prompt) { return sim::current()->isProcessTrusted(prompt); }

// An application element is built from the pid alone with node 0, and the desktop is not asked
// whether that process exists.
AXUIElement AXUIElementCreateApplication(Pid pid) { return AXUIElement(AXUIElement::Kind::application, pid, 0); }

AXUIElement AXUIElementCreateSystemWide() { return AXUIElement(AXUIElement::Kind::systemWide, 0, 0); }

AXError AXUIElementCopyAttributeValue(const AXUIElement& element, const std::string& attribute,
                                      std::optional<AXAnyValue>& value) {
    return sim::current()->copyAttributeValue(element, attribute, value);
}

AXError AXUIElementSetAttributeValue(const AXUIElement& element, const std::string& attribute,
                                     const AXAnyValue& value) {
    return sim::current()->setAttributeValue(element, attribute, value);
}

AXError AXUIElementIsAttributeSettable(const AXUIElement& element, const std::string& attribute, bool& settable) {
    return sim::current()->isAttributeSettable(element, attribute, settable);
}

AXError AXUIElementCopyActionNames(const AXUIElement& element, std::vector<std::string>& names) {
    return sim::current()->copyActionNames(element, names);
}

AXError AXUIElementPerformAction(const AXUIElement& element, const std::string& action) {
    return sim::current()->performAction(element, action);
}

AXError AXUIElementCopyElementAtPosition(const AXUIElement& application, float x, float y,
                                         std::optional<AXUIElement>& element) {
    // The float coordinates are widened into a Point for the desktop's hit test.
    return sim::current()->copyElementAtPosition(application, Point{x, y}, element);
}

AXError AXUIElementGetPid(const AXUIElement& element, Pid& pid) { return sim::current()->getPid(element, pid); }

AXError AXUIElementSetMessagingTimeout(const AXUIElement& element, float seconds) {
    // A negative timeout is refused here and never reaches the desktop; zero or positive values
    // are passed on and always reported as success.
    if (seconds < 0) return kAXErrorIllegalArgument;
    sim::current()->setMessagingTimeout(element, seconds);
    return kAXErrorSuccess;
}

AXError AXUIElementGetWindow(const AXUIElement& element, std::uint32_t& windowNumber) {
    return sim::current()->getWindow(element, windowNumber);
}

// The hash depends on kind: the system-wide element gets a fixed value, an application 0xA0000000
// plus its pid (pid 42 gives 0xA000002A), a UI element its node number.
std::uint64_t CFHash(const AXUIElement& element) {
    switch (element.kind()) {
    case AXUIElement::Kind::systemWide:
        return 0x5157;
    case AXUIElement::Kind::application:
        return 0xA0000000ull + static_cast<std::uint32_t>(element.pid());
    case AXUIElement::Kind::uiElement:
        return element.node();
    }
    // Reached only when the kind holds a value outside the three listed cases.
    return 0;
}

// The relative-to window argument is dropped; only the options reach the desktop's window list.
std::vector<CFDictionary> CGWindowListCopyWindowInfo(std::uint32_t options, std::uint32_t) {
    return sim::current()->windowList(options);
}

}  // namespace platform
