#pragma once
// Result frames: head length and body length (u32 little-endian), head bytes, body bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "result/job.h"
#include "result/result.h"
#include "byte_streams.h"

namespace tarnid {

// The declined head: {"id":N,"ok":false,"declined":true,"error":REASON}.
std::string declined_head(std::uint64_t id, std::string_view reason);

// Writes and flushes a declined frame (empty body). False with `error` set on an output error.
bool write_declined(ByteSink& out, std::uint64_t id, std::string_view reason, std::string& error);

// Writes and flushes an answered frame.
bool write_answer_frame(ByteSink& out, std::string_view head, std::string_view body, std::string& error);

// The most bytes a frame's 32-bit head or body length can count.
inline constexpr std::uint64_t kMaxFramePart = 0xFFFF'FFFF;

// Builds the answered head around the result; the body is moved into the outcome. A head or body
// longer than `max_part` bytes would not fit its length field: the job is declined "the result
// does not serialise" instead (the head is only counted then, never built).
JobOutcome write_answer(std::uint64_t id, const AnalysisResult& result, std::string body,
                        std::uint64_t max_part = kMaxFramePart);

}  // namespace tarnid
