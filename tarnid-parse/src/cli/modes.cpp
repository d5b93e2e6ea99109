/*
 * Picks one mode from command-line flags checked in a fixed order: --capabilities, --tree,
 * --digest, and otherwise the job loop over standard input and output. All modes share one
 * AnalysisContext created at start.
 */
#include "cli/modes.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/context.h"
#include "driver/run_job.h"
#include "cli/capabilities.h"
#include "cli/digest.h"
#include "cli/job_loop.h"
#include "cli/tree_dump.h"

namespace tarnid {

namespace {

// Scans every argument, argv[0] included, and returns the first exact match's index or -1; `tool
// --tree js a.js` gives 1 for "--tree".
int find_argument(int argc, char** argv, std::string_view option) {
    for (int i = 0; i < argc; ++i)
        if (option == argv[i]) return i;
    return -1;
}

}  // namespace

int program_main(int argc, char** argv) {
    auto context = std::make_unique<AnalysisContext>();
    if (find_argument(argc, argv, "--capabilities") >= 0) {
        const std::string line = capabilities_line(*context);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (const int i = find_argument(argc, argv, "--tree"); i >= 0) {
        // Both values must follow the flag; with too few, usage goes to standard error and the
        // status is still 0.
        if (i + 2 < argc) return run_tree_dump(*context, argv[i + 1], argv[i + 2]);
        std::fputs("tarnid-parse: --tree <language> <file>\n", stderr);
        return 0;
    }
    if (const int i = find_argument(argc, argv, "--digest"); i >= 0) {
        if (i + 2 >= argc) {
            std::fputs("tarnid-parse: --digest <root> <manifest of language<TAB>path lines>\n", stderr);
            return 0;
        }
        FdByteSink out(1);
        const int status = run_digest(*context, argv[i + 1], argv[i + 2], out, stderr, run_job);
        std::fflush(stderr);
        std::_Exit(status);  // the context is not torn down: the process ends here
    }
    std::signal(SIGPIPE, SIG_IGN);  // a closed output is reported as an output failure
    FdLineSource in(0);
    FdByteSink out(1);
    // serve_jobs may replace the context after a failed job, so it receives the owning pointer.
    const int status = serve_jobs(in, out, stderr, context, run_job);
    if (status != 0) {
        std::fflush(stderr);
        // A nonzero status ends the process at once, skipping destructors, after standard error is
        // flushed.
        std::_Exit(status);
    }
    return 0;
}

}  // namespace tarnid
