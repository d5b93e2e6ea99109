#pragma once
// Unexpected internal failures. `panic` raises an InternalFailure that the job loop contains
// around one job; while the failure report is enabled, the report is written when the failure is
// raised (before anything unwinds), so it appears even if the failure escapes.
#include <source_location>
#include <stdexcept>
#include <string>

namespace tarnid {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// clang 14 over libstdc++ 12 lacks the builtin behind std::source_location; its older builtins
// give the same facts.
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN()) noexcept {
        SourceLocation where;
        where.file_ = file;
        where.function_ = function;
        where.line_ = line;
        where.column_ = column;
        return where;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return column_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    unsigned line_ = 0;
    unsigned column_ = 0;
};
#endif

class InternalFailure : public std::runtime_error {
public:
    InternalFailure(std::string message, SourceLocation where)
        : std::runtime_error(std::move(message)), where_(where) {}
    const SourceLocation& where() const noexcept { return where_; }

private:
    SourceLocation where_;
};

[[noreturn]] void panic(std::string message,
                        SourceLocation where = SourceLocation::current());

// The report text: "tarnid-parse: panicked at FILE:LINE:COLUMN" and, when there is a message,
// ":" then a line feed and the message; ends with a line feed.
std::string failure_report(const std::string& message, const SourceLocation& where);

// Job mode turns the report on; other modes leave it off.
void set_failure_report_enabled(bool enabled);

}  // namespace tarnid
