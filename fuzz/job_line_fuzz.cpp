// Any bytes as one job line: a job with exactly one frame, an "unreadable job line" diagnostic, an
// ignored line, or the end on invalid UTF-8; never a crash or a hang.
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/context.h"
#include "byte_streams.h"
#include "result/frames.h"
#include "cli/job_loop.h"
#include "cli/job_reader.h"
#include "fuzz_support.h"
#include "support/frames.h"
#include "utf8.h"

using namespace tarnid;
using fuzzsupport::check;

namespace {

// Every job is declined with this reason, so the expected frame head below is built from the same
// text.
constexpr std::string_view kReason = "declined by the harness";

// The job written back in object form reads as the same job.
void checkRoundTrip(const Job& job) {
    const std::string line = testing::job_line(job.id, job.absPath, job.relPath, job.language, job.wantDocSummaries);
    // Drops the first and last character, the leading 'j' and the closing line feed, because
    // read_job is given only the text after the 'j'.
    const JobReadResult again = read_job(std::string_view(line).substr(1, line.size() - 2));
    check(again.job.has_value(), "a job written back does not read", again.error);
    const Job& b = *again.job;
    check(b.id == job.id && b.absPath == job.absPath && b.relPath == job.relPath && b.language == job.language &&
              b.wantDocSummaries == job.wantDocSummaries,
          "a job written back reads as another job", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    // Cuts at the first line feed and adds one back, so the loop sees exactly one line:
    // "j{}\nrest" becomes "j{}\n".
    line.erase(std::min(line.find('\n'), line.size()));
    line += '\n';

    // Jobs are declined at once: this harness is about reading the line.
    static std::unique_ptr<AnalysisContext> context = std::make_unique<AnalysisContext>();
    const JobRunner decline = [](AnalysisContext&, const Job&) { return JobOutcome::declined(kReason); };
    MemoryLineSource in(line);
    MemoryByteSink out;
    fuzzsupport::MemoryFile diagnostics;
    const int status = serve_jobs(in, out, diagnostics.get(), context, decline);
    const std::string said = diagnostics.take();

    // Invalid UTF-8 stops the loop itself: status 1, no frame, and only this fixed diagnostic.
    if (!is_valid_utf8(line)) {
        check(status == 1 && out.bytes().empty(), "invalid UTF-8 does not end the loop");
        check(said == "tarnid-parse: input failed: stream did not contain valid UTF-8\n", "wrong diagnostic", said);
        return 0;
    }
    check(status == 0, "the loop failed on a valid line", said);
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    // Empty lines and lines not starting with 'j' must leave no output and no diagnostic.
    if (text.empty() || text.front() != 'j') {
        check(out.bytes().empty() && said.empty(), "an ignored line had an effect", said);
        return 0;
    }
    // The line is read again here, apart from the loop, to predict whether the loop should have
    // framed it or reported it.
    const JobReadResult read = read_job(text.substr(1));
    if (!read.job) {
        check(out.bytes().empty(), "an unreadable job line got a frame");
        check(said == "tarnid-parse: unreadable job line: " + read.error + "\n", "wrong diagnostic", said);
        check(read.error.find(" at line 1 column ") != std::string::npos, "error without its position", read.error);
        return 0;
    }
    bool complete = false;
    const auto frames = testing::parse_frames(out.bytes(), &complete);
    check(said.empty(), "a readable job line gave a diagnostic", said);
    check(complete && frames.size() == 1, "a readable job line did not get exactly one whole frame");
    check(frames[0].head == declined_head(read.job->id, kReason) && frames[0].body.empty(), "wrong frame",
          frames[0].head);
    // Also checks that writing the job back as a line reads as the same job.
    checkRoundTrip(*read.job);
    return 0;
}
