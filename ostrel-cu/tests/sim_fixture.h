/*
 * Builds simulated desktops from scenario JSON text or from a named test-data file, and gives
 * tests a base fixture that resets the program's globals before each test. It installs one desktop
 * at a time through the ScopedDesktop held in scope_. Tests call use() to install or swap a
 * desktop, then reach it through desktop() and read its journal by entry kind.
 */
#pragma once
// In-process tests: a simulated desktop installed for the test, and the program's globals at their
// start values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "globals.h"
#include "helper_process.h"
#include "sim/current.h"

namespace testsupport {

inline std::shared_ptr<sim::Desktop> desktopFrom(const std::string& scenarioJson) {
    return sim::Desktop::fromScenario(nlohmann::json::parse(scenarioJson));
}

inline std::shared_ptr<sim::Desktop> desktopFromFile(const std::string& name) {
    return sim::Desktop::fromFile(dataPath(name));
}

class SimTest : public ::testing::Test {
protected:
    void use(std::shared_ptr<sim::Desktop> desktop) {
        // The old scope ends before desktop_ is replaced and the new scope is made, so two scopes
        // never exist at once.
        scope_.reset();
        desktop_ = std::move(desktop);
        scope_ = std::make_unique<sim::ScopedDesktop>(desktop_);
    }
    void SetUp() override { ostrel::resetGlobals(); }
    // Ends the installed scope once the test is done.
    void TearDown() override { scope_.reset(); }

    sim::Desktop& desktop() { return *desktop_; }
    std::vector<nlohmann::json> journalOf(const std::string& kind) { return desktop_->journal().entriesOfKind(kind); }

    std::shared_ptr<sim::Desktop> desktop_;
    std::unique_ptr<sim::ScopedDesktop> scope_;
};

}  // namespace testsupport
