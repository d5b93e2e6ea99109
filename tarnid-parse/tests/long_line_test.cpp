// One-line files of a few thousand declarations: the job's answer is the one the tool has always
// given, and its peak memory stays within a fixed bound over a bare parse of the same file. Each
// is measured in a child process of its own; nothing is timed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "driver/run_job.h"
#include "file_read.h"
#include "support/no_budget.h"
#include "support/temp_dir.h"
#include "wyhash.h"

namespace tarnid {
namespace {

// A job that held a copy of the line per declaration needed hundreds of MiB here; sharing the
// line costs a few (measured: about 5 MiB for each case below, about 14 MiB with the address
// sanitizer).
constexpr long kBoundKiB = 32 * 1024;

struct Case {
    const char* language;
    const char* extension;
    std::string (*unit)(int);
    std::uint64_t answer_hash;  // of head and body, as the digest prints it, for relPath "one.<ext>"
};

std::string declarations(const Case& c) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += c.unit(i);
    return text;
}

// Runs `work` in a child process and returns the child's peak resident memory in KiB; `work`'s
// result comes back through a pipe.
template <typename Work>
long child_peak_kib(Work work, std::uint64_t& result) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::uint64_t value = work();
        const ssize_t written = write(fds[1], &value, sizeof value);
        _exit(written == sizeof value ? 0 : 1);
    }
    close(fds[1]);
    result = 0;
    const ssize_t got = read(fds[0], &result, sizeof result);
    close(fds[0]);
    int status = -1;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof result));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return usage.ru_maxrss;
}

TEST(LongLines, OneLineOfThousandsOfDeclarations) {
    const Case cases[] = {
        {"typescript", "ts",
         [](int i) {
             return "export function f" + std::to_string(i) + "(a: number, b: string): number { return a + " +
                    std::to_string(i) + "; } ";
         },
         0x6044ee2f5c1de6f3},
        {"c", "c",
         [](int i) { return "int f" + std::to_string(i) + "(int a, int b) { return a + " + std::to_string(i) + "; } "; },
         0xff52f22de629af40},
        {"css", "css", [](int i) { return ".c" + std::to_string(i) + " { color: red; } "; }, 0x8220c20479030546},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        const std::string rel_path = std::string("one.") + c.extension;
        const std::string path = dir.write(rel_path, declarations(c));
        // The grammar and its queries load before either child starts, so both inherit them.
        AnalysisContext context;
        const std::string probe = dir.write(std::string("probe.") + c.extension, "x");
        Job job;
        job.id = 0;
        job.absPath = probe;
        job.relPath = rel_path;
        job.language = c.language;
        job.wantDocSummaries = true;
        run_job(context, job);
        job.absPath = path;

        std::uint64_t answer = 0;
        const long job_kib = child_peak_kib(
            [&] {
                const JobOutcome outcome = run_job(context, job);
                return outcome.kind == JobOutcome::Kind::answered ? wyhash_bytes(outcome.head + outcome.body) : 0;
            },
            answer);
        std::uint64_t parsed = 0;
        const long parse_kib = child_peak_kib(
            [&] {
                const std::string text = *read_file_bytes(path);
                const TextIndex index = build_text_index(text);
                const ParseOutcome outcome = parse_text(context, c.language, index, testing::kUnreachableBudget);
                return static_cast<std::uint64_t>(outcome.tree != nullptr);
            },
            parsed);

        EXPECT_EQ(answer, c.answer_hash) << c.language;
        EXPECT_EQ(parsed, 1u) << c.language;
        std::printf("[ memory ] %s: job %ld KiB, bare parse %ld KiB\n", c.language, job_kib, parse_kib);
        EXPECT_LE(job_kib, parse_kib + kBoundKiB) << c.language;
    }
}

}  // namespace
}  // namespace tarnid
