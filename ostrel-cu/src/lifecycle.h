#pragma once
// The ways out of the process, and the screen-change event.
namespace ostrel {

// On the request queue, behind every line read before the end of input.
void terminateWhenDrained();
// On the main thread: ask the application to terminate.
void terminateApp();
// Every 2 s on the main thread: ends the process once the parent process has gone.
void checkParentAlive();
// Remembers the parent process at start, for checkParentAlive.
void rememberParentProcess();
// The screen-parameters handler: writes {"event": "display_changed"}.
void reportDisplayChange();

}  // namespace ostrel
