/*
 * Reads input lines one at a time, turns each line that starts with "j" into a Job, runs it
 * through the given runner and writes one frame per readable job. run_contained turns exceptions
 * from the runner into a failed outcome. serve_jobs then swaps in a fresh shared context before
 * declining that job. Diagnostics are single lines prefixed "tarnid-parse: ", flushed at once.
 */
#include "cli/job_loop.h"

#include <exception>

#include "result/frames.h"
#include "cli/job_reader.h"
#include "panic.h"
#include "utf8.h"

namespace tarnid {

namespace {

constexpr std::string_view kPanicked = "the native analysis panicked";

// The line is assembled first so it reaches the stream in one write, then flushed so it is visible
// even if the process exits right after.
void diagnose(std::FILE* diagnostics, std::string_view prefix, std::string_view message) {
    std::string line = "tarnid-parse: ";
    line += prefix;
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), diagnostics);
    std::fflush(diagnostics);
}

// Runs one job; an internal failure becomes the failed outcome.
JobOutcome run_contained(AnalysisContext& context, const Job& job, const JobRunner& runner,
                         std::FILE* diagnostics) {
    // Handlers are tried in order, so an InternalFailure never reaches the std::exception handler,
    // which alone writes a failure report.
    try {
        return runner(context, job);
    } catch (const InternalFailure& failure) {
        JobOutcome o;
        o.kind = JobOutcome::Kind::failed;
        o.failure = failure.what();
        return o;
    } catch (const std::exception& failure) {
        // Raised outside `panic` (a library's own exception): report it here instead.
        const std::string report = failure_report(failure.what(), SourceLocation::current());
        std::fwrite(report.data(), 1, report.size(), diagnostics);
        std::fflush(diagnostics);
        JobOutcome o;
        o.kind = JobOutcome::Kind::failed;
        o.failure = failure.what();
        return o;
    }
}

}  // namespace

int serve_jobs(LineSource& in, ByteSink& out, std::FILE* diagnostics,
               std::unique_ptr<AnalysisContext>& context, const JobRunner& runner) {
    set_failure_report_enabled(true);
    std::string raw;
    std::string error;
    for (;;) {
        // False with an empty error is a clean end of input (status 0); a non-empty error is a
        // read failure (status 1).
        if (!in.next_line(raw, error)) {
            if (!error.empty()) {
                diagnose(diagnostics, "input failed: ", error);
                return 1;
            }
            return 0;
        }
        // Invalid UTF-8 stops serving entirely instead of skipping the line.
        if (!is_valid_utf8(raw)) {
            diagnose(diagnostics, "input failed: ", "stream did not contain valid UTF-8");
            return 1;
        }
        std::string_view line = raw;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        // Blank and untagged lines are skipped silently; the "j" is dropped before parsing, so
        // `j{"id":1,...}` hands `{"id":1,...}` to read_job.
        if (line.empty() || line.front() != 'j') continue;

        JobReadResult read = read_job(line.substr(1));
        // An unreadable job yields a diagnostic but no frame, and serving continues.
        if (!read.job) {
            diagnose(diagnostics, "unreadable job line: ", read.error);
            continue;
        }
        const Job& job = *read.job;
        JobOutcome outcome = run_contained(*context, job, runner, diagnostics);
        bool written;
        if (outcome.kind == JobOutcome::Kind::answered) {
            written = write_answer_frame(out, outcome.head, outcome.body, error);
        } else if (outcome.kind == JobOutcome::Kind::declined) {
            written = write_declined(out, job.id, outcome.reason, error);
        } else {
            // Fresh context first, then the old one goes with everything it cached.
            auto fresh = std::make_unique<AnalysisContext>();
            context.swap(fresh);
            fresh.reset();
            written = write_declined(out, job.id, kPanicked, error);
        }
        // A failed write of an answer or a decline ends serving with status 1.
        if (!written) {
            diagnose(diagnostics, "output failed: ", error);
            return 1;
        }
    }
}

}  // namespace tarnid
