#pragma once
// The accessibility interface (ApplicationServices), as the program calls it. Status 0 is success.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geometry.h"

namespace platform {

enum AXError : std::int32_t {
    kAXErrorSuccess = 0,
    kAXErrorFailure = -25200,
    kAXErrorIllegalArgument = -25201,
    kAXErrorInvalidUIElement = -25202,
    kAXErrorCannotComplete = -25204,
    kAXErrorAttributeUnsupported = -25205,
    kAXErrorActionUnsupported = -25206,
    kAXErrorNotImplemented = -25208,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
};

// A reference to one accessibility element. Copies share the referenced object (and its messaging
// time-out); two references to one interface object compare equal and hash alike.
class AXUIElement {
public:
    enum class Kind : std::uint8_t { systemWide, application, uiElement };

    AXUIElement(Kind kind, Pid pid, std::uint64_t node)
        : ref_(std::make_shared<Ref>(kind, pid, node)) {}

    Kind kind() const { return ref_->kind; }
    Pid pid() const { return ref_->pid; }
    // The desktop's own number for a user-interface element; 0 for the other kinds.
    std::uint64_t node() const { return ref_->node; }
    // Seconds; 0 means the system-wide default.
    float messagingTimeout() const { return ref_->timeout.load(); }
    void setMessagingTimeout(float seconds) const { ref_->timeout.store(seconds); }

    bool operator==(const AXUIElement& other) const {
        return kind() == other.kind() && pid() == other.pid() && node() == other.node();
    }

private:
    struct Ref {
        Ref(Kind k, Pid p, std::uint64_t n) : kind(k), pid(p), node(n) {}
        const Kind kind;
        const Pid pid;
        const std::uint64_t node;
        std::atomic<float> timeout{0};
    };
    std::shared_ptr<Ref> ref_;
};

// Accessibility values (AXValueRef) of the kinds the program uses.
enum AXValueType : std::uint32_t { kAXValueCGPointType = 1, kAXValueCGSizeType = 2, kAXValueCFRangeType = 4 };

struct AXValue {
    AXValueType type;
    double first;   // x, width or location
    double second;  // y, height or length
};

// A number or boolean object (CFNumber, CFBoolean).
struct AXNumber {
    double value = 0;
    bool isBoolean = false;
};

// A URL object.
struct AXURL {
    std::string absoluteString;
};

// Any value of a kind the program never reads (dictionaries, attributed strings, ...).
struct AXOpaque {
    std::string description;
};

// What an attribute read can give. The type tests of the platform (CFGetTypeID against
// AXValueGetTypeID, AXUIElementGetTypeID, ...) are the variant's alternatives.
using AXAnyValue = std::variant<std::string, AXNumber, AXURL, AXUIElement, std::vector<AXUIElement>,
                                AXValue, AXOpaque>;

bool AXIsProcessTrusted();
// With prompt true the system shows its grant prompt when the process is not trusted yet.
bool AXIsProcessTrustedWithOptions(bool prompt);

AXUIElement AXUIElementCreateApplication(Pid pid);
AXUIElement AXUIElementCreateSystemWide();

AXError AXUIElementCopyAttributeValue(const AXUIElement& element, const std::string& attribute,
                                      std::optional<AXAnyValue>& value);
AXError AXUIElementSetAttributeValue(const AXUIElement& element, const std::string& attribute,
                                     const AXAnyValue& value);
AXError AXUIElementIsAttributeSettable(const AXUIElement& element, const std::string& attribute,
                                       bool& settable);
AXError AXUIElementCopyActionNames(const AXUIElement& element, std::vector<std::string>& names);
AXError AXUIElementPerformAction(const AXUIElement& element, const std::string& action);
AXError AXUIElementCopyElementAtPosition(const AXUIElement& application, float x, float y,
                                         std::optional<AXUIElement>& element);
AXError AXUIElementGetPid(const AXUIElement& element, Pid& pid);
// Later calls on this element (and its copies) give up after that many seconds.
AXError AXUIElementSetMessagingTimeout(const AXUIElement& element, float seconds);

AXValue AXValueCreateRange(long location, long length);
bool AXValueGetPoint(const AXValue& value, Point& point);
bool AXValueGetSize(const AXValue& value, Size& size);

// The window-server number of a window element (_AXUIElementGetWindow).
AXError AXUIElementGetWindow(const AXUIElement& element, std::uint32_t& windowNumber);

// CFHash of an element: equal for references to one interface object.
std::uint64_t CFHash(const AXUIElement& element);

}  // namespace platform
