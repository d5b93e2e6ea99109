#pragma once
// A fixture that runs the binary against a scenario with a journal and a control channel, and
// checks at the end that nothing reached standard error (sanitizer reports included).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "helper_process.h"

namespace testsupport {

class HelperTest : public ::testing::Test {
protected:
    HelperProcess& launch(const std::string& scenario = {}, bool orphan = false) {
        HelperProcess::Options options;
        options.orphan = orphan;
        return launchWith(std::move(options), scenario);
    }

    HelperProcess& launchWith(HelperProcess::Options options, const std::string& scenario = {}) {
        if (!scenario.empty()) options.environment["OSTREL_SIM_SCENARIO"] = dataPath(scenario);
        options.environment["OSTREL_SIM_JOURNAL"] = journal();
        options.environment["OSTREL_SIM_CONTROL"] = control();
        dir_.write("control.jsonl", "");
        helper_ = std::make_unique<HelperProcess>(options);
        return *helper_;
    }

    // The first screenshot of a process loads the fonts the simulated desktop draws its labels
    // with, which under sanitizers on a busy machine can take the capture's whole deadline. A test
    // that judges screenshots takes this one first and does not judge it.
    void loadScreenshotFonts() { (void)helper_->call({{"op", "capture"}, {"id", "fonts"}}); }

    std::string journal() const { return dir_.path("journal.jsonl"); }
    // The journal's entries past the first `seen`; `seen` then counts them all.
    std::vector<Json> journalSince(std::size_t& seen) const {
        const std::vector<Json> entries = readJournal(journal());
        seen = std::min(seen, entries.size());
        std::vector<Json> fresh(entries.begin() + static_cast<std::ptrdiff_t>(seen), entries.end());
        seen = entries.size();
        return fresh;
    }
    std::string control() const { return dir_.path("control.jsonl"); }

    // Sends a control command and waits until the desktop has applied it.
    void act(const Json& command) {
        appendLine(control(), command);
        const auto applied = waitForJournal(journal(), [&](const Json& entry) {
            return entry.value("kind", "") == "control" && entry["command"] == command;
        });
        ASSERT_TRUE(applied) << "control command not applied: " << command.dump();
    }

    void TearDown() override {
        if (!helper_) return;
        helper_->closeInput();
        EXPECT_TRUE(helper_->waitForEndOfOutput(6000ms));
        EXPECT_EQ(helper_->standardError(), "");
        helper_.reset();
    }

    TempDir dir_;
    std::unique_ptr<HelperProcess> helper_;
};

}  // namespace testsupport
