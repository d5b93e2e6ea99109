#pragma once
// Screen-recording access (CoreGraphics).
namespace platform {

// Whether the process may record the screen; never prompts.
bool CGPreflightScreenCaptureAccess();
// Shows the system's prompt when access has not been decided; gives the current state.
bool CGRequestScreenCaptureAccess();

}  // namespace platform
