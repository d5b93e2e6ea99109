#pragma once
// The desktop that the platform layer talks to: installed by the program at start (from the
// environment) or by a test; the built-in desktop until then.
#include <memory>
#include <string>

#include "control.h"
#include "desktop.h"

namespace sim {

std::shared_ptr<Desktop> current();
void install(std::shared_ptr<Desktop> desktop);

// Installs a desktop for one scope (a test) and puts the previous one back afterwards.
class ScopedDesktop {
public:
    explicit ScopedDesktop(std::shared_ptr<Desktop> desktop);
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;
    Desktop& operator*() const { return *desktop_; }
    Desktop* operator->() const { return desktop_.get(); }

private:
    std::shared_ptr<Desktop> desktop_;
    std::shared_ptr<Desktop> previous_;
};

// The program's desktop: OSTREL_SIM_SCENARIO (a scenario file; the built-in desktop without it),
// OSTREL_SIM_JOURNAL (the journal file) and OSTREL_SIM_CONTROL (the control channel).
struct Environment {
    std::shared_ptr<Desktop> desktop;
    std::unique_ptr<ControlChannel> control;
};

// Installs the desktop and starts the control channel. Throws std::runtime_error on a bad scenario.
Environment startFromEnvironment();

}  // namespace sim
