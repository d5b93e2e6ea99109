#pragma once
// The process's globals, kept for its whole life. `outputLock` guards standard output and
// `stateLock` the act, take-over and recording state; the two are never held together. The rest is
// used on the request queue only, except where a comment says otherwise.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "json.h"
#include "platform/accessibility.h"
#include "platform/dispatch.h"
#include "platform/events.h"
#include "platform/geometry.h"

namespace ostrel {

using TimePoint = std::chrono::steady_clock::time_point;

// Far enough back that every "how long ago" test fails, yet safe to subtract from now.
inline constexpr TimePoint kDistantPast =
    TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::hours(-24 * 365 * 100)));

// Written into the user-data field of every event the program posts.
inline constexpr std::int64_t marker = 0x4F5354524C43551LL;

extern std::mutex outputLock;
extern std::mutex stateLock;

// Written on the main thread, read on the request queue.
extern std::atomic<bool> eventTapAvailable;

// Guarded by stateLock.
extern bool actInFlight;
extern TimePoint lastActEnd;
extern std::uint64_t takeoverSerial;
extern TimePoint lastTakeover;
extern bool recording;
extern std::string typedBuffer;
extern Json typedContext;
extern std::string typedFocus;
extern std::uint64_t typingGeneration;
extern std::string lastRecordedContext;

// Request queue only.
using ElementMap = std::map<std::string, platform::AXUIElement>;
extern std::optional<bool> screenPermissionSeen;
extern std::map<std::string, ElementMap> elementMaps;
struct HeldModifier {
    std::uint16_t keyCode;
    platform::CGEventFlags flags;
};
extern std::vector<HeldModifier> heldModifiers;
extern std::optional<platform::CGMouseButton> heldButton;
extern std::optional<platform::Pid> heldButtonPid;
extern std::optional<platform::Point> heldButtonAt;
extern std::set<platform::Pid> accessibilityEnabledPIDs;
extern std::optional<platform::Pid> deliverToPid;

// Built at start, read-only afterwards.
extern std::map<std::string, std::uint16_t> keyCodes;

// Created late in start-up; every request runs on it.
extern platform::SerialQueue* requestQueue;

// Gives every global its start value (start-up; tests reset with it).
void resetGlobals();

}  // namespace ostrel
