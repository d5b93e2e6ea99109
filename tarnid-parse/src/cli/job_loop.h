#pragma once
// Job mode: one job per input line, one result frame per readable job.
#include <cstdio>
#include <functional>
#include <memory>

#include "analysis/context.h"
#include "result/job.h"
#include "byte_streams.h"

namespace tarnid {

using JobRunner = std::function<JobOutcome(AnalysisContext&, const Job&)>;

// Serves jobs until end of input; returns the exit status (1 when input or output fails).
// Diagnostics go to `diagnostics`. An internal failure inside `runner` is contained: the context
// is replaced by a fresh one and the job is declined.
int serve_jobs(LineSource& in, ByteSink& out, std::FILE* diagnostics,
               std::unique_ptr<AnalysisContext>& context, const JobRunner& runner);

}  // namespace tarnid
