#pragma once
// Take-over detection: the user's own input during an act or just after one.
#include <chrono>

#include "globals.h"

namespace ostrel {

// How long after an act the user's input still counts, and the least time between two counts.
inline constexpr auto kTakeoverWindow = std::chrono::milliseconds(300);
inline constexpr auto kTakeoverSpacing = std::chrono::milliseconds(50);

// Counts one unmarked event seen at `now`: true when it is a take-over (the count was raised).
// Takes and releases `stateLock`; the caller writes the line afterwards.
bool countTakeover(TimePoint now);

// Counts the event and writes the "user_took_over" line when it was a take-over.
void noteUserInput(TimePoint now);

}  // namespace ostrel
