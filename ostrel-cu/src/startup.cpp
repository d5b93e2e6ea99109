#include "startup.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "event_tap.h"
#include "globals.h"
#include "lifecycle.h"
#include "overlay.h"
#include "request_loop.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/graphics.h"
#include "platform/run_loop.h"
#include "platform/screens.h"
#include "platform/shutdown.h"
#include "sim/current.h"

namespace ostrel {

int runProgram() {
    // A parent that closed its end of the pipe makes writes fail instead of killing us mid-request.
    std::signal(SIGPIPE, SIG_IGN);
    rememberParentProcess();

    // The desktop behind the platform layer.
    sim::Environment desktop;
    try {
        desktop = sim::startFromEnvironment();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ostrel-cu: simulated desktop: %s\n", error.what());
        return 2;
    }

    // The locks exist from the start; the other globals get their start values.
    resetGlobals();
    platform::application::setActivationPolicy(platform::ActivationPolicy::accessory);
    buildOverlay();
    installTap();
    platform::screens::addScreenParametersObserver(reportDisplayChange);
    platform::SerialQueue queue("com.ostrel.cu.requests");
    requestQueue = &queue;
    platform::globalQueue(platform::QualityOfService::userInitiated).async(readRequests);
    const auto parentCheck = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(2), true, checkParentAlive);

    platform::RunLoop::main().run();

    // Termination: stop taking work, wake every waiting thread, then join them all.
    parentCheck->invalidate();
    overlay.reset();
    platform::requestShutdown();
    platform::RunLoop::main().close();
    platform::globalQueue().stop();
    queue.stop();
    requestQueue = nullptr;
    desktop.control.reset();
    platform::releaseGraphicsCaches();
    return 0;
}

}  // namespace ostrel
