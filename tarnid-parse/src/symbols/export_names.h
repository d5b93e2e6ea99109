#pragma once
// The names a file exports, as views into its outline; membership is exact byte equality.
#include <string_view>
#include <unordered_set>
#include <vector>

#include "result/outline_types.h"

namespace tarnid {

using ExportNameSet = std::unordered_set<std::string_view>;

inline ExportNameSet export_name_set(const std::vector<ExportEntry>& exports) {
    ExportNameSet names;
    names.reserve(exports.size());
    for (const ExportEntry& e : exports) names.insert(e.name);
    return names;
}

}  // namespace tarnid
