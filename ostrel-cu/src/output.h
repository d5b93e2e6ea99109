#pragma once
// The single writer of every output line (replies and event lines).
#include "json.h"

namespace ostrel {

// Writes the value as one line under `outputLock`, in a single write; a value JSON cannot carry is
// not written at all. Callable from any thread; reports nothing.
void writeJSON(const Json& value);

}  // namespace ostrel
