#pragma once
// Builds a native TSLanguage from one laid out for 32-bit pointers in a WebAssembly module's
// linear memory: every table the runtime reads is copied out; the function pointers are left for
// the caller, which points them at its trampolines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ts_language_layout.h"

namespace tarnid::wasm {

// A bounds-checked view of linear memory.
struct MemoryView {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    bool contains(std::uint64_t address, std::uint64_t length) const {
        return address <= size && length <= size - address;
    }
};

// The module's own function-table indices of the language's entry points (0: absent).
struct LanguageEntryPoints {
    std::uint32_t lex_main = 0;
    std::uint32_t lex_keyword = 0;
    std::uint32_t scanner_create = 0;
    std::uint32_t scanner_destroy = 0;
    std::uint32_t scanner_scan = 0;
    std::uint32_t scanner_serialize = 0;
    std::uint32_t scanner_deserialize = 0;
    std::uint32_t external_states = 0;  // linear-memory address of the valid-token sets
};

class CopiedLanguage {
public:
    TSLanguage language{};
    LanguageEntryPoints entry_points;
    // Number of bools in language.external_scanner.states.
    std::size_t external_state_bools = 0;

    // Copies the language at `address`; `data_end` bounds the module's static data (tables whose
    // size the layout does not record end at the next known table or there). Null when the
    // layout does not fit the memory.
    static std::unique_ptr<CopiedLanguage> copy(MemoryView memory, std::uint32_t address, std::uint32_t data_end);

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::vector<std::unique_ptr<const char*[]>> name_tables_;
    friend class LanguageCopier;
};

}  // namespace tarnid::wasm
