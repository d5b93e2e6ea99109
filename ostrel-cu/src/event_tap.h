#pragma once
// The listen-only event tap over the user's input.
#include "platform/events.h"

namespace ostrel {

// Left, right and other mouse-button presses, mouse movement and key presses.
inline constexpr platform::CGEventMask kTapEventMask = 0x200042A;

// Creates the tap on the main run loop and sets `eventTapAvailable`. Main thread only.
void installTap();

// The tap's callback (main thread): the program's own events pass untouched.
platform::CGEventRef tapCallback(platform::CGEventTapProxy proxy, platform::CGEventType type,
                                 const platform::CGEventRef& event, void* userInfo);

}  // namespace ostrel
