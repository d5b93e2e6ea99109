#pragma once
// The JSON texts an answer carries as string values, written from the records or from borrowed
// views of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/outline_types.h"
#include "result/symbol_record.h"

namespace tarnid {

struct ShapeView {
    std::string_view name;
    std::string_view kind;
    std::string_view hash;
    std::uint64_t line = 0;
    std::uint64_t end_line = 0;
    std::uint64_t node_count = 0;
};

struct CallView {
    std::string_view name;
    std::uint64_t line = 0;
    std::optional<std::string_view> receiver;
};

// The imports with every CR LF in a source turned into LF (a lone CR stays).
std::vector<Import> normalise_imports(std::vector<Import> imports);

std::vector<CallView> call_views(const Outline& outline);

// Each record's qualified name and id ("{id_stem}#{qualified name or name}({kind})") are written
// here, never stored.
std::string encode_symbols_json(const std::vector<SymbolRecord>& records, std::string_view id_stem);
std::string encode_calls_json(const std::vector<CallView>& calls);
std::string encode_shapes_json(const std::vector<ShapeView>& shapes);

}  // namespace tarnid
