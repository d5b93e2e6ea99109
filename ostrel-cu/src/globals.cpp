#include "globals.h"

#include "key_codes.h"

namespace ostrel {

std::mutex outputLock;
std::mutex stateLock;
std::atomic<bool> eventTapAvailable{false};

bool actInFlight = false;
TimePoint lastActEnd = kDistantPast;
std::uint64_t takeoverSerial = 0;
TimePoint lastTakeover = kDistantPast;
bool recording = false;
std::string typedBuffer;
Json typedContext = Json::object();
std::string typedFocus;
std::uint64_t typingGeneration = 0;
std::string lastRecordedContext;

std::optional<bool> screenPermissionSeen;
std::map<std::string, ElementMap> elementMaps;
std::vector<HeldModifier> heldModifiers;
std::optional<platform::CGMouseButton> heldButton;
std::optional<platform::Pid> heldButtonPid;
std::optional<platform::Point> heldButtonAt;
std::set<platform::Pid> accessibilityEnabledPIDs;
std::optional<platform::Pid> deliverToPid;

std::map<std::string, std::uint16_t> keyCodes;

platform::SerialQueue* requestQueue = nullptr;

void resetGlobals() {
    eventTapAvailable = false;
    {
        std::lock_guard lock(stateLock);
        actInFlight = false;
        lastActEnd = kDistantPast;
        takeoverSerial = 0;
        lastTakeover = kDistantPast;
        recording = false;
        typedBuffer.clear();
        typedContext = Json::object();
        typedFocus.clear();
        typingGeneration = 0;
        lastRecordedContext.clear();
    }
    screenPermissionSeen.reset();
    elementMaps.clear();
    heldModifiers.clear();
    heldButton.reset();
    heldButtonPid.reset();
    heldButtonAt.reset();
    accessibilityEnabledPIDs.clear();
    deliverToPid.reset();
    keyCodes = buildKeyCodes();
}

}  // namespace ostrel
