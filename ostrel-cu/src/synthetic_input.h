#pragma once
// The program's own keyboard and mouse input: key names, modifier flags, mouse buttons, typing,
// chords, and letting go of whatever is still held. Request queue only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "platform/events.h"

namespace ostrel {

// The longest pause the platform's microsecond sleep can carry (an unsigned 32-bit count).
inline constexpr std::int64_t kMaxPauseMilliseconds = 4'294'967;

struct MouseEventKind {
    platform::CGEventType type;
    platform::CGMouseButton button;
};

// The union of the names' flags (case-insensitive); unknown names add nothing.
platform::CGEventFlags flags(const std::vector<std::string>& names);
// "right", "middle" or "other", anything else is the left button (exact, case-sensitive).
MouseEventKind mouseType(std::string_view name, bool down);
// The release and the dragged event type of a button number.
platform::CGEventType releaseType(platform::CGMouseButton button);
platform::CGEventType draggedType(platform::CGMouseButton button);

// Marks the event as the program's own and posts it to `deliverToPid`, else the system's stream.
// Once the process is ending only releases are posted: what is left of an act never reaches the
// desktop, and nothing it pressed stays down.
void postEvent(const platform::CGEventRef& event);

// Creates and posts one mouse event with the given flags; skipped when it cannot be created.
void postMouse(platform::CGEventType type, platform::Point at, platform::CGMouseButton button,
               platform::CGEventFlags eventFlags = 0, std::int64_t clickState = 0);

// Pauses the request queue; negative counts as 0, anything above the longest pause as that.
// False once the process is ending (the pause is then cut short): the caller stops there.
bool pauseMilliseconds(std::int64_t milliseconds);

// Types the text in events of at most 20 UTF-16 units, 5 ms apart.
void typeUnicode(std::string_view utf8);
// Presses and releases the chord ("cmd+shift+t"), holding it `holdMS` when given.
void chord(std::string_view spec, std::optional<std::int64_t> holdMS);
// Lets go of every held modifier and the held mouse button.
void releaseAll();

// Op "release".
Json release(const Json& request);

}  // namespace ostrel
