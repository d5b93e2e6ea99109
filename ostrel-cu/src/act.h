#pragma once
// Op "act": one action on a target, as an accessibility action on an observed element where it
// can, else as synthetic mouse and keyboard events.
#include "json.h"

namespace ostrel {

// The result: the empty object, or `tookOver` true when the user took over while it ran. Throws
// the error object (codes 6, 8, 9 and 21). A click's `count` above 100 clicks 100 times. Once the
// process is ending the act posts nothing more but releases and returns at once with its usual
// result, which is never written (no output is written then).
Json act(const Json& request);

}  // namespace ostrel
