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

// Builds the answered head around the result; the body is moved into the outcome.
JobOutcome write_answer(std::uint64_t id, const AnalysisResult& result, std::string body);

}  // namespace tarnid
