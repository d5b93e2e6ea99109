#pragma once
// The operating system's settings links for the privacy panes.
#include <string>

namespace platform::settings {

inline constexpr const char* accessibilityPaneURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* screenRecordingPaneURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

}  // namespace platform::settings
