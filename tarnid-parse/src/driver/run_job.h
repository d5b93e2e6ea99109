#pragma once
#include "analysis/context.h"
#include "result/job.h"

namespace tarnid {

// Analyses one job: an answer, or a decline with one of the fixed reason texts. Internal
// failures propagate to the caller.
JobOutcome run_job(AnalysisContext& context, const Job& job);

// Jobs whose UTF-16 length reaches this are not parsed.
inline constexpr std::uint64_t kFirstRefusedLength = 1'048'577;

}  // namespace tarnid
