#pragma once
// The overlay window's number, set once at start-up when the overlay is built (0 until then, a
// number no window has). Capture reads it on the capture service's queues.
#include <atomic>
#include <cstdint>

namespace ostrel {

extern std::atomic<std::uint32_t> overlayWindowNumber;

}  // namespace ostrel
