// The platform's event posting and tap creation, answered by the current simulated desktop.
#include "current.h"
#include "platform/events.h"

namespace platform {

void CGEventPost(CGEventTapLocation, const CGEventRef& event) { sim::current()->post(event); }

void CGEventPostToPid(Pid pid, const CGEventRef& event) { sim::current()->postToPid(pid, event); }

CFMachPortRef CGEventTapCreate(CGEventTapLocation, CGEventTapPlacement, CGEventTapOptions, CGEventMask mask,
                               CGEventTapCallBack callback, void* userInfo) {
    return sim::current()->createTap(mask, std::move(callback), userInfo);
}

}  // namespace platform
