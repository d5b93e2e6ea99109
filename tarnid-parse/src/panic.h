#pragma once
// Unexpected internal failures. `panic` raises an InternalFailure that the job loop contains
// around one job; while the failure report is enabled, the report is written when the failure is
// raised (before anything unwinds), so it appears even if the failure escapes.
#include <source_location>
#include <stdexcept>
#include <string>

namespace tarnid {

class InternalFailure : public std::runtime_error {
public:
    InternalFailure(std::string message, std::source_location where)
        : std::runtime_error(std::move(message)), where_(where) {}
    const std::source_location& where() const noexcept { return where_; }

private:
    std::source_location where_;
};

[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// The report text: "tarnid-parse: panicked at FILE:LINE:COLUMN" and, when there is a message,
// ":" then a line feed and the message; ends with a line feed.
std::string failure_report(const std::string& message, const std::source_location& where);

// Job mode turns the report on; other modes leave it off.
void set_failure_report_enabled(bool enabled);

}  // namespace tarnid
