#pragma once
// Resolving a target to the accessibility element at its root, and asking an application once for
// its full accessibility tree.
#include <cstdint>
#include <string>

#include "json.h"
#include "platform/accessibility.h"

namespace ostrel {

struct ResolvedTarget {
    platform::AXUIElement rootElement;
    platform::Pid pid;
    std::uint32_t windowNumber;  // 0 when the root is no window or its number cannot be read
    std::string appId;           // the bundle id, else the pid in decimal
    std::string label;           // the application's name, NUL, the root's title
};

inline constexpr float kResolvedMessagingTimeout = 0.5f;

// Throws the error object: 1 application not found, 2 window not found, 3 no frontmost application,
// 4 AX window not found, 5 frontmost application has no focused AX window.
ResolvedTarget resolveAXTarget(const Json& target);

// At most once per process id for the life of the program; may wait up to about 1.5 s for the
// tree to fill.
void enableFullAccessibility(const platform::AXUIElement& application, platform::Pid pid);

// Elements of the subtree, counted depth-first, never more than `budget`.
int quickCount(const platform::AXUIElement& element, int budget);

}  // namespace ostrel
