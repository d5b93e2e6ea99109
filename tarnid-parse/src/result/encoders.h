#pragma once
// The JSON texts an answer carries as string values, built from borrowed views of the records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/outline_types.h"

namespace tarnid {

struct SymbolView {
    std::string_view name;
    std::string_view kind;
    std::optional<std::string_view> signature;
    std::optional<std::string_view> qualified_name;
    std::uint64_t line = 0;
    std::uint64_t end_line = 0;
    bool exported = false;
    std::string_view id;
};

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

// Copies of the imports with every CR LF in a source turned into LF (a lone CR stays).
std::vector<Import> normalise_imports(const std::vector<Import>& imports);

std::vector<CallView> call_views(const Outline& outline);

std::string encode_symbols_json(const std::vector<SymbolView>& symbols);
std::string encode_calls_json(const std::vector<CallView>& calls);
std::string encode_shapes_json(const std::vector<ShapeView>& shapes);

}  // namespace tarnid
