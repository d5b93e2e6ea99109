#include "lifecycle.h"

#include "json.h"
#include "output.h"
#include "platform/application.h"
#include "platform/run_loop.h"
#include "platform/system.h"

namespace ostrel {
namespace {

platform::Pid startParent = 0;  // main thread only

}  // namespace

void terminateWhenDrained() { platform::mainQueue().async(terminateApp); }

void terminateApp() { platform::application::terminate(); }

void rememberParentProcess() { startParent = platform::system::parentProcessId(); }

// An orphan is adopted by process 1, or on some systems by a nearer "subreaper"; either way the
// parent id is no longer the one we started with.
void checkParentAlive() {
    const platform::Pid parent = platform::system::parentProcessId();
    if (parent == 1 || (startParent != 0 && parent != startParent)) terminateApp();
}

void reportDisplayChange() {
    Json event = Json::object();
    event["event"] = "display_changed";
    writeJSON(event);
}

}  // namespace ostrel
