#pragma once
// The distinct identifier-like words of a file (the "identifiersJson" text of an answer).
#include <string>
#include <string_view>

namespace tarnid {

// A JSON array of the names of 4 to 59 bytes that the job language's stop-list does not hold:
// upper-case-initial names first, then lower-case-initial ones, each in text order, each once,
// at most 5,000. The job language (never the path language) chooses the stop-list and patterns.
std::string list_identifiers(std::string_view text, std::string_view job_language);

}  // namespace tarnid
