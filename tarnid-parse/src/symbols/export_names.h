#pragma once
// The names a file exports, as views into its outline; membership is exact byte equality.
#include <algorithm>
#include <string_view>
#include <vector>

#include "result/outline_types.h"

namespace tarnid {

// A sorted list of views rather than a hash set: one view per name and no node of its own, so a
// file that exports a hundred thousand names pays 16 bytes for each.
class ExportNameSet {
public:
    explicit ExportNameSet(const std::vector<ExportEntry>& exports) {
        names_.reserve(exports.size());
        for (const ExportEntry& e : exports) names_.emplace_back(e.name);
        std::sort(names_.begin(), names_.end());
        names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    }

    bool contains(std::string_view name) const { return std::binary_search(names_.begin(), names_.end(), name); }
    bool empty() const noexcept { return names_.empty(); }

private:
    std::vector<std::string_view> names_;
};

inline ExportNameSet export_name_set(const std::vector<ExportEntry>& exports) { return ExportNameSet(exports); }

}  // namespace tarnid
