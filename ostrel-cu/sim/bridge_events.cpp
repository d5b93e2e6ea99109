// The platform's event posting and tap creation and enabling, answered by the current simulated desktop.
#include "current.h"
#include "platform/events.h"

namespace platform {

void CGEventPost(CGEventTapLocation, const CGEventRef& event) { sim::current()->post(event); }

void CGEventPostToPid(Pid pid, const CGEventRef& event) { sim::current()->postToPid(pid, event); }

void CGEventTapEnable(const CFMachPortRef& tap, bool enable) { sim::current()->enableTap(tap, enable); }

CFMachPortRef CGEventTapCreate(CGEventTapLocation, CGEventTapPlacement, CGEventTapOptions, CGEventMask mask,
                               CGEventTapCallBack callback, void* userInfo) {
    return sim::current()->createTap(mask, std::move(callback), userInfo);
}

}  // namespace platform
