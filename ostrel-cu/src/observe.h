#pragma once
// Observation: a target's accessibility tree as a flat, pre-ordered list of meaningful elements.
// Each observation also replaces the target's element map, by which "act" addresses the nodes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json.h"

namespace ostrel {

// One emitted element: its node object, the index of its nearest emitted ancestor and the
// lower-cased text a query is matched against.
struct FlatNode {
    Json json;
    std::optional<std::size_t> parent;
    std::string searchable;
};

inline constexpr int kMaxVisits = 2500;

// Throws what target resolution throws (codes 1 to 5); elementMaps is then left as it was.
Json observe(const Json& request);

// The visit budget: a whole JSON number held to 1..2500, else 2500.
int visitBudget(const Json* maxNodes);

// 64-bit FNV-1a of the bytes.
std::uint64_t titleHash(std::string_view text);

}  // namespace ostrel
