#pragma once
// A text's UTF-16 code units for the parser, and the way back from a unit to its UTF-8 offset.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace tarnid {

struct TextIndex {
    std::string_view text;             // not owned; must outlive the index
    std::vector<std::uint16_t> utf16;  // code units, surrogate pairs high then low
    // Empty for pure-ASCII text (identity mapping); otherwise one UTF-8 offset per unit plus a
    // final entry equal to the text length.
    std::vector<std::uint32_t> offsets;

    bool is_ascii() const noexcept { return offsets.empty(); }

    // UTF-8 byte offset of code unit `unit`; units at or past the end map to the text length.
    std::uint32_t byte_offset_of_unit(std::uint32_t unit) const noexcept {
        if (offsets.empty()) return unit < text.size() ? unit : static_cast<std::uint32_t>(text.size());
        const std::size_t last = utf16.size();
        return offsets[unit < last ? unit : last];
    }
    // The parser counts two bytes per code unit.
    std::uint32_t byte_offset_of_ts_byte(std::uint32_t ts_byte) const noexcept {
        return byte_offset_of_unit(ts_byte / 2);
    }
};

TextIndex build_text_index(std::string_view text);

// The source text of a node, borrowed from the indexed text.
std::string_view node_text(const TextIndex& index, TSNode node);
std::string node_text_owned(const TextIndex& index, TSNode node);

// 1-based line numbers: rows count line feeds.
inline std::uint32_t node_line(TSNode node) { return ts_node_start_point(node).row + 1; }
inline std::uint32_t node_end_line(TSNode node) { return ts_node_end_point(node).row + 1; }

}  // namespace tarnid
