#pragma once
#include <string>

#include "analysis/context.h"
#include "result/job.h"
#include "byte_streams.h"
#include "cli/job_loop.h"

namespace tarnid {

// The absolute path of a manifest entry: an absolute relPath stands alone, otherwise it is joined
// to the root with one slash.
std::string join_manifest_path(std::string_view root, std::string_view rel_path);

// Runs every manifest line as a job and prints one line per file and the totals; returns the
// exit status.
int run_digest(AnalysisContext& context, const std::string& root, const std::string& manifest_path,
               ByteSink& out, std::FILE* diagnostics, const JobRunner& runner);

}  // namespace tarnid
