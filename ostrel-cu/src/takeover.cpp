#include "takeover.h"

#include "output.h"

namespace ostrel {

bool countTakeover(TimePoint now) {
    std::lock_guard lock(stateLock);
    const bool busy = actInFlight || now - lastActEnd <= kTakeoverWindow;
    if (!busy || now - lastTakeover <= kTakeoverSpacing) return false;
    ++takeoverSerial;
    lastTakeover = now;
    return true;
}

void noteUserInput(TimePoint now) {
    // The line is written after the state lock is released: the two locks are never held together.
    if (!countTakeover(now)) return;
    static const Json line = {{"event", "user_took_over"}};
    writeJSON(line);
}

}  // namespace ostrel
