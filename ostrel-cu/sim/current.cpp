/*
 * Holds the process-wide desktop, which current() hands out and falls back to the built-in desktop
 * on first use; install() and ScopedDesktop swap it under one mutex. startFromEnvironment() builds
 * a desktop from environment variables, installs it, and may attach a control channel that lives
 * only as long as the returned Environment.
 */
#include "current.h"

#include <cstdlib>
#include <mutex>

namespace sim {
namespace {

std::mutex installMutex;
std::shared_ptr<Desktop> installed;

// An unset variable reads as empty, so an unset variable and an empty one lead to the same choice.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::shared_ptr<Desktop> current() {
    std::lock_guard lock(installMutex);
    if (!installed) installed = Desktop::builtIn();
    return installed;
}

void install(std::shared_ptr<Desktop> desktop) {
    std::lock_guard lock(installMutex);
    installed = std::move(desktop);
}

ScopedDesktop::ScopedDesktop(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {
    std::lock_guard lock(installMutex);
    previous_ = installed;
    installed = desktop_;
}

ScopedDesktop::~ScopedDesktop() {
    std::lock_guard lock(installMutex);
    installed = previous_;
}

Environment startFromEnvironment() {
    Environment env;
    const std::string scenario = environment("OSTREL_SIM_SCENARIO");
    const std::string journal = environment("OSTREL_SIM_JOURNAL");
    env.desktop = scenario.empty() ? Desktop::builtIn(journal) : Desktop::fromFile(scenario, journal);
    install(env.desktop);
    const std::string control = environment("OSTREL_SIM_CONTROL");
    if (!control.empty()) env.control = std::make_unique<ControlChannel>(env.desktop, control);
    return env;
}

}  // namespace sim
