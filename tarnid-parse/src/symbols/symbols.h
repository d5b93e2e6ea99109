#pragma once
// The symbol records of an outlined file: one per declaration and per exported name that no
// declaration covers, each with a one-line signature and the container that qualifies its name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/outline_types.h"
#include "result/symbol_record.h"
#include "symbols/export_names.h"

namespace tarnid {

inline constexpr std::size_t kMaxEntryRecords = 10000;
inline constexpr std::string_view kSurrogateSplitReason = "a cut would split a surrogate pair";

// Either the records (entry records in outline order, then export records in export order) or,
// with no records, the reason the job is declined.
struct SymbolDescription {
    std::vector<SymbolRecord> records;
    std::optional<std::string_view> reason;
};

// `lines` are the file's lines (split at line feeds, one trailing carriage return removed).
SymbolDescription describe_symbols(const Outline& outline, const ExportNameSet& export_names,
                                   const std::vector<std::string_view>& lines);

// The part of relPath that symbol ids begin with: relPath without its last extension, where an
// extension is a non-empty text after the last "." that holds no "/".
std::string_view relpath_stem(std::string_view rel_path);

}  // namespace tarnid
