/*
 * Parses the JSON object of one job line into a Job, dispatching each field by its index in
 * kJobFields to a typed reader call; on failure it returns the reader's error message instead of a
 * job.
 */
#include "cli/job_reader.h"

#include <array>

#include "json/json_reader.h"

namespace tarnid {

namespace {
constexpr std::array<std::string_view, 5> kJobFields = {"id", "absPath", "relPath", "language",
                                                        "wantDocSummaries"};
}

JobReadResult read_job(std::string_view text) {
    json::Reader reader(text);
    Job job;
    const bool ok = json::read_document(reader, [&](json::Reader& r) {
        return r.read_struct("Job", kJobFields, [&](json::Reader& field_reader, std::size_t index) {
            switch (index) {
                case 0: return field_reader.read_u64(job.id);
                case 1: return field_reader.read_string(job.absPath);
                case 2: return field_reader.read_string(job.relPath);
                case 3: return field_reader.read_string(job.language);
                // Index 4, wantDocSummaries: the default branch depends on kJobFields holding
                // exactly five names in this order.
                default: return field_reader.read_bool(job.wantDocSummaries);
            }
        });
    });
    JobReadResult result;
    if (ok) result.job = std::move(job);
    else result.error = reader.error().message();
    return result;
}

}  // namespace tarnid
