// The job loop in-process, over memory streams, with a stage that can be made to fail.
#include "cli/job_loop.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "driver/run_job.h"
#include "panic.h"
#include "support/frames.h"
#include "support/temp_dir.h"

namespace tarnid {
namespace {

using testing::job_line;
using testing::parse_frames;

struct LoopRun {
    int status = -1;
    std::string out;
    std::string diagnostics;
};

// Runs serve_jobs over in-memory input and output, with diagnostics going to an open_memstream
// buffer. That buffer is only valid to read after fclose, and it is freed afterwards. The owning
// pointer is passed by reference so the loop can swap in a new context.
LoopRun run_loop(const std::string& input, std::unique_ptr<AnalysisContext>& context, const JobRunner& runner) {
    MemoryLineSource in(input);
    MemoryByteSink out;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* diagnostics = open_memstream(&buffer, &size);
    LoopRun run;
    run.status = serve_jobs(in, out, diagnostics, context, runner);
    std::fclose(diagnostics);
    run.diagnostics.assign(buffer, size);
    std::free(buffer);
    run.out = out.bytes();
    return run;
}

TEST(JobLoop, ContainedFailureRebuildsTheContextAndTheLoopGoesOn) {
    testing::TempDir dir;
    const std::string file = dir.write("m.py", "import os\n\ndef main():\n    return os.getcwd()\n");
    const std::string job = job_line(3, file, "m.py", "python", true);

    // What a fresh process answers for the job.
    auto fresh_context = std::make_unique<AnalysisContext>();
    // A separate context with the real runner gives the reference frame for job 3.
    const LoopRun fresh = run_loop(job, fresh_context, run_job);
    ASSERT_EQ(parse_frames(fresh.out).size(), 1u);

    auto context = std::make_unique<AnalysisContext>();
    const AnalysisContext* original = context.get();
    // Job 2 panics only after job 1 has filled the grammar cache, so the loop has to recover from
    // a context that already holds state.
    const JobRunner failing_second = [](AnalysisContext& c, const Job& j) -> JobOutcome {
        if (j.id == 2) {
            EXPECT_FALSE(c.grammars.empty());  // the first job filled the cache
            panic("stage exploded");
        }
        return run_job(c, j);
    };
    const std::string input = job_line(1, file, "m.py", "python", true) + job_line(2, file, "m.py", "python") + job;
    ::testing::internal::CaptureStderr();
    const LoopRun run = run_loop(input, context, failing_second);
    const std::string report = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.status, 0);
    // A different pointer shows the loop rebuilt the context after the panic instead of reusing
    // it.
    EXPECT_NE(context.get(), original);
    // The report starts with the program prefix, names this source file as the panic site, and
    // ends with the message on its own line.
    EXPECT_EQ(report.rfind("tarnid-parse: panicked at ", 0), 0u) << report;
    EXPECT_NE(report.find("job_loop_test.cpp:"), std::string::npos) << report;
    const std::string tail = ":\nstage exploded\n";
    ASSERT_GT(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
    const auto frames = parse_frames(run.out);
    ASSERT_EQ(frames.size(), 3u);
    // The failed job still gets a declined frame with an empty body, so there is one frame per job
    // and frame 2 lines up with job 3.
    EXPECT_EQ(frames[1].head, "{\"id\":2,\"ok\":false,\"declined\":true,\"error\":\"the native analysis panicked\"}");
    EXPECT_EQ(frames[1].body, "");
    // After the failure the job is answered exactly as a fresh process answers it.
    EXPECT_EQ(frames[2].head, parse_frames(fresh.out)[0].head);
    EXPECT_EQ(frames[2].body, parse_frames(fresh.out)[0].body);
}

TEST(JobLoop, ExceptionsFromLibrariesAreContainedToo) {
    auto context = std::make_unique<AnalysisContext>();
    // A standard exception rather than a panic. It is answered with the same panic frame, and its
    // message reaches either the diagnostics stream or stderr.
    const JobRunner throwing = [](AnalysisContext&, const Job&) -> JobOutcome { throw std::out_of_range("index 9"); };
    ::testing::internal::CaptureStderr();
    const LoopRun run = run_loop(job_line(4, "/x", "x", "c"), context, throwing);
    const std::string report = ::testing::internal::GetCapturedStderr();
    const auto frames = parse_frames(run.out);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].head.find("the native analysis panicked"), std::string::npos);
    EXPECT_NE((run.diagnostics + report).find("index 9"), std::string::npos);
}

TEST(JobLoop, OutputFailureEndsTheLoop) {
    // write always succeeds and flush always fails, so the failure surfaces at the first flush.
    class FailingSink final : public ByteSink {
    public:
        bool write(std::string_view, std::string&) override { return true; }
        bool flush(std::string& error) override {
            error = "Broken pipe (os error 32)";
            return false;
        }
    } sink;
    MemoryLineSource in(job_line(1, "/x", "x", "c") + job_line(2, "/x", "x", "c"));
    auto context = std::make_unique<AnalysisContext>();
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* diagnostics = open_memstream(&buffer, &size);
    // Status 1 and exactly one diagnostic line: the loop stops at the first output failure and
    // reports nothing for job 2.
    EXPECT_EQ(serve_jobs(in, sink, diagnostics, context, run_job), 1);
    std::fclose(diagnostics);
    EXPECT_EQ(std::string(buffer, size), "tarnid-parse: output failed: Broken pipe (os error 32)\n");
    std::free(buffer);
}

}  // namespace
}  // namespace tarnid
