#pragma once
// Observation: a target's accessibility tree as a flat, pre-ordered list of meaningful elements.
// Each observation also replaces the target's element map, by which "act" addresses the nodes.
#include <cstdint>
#include <string>
#include <string_view>

#include "json.h"

namespace ostrel {

inline constexpr int kMaxVisits = 2500;

// Throws what target resolution throws (codes 1 to 5); elementMaps is then left as it was. The
// result's `nodes` is reply text already written (rawJSON): serializeJSON gives the whole reply text.
Json observe(const Json& request);

// The visit budget: a whole JSON number held to 1..2500, else 2500.
int visitBudget(const Json* maxNodes);

// 64-bit FNV-1a of the bytes.
std::uint64_t titleHash(std::string_view text);

}  // namespace ostrel
