#pragma once
// The op "capture": one still screenshot of a window or a display, optionally cut to a region, as
// Base64 PNG with its size in pixels.
#include "json.h"
#include "platform/image.h"

namespace ostrel {

// Request queue. Throws the error object (codes 9 to 14) or the capture service's own error.
Json capture(const Json& request);

// The screenshot of the request's target, cut to its `region` when it has a usable one; waits at
// most 3 s for the capture service.
platform::Image captureSC(const Json& request);

}  // namespace ostrel
