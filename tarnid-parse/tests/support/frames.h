#pragma once
// Splits job-mode output into result frames, for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnid::testing {

struct Frame {
    std::string head;
    std::string body;
};

// Parses consecutive frames; `complete` is false when bytes are left over or a frame is cut.
std::vector<Frame> parse_frames(const std::string& bytes, bool* complete = nullptr);

// A job line: "j" and the object form of the job.
std::string job_line(std::uint64_t id, const std::string& abs_path, const std::string& rel_path,
                     const std::string& language, bool want_doc_summaries = false);

}  // namespace tarnid::testing
