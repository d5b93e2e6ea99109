#pragma once
// One symbol of an answer. A record keeps only what no other list already holds: its name and kind
// are borrowed from the outline, its qualified name is its container's index, and its id is
// written by the encoder, so a file of a hundred thousand exported names pays no string per name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnid {

struct SymbolRecord {
    static constexpr std::uint32_t kNoContainer = UINT32_MAX;

    std::string_view name;  // borrowed from the outline, which must outlive the record
    std::string_view kind;  // likewise
    std::uint32_t line = 0;
    std::uint32_t end_line = 0;
    // The record whose name qualifies this one ("{container}.{name}"), by index in the same list.
    std::uint32_t container = kNoContainer;
    bool exported = false;
    std::optional<std::string> signature;
};

}  // namespace tarnid
