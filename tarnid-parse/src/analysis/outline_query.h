#pragma once
// The symbol, call, binding and dynamic-import texts of a grammar compiled as one query, so that
// one cursor pass over a tree serves them all: walking the tree is most of a query's cost. Each match tells by
// its pattern index which text it came from; the matches of one text keep the order that text's
// own query gives them (the cursor orders its states by depth and then pattern index, and the
// patterns of each text keep their relative indexes).
#include <cstdint>
#include <optional>
#include <string_view>

#include "ts_handles.h"

namespace tarnid {

// Dynamic imports of the script languages: `import("x")`.
inline constexpr std::string_view kDynamicImportQueryText =
    "(call_expression function: (import) arguments: (arguments (string) @source)) @dynamic_import";

struct OutlineQuery {
    enum class Part : std::uint8_t { symbols, calls, bindings, dynamic_imports };

    QueryHandle query;  // null when the grammar has none of the texts
    bool has_symbols = false;
    bool has_calls = false;
    bool has_bindings = false;
    bool has_dynamic_imports = false;
    std::uint32_t call_start = 0;            // the first pattern index of the call text
    std::uint32_t binding_start = 0;         // the first pattern index of the binding text
    std::uint32_t dynamic_import_start = 0;  // the first pattern index of the dynamic-import text

    Part part_of(std::uint32_t pattern_index) const noexcept {
        if (pattern_index >= dynamic_import_start) return Part::dynamic_imports;
        if (pattern_index >= binding_start) return Part::bindings;
        return pattern_index >= call_start ? Part::calls : Part::symbols;
    }
};

// False when the joined text does not compile. The binding text counts only with a call text.
bool compile_outline_query(const TSLanguage* language, std::optional<std::string_view> symbols,
                           std::optional<std::string_view> calls, std::optional<std::string_view> bindings,
                           std::optional<std::string_view> dynamic_imports, OutlineQuery& out);

}  // namespace tarnid
