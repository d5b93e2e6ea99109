#pragma once
// The symbol records of an outlined file: one per declaration and per exported name that no
// declaration covers, each with a one-line signature, a container-qualified name and an id.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/encoders.h"
#include "symbols/export_names.h"
#include "result/outline_types.h"

namespace tarnid {

struct SymbolRecord {
    std::string_view name;  // borrowed from the outline, which must outlive the record
    std::string_view kind;  // likewise
    std::uint32_t line = 0;
    std::uint32_t end_line = 0;
    bool exported = false;
    std::optional<std::string> signature;
    std::optional<std::string> qualified_name;
    std::string id;
};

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
                                   const std::vector<std::string_view>& lines, std::string_view rel_path);

// The part of relPath that ids begin with: relPath without its last extension, where an
// extension is a non-empty text after the last "." that holds no "/".
std::string_view relpath_stem(std::string_view rel_path);

std::vector<SymbolView> symbol_views(const std::vector<SymbolRecord>& records);

}  // namespace tarnid
