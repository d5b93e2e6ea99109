/*
 * Raises internal failures as InternalFailure exceptions, first writing the report to standard
 * error when reporting is on. The flag is a process-wide atomic, so a setting made on one thread
 * is seen by panics on any other.
 */
#include "panic.h"

#include <atomic>
#include <cstdio>

namespace tarnid {

namespace {
std::atomic<bool> report_enabled{false};
}

void set_failure_report_enabled(bool enabled) { report_enabled.store(enabled); }

std::string failure_report(const std::string& message, const SourceLocation& where) {
    std::string out = "tarnid-parse: panicked at ";
    out += where.file_name();
    out += ':';
    out += std::to_string(where.line());
    out += ':';
    out += std::to_string(where.column());
    if (!message.empty()) {
        out += ":\n";
        out += message;
    }
    out += '\n';
    return out;
}

void panic(std::string message, SourceLocation where) {
    if (report_enabled.load()) {
        const std::string report = failure_report(message, where);
        std::fwrite(report.data(), 1, report.size(), stderr);
        std::fflush(stderr);
    }
    // The message is moved only after the report has been built from it.
    throw InternalFailure(std::move(message), where);
}

}  // namespace tarnid
