/*
 * Reads back the framed output of a job-mode run and builds the job lines fed to one. Each frame
 * is an eight-byte header holding two little-endian 32-bit lengths, head then body, followed by
 * that many head bytes and body bytes. parse_frames walks the frames back to back. job_line writes
 * one newline-ended JSON object prefixed with "j".
 */
#include "support/frames.h"

#include "json/json_writer.h"

namespace tarnid::testing {

namespace {
std::uint32_t read_u32_le(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Bytes are taken from the highest address down, so the bytes 01 00 00 00 give 1.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}
}  // namespace

std::vector<Frame> parse_frames(const std::string& bytes, bool* complete) {
    std::vector<Frame> frames;
    std::size_t at = 0;
    bool ok = true;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            ok = false;
            break;
        }
        const std::uint32_t head = read_u32_le(bytes, at);
        const std::uint32_t body = read_u32_le(bytes, at + 4);
        at += 8;
        // The lengths are compared with what is left after the header rather than added to `at`,
        // and are widened to size_t before the sum.
        if (bytes.size() - at < std::size_t{head} + body) {
            ok = false;
            break;
        }
        frames.push_back({bytes.substr(at, head), bytes.substr(at + head, body)});
        at += std::size_t{head} + body;
    }
    if (complete) *complete = ok;
    return frames;
}

std::string job_line(std::uint64_t id, const std::string& abs_path, const std::string& rel_path,
                     const std::string& language, bool want_doc_summaries) {
    json::Writer w;
    w.begin_object();
    w.key("id");
    w.u64(id);
    w.key("absPath");
    w.string(abs_path);
    w.key("relPath");
    w.string(rel_path);
    w.key("language");
    w.string(language);
    w.key("wantDocSummaries");
    w.boolean(want_doc_summaries);
    w.end_object();
    return "j" + w.take() + "\n";
}

}  // namespace tarnid::testing
