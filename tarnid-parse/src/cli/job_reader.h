#pragma once
// Reads the JSON text of a job line (after its "j") into a Job.
#include <optional>
#include <string>
#include <string_view>

#include "result/job.h"

namespace tarnid {

struct JobReadResult {
    std::optional<Job> job;
    std::string error;  // the reader's message with its position, when there is no job
};

JobReadResult read_job(std::string_view text);

}  // namespace tarnid
