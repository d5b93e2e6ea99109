/*
 * Rebuilds a native TSLanguage from its wasm32 layout in linear memory. copy reads the 32-bit
 * struct once, sets the scalar fields, then copies each table through a LanguageCopier. Each table
 * is sized from counts in the layout, from values in tables already copied (slice ends, lex mode
 * ids), by walking the alias map to its terminator, or, with no recorded size, up to the next
 * known table address. The returned CopiedLanguage owns every copy, and any failed read ends the
 * copy with null. Function entry points come back as module indices, not pointers.
 */
#include "wasm_grammar/language_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace tarnid::wasm {

namespace {

// TSLanguage as a wasm32 build lays it out: every pointer is a 32-bit linear-memory address.
// Fields after `primary_state_ids` exist from ABI 15 on.
struct Language32 {
    std::uint32_t abi_version;
    std::uint32_t symbol_count;
    std::uint32_t alias_count;
    std::uint32_t token_count;
    std::uint32_t external_token_count;
    std::uint32_t state_count;
    std::uint32_t large_state_count;
    std::uint32_t production_id_count;
    std::uint32_t field_count;
    std::uint16_t max_alias_sequence_length;
    std::uint32_t parse_table;
    std::uint32_t small_parse_table;
    std::uint32_t small_parse_table_map;
    std::uint32_t parse_actions;
    std::uint32_t symbol_names;
    std::uint32_t field_names;
    std::uint32_t field_map_slices;
    std::uint32_t field_map_entries;
    std::uint32_t symbol_metadata;
    std::uint32_t public_symbol_map;
    std::uint32_t alias_map;
    std::uint32_t alias_sequences;
    std::uint32_t lex_modes;
    std::uint32_t lex_fn;
    std::uint32_t keyword_lex_fn;
    std::uint16_t keyword_capture_token;
    struct {
        std::uint32_t states;
        std::uint32_t symbol_map;
        std::uint32_t create;
        std::uint32_t destroy;
        std::uint32_t scan;
        std::uint32_t serialize;
        std::uint32_t deserialize;
    } external_scanner;
    std::uint32_t primary_state_ids;
    std::uint32_t name;
    std::uint32_t reserved_words;
    std::uint16_t max_reserved_word_set_size;
    std::uint32_t supertype_count;
    std::uint32_t supertype_symbols;
    std::uint32_t supertype_map_slices;
    std::uint32_t supertype_map_entries;
    TSLanguageMetadata metadata;
};
// Pins the wasm32 layout, so a change in field order or in TSLanguageMetadata's size fails the
// build instead of reading shifted fields.
static_assert(sizeof(Language32) == 168 && offsetof(Language32, external_scanner) == 104, "wasm32 TSLanguage layout");

constexpr std::uint32_t kAbiWithReservedWords = 15;
constexpr std::uint32_t kAbiWithPrimaryStates = 14;

// ABI 15 widened the lex mode by the reserved-word set id.
std::size_t lex_mode_size(std::uint32_t abi) { return abi < 15 ? 2 * sizeof(std::uint16_t) : sizeof(TSLexerMode); }

}  // namespace

// Failure is sticky: after any null or out-of-bounds request, every call returns null or zero, so
// copy can check ok once at the end. Each copied block goes into the CopiedLanguage, keeping the
// TSLanguage's pointers valid for that object's lifetime.
class LanguageCopier {
public:
    LanguageCopier(MemoryView memory, CopiedLanguage& out) : memory_(memory), out_(out) {}

    bool ok() const { return ok_; }

    template <class T>
    const T* array(std::uint32_t address, std::uint64_t count) {
        return static_cast<const T*>(bytes(address, count * sizeof(T)));
    }

    const void* bytes(std::uint32_t address, std::uint64_t length) {
        if (!ok_) return nullptr;
        // A zero length gives null without marking failure, so an empty table just stays absent.
        if (length == 0) return nullptr;
        if (address == 0 || !memory_.contains(address, length)) {
            ok_ = false;
            return nullptr;
        }
        auto block = std::make_unique<std::uint8_t[]>(length);
        std::memcpy(block.get(), memory_.data + address, length);
        out_.blocks_.push_back(std::move(block));
        return out_.blocks_.back().get();
    }

    template <class T>
    T read(std::uint32_t address) {
        T value{};
        if (ok_ && memory_.contains(address, sizeof(T))) std::memcpy(&value, memory_.data + address, sizeof(T));
        else ok_ = false;
        return value;
    }

    // A NUL-terminated string inside memory.
    const char* string(std::uint32_t address) {
        if (!ok_ || address == 0 || address >= memory_.size) {
            ok_ = false;
            return nullptr;
        }
        const auto* start = memory_.data + address;
        // The search stops at the end of memory, so a string with no NUL fails; the copy includes
        // the NUL.
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, memory_.size - address));
        if (!end) {
            ok_ = false;
            return nullptr;
        }
        return static_cast<const char*>(bytes(address, static_cast<std::uint64_t>(end - start) + 1));
    }

    // An array of string addresses; null entries stay null.
    const char* const* strings(std::uint32_t address, std::uint64_t count) {
        const auto* addresses = array<std::uint32_t>(address, count);
        if (!addresses) return nullptr;
        // make_unique value-initialises the table, so entries left unread after a failure stay
        // null.
        auto table = std::make_unique<const char*[]>(count);
        for (std::uint64_t i = 0; i < count && ok_; ++i) table[i] = addresses[i] ? string(addresses[i]) : nullptr;
        out_.name_tables_.push_back(std::move(table));
        return out_.name_tables_.back().get();
    }

private:
    MemoryView memory_;
    CopiedLanguage& out_;
    bool ok_ = true;
};

std::unique_ptr<CopiedLanguage> CopiedLanguage::copy(MemoryView memory, std::uint32_t address, std::uint32_t data_end) {
    auto out = std::make_unique<CopiedLanguage>();
    LanguageCopier c(memory, *out);
    const auto w = c.read<Language32>(address);
    if (!c.ok()) return nullptr;
    TSLanguage& l = out->language;
    l.abi_version = w.abi_version;
    l.symbol_count = w.symbol_count;
    l.alias_count = w.alias_count;
    l.token_count = w.token_count;
    l.external_token_count = w.external_token_count;
    l.state_count = w.state_count;
    l.large_state_count = w.large_state_count;
    l.production_id_count = w.production_id_count;
    l.field_count = w.field_count;
    l.max_alias_sequence_length = w.max_alias_sequence_length;
    l.keyword_capture_token = w.keyword_capture_token;
    // Checked before state_count - large_state_count is taken below.
    if (w.large_state_count > w.state_count) return nullptr;

    const bool abi15 = w.abi_version >= kAbiWithReservedWords;
    const bool has_supertypes = abi15 && w.supertype_count > 0;
    const bool has_externals = w.external_token_count > 0;

    // Tables without a recorded size run up to the next table the layout names.
    const std::initializer_list<std::uint32_t> starts = {
        w.parse_table, w.small_parse_table, w.small_parse_table_map, w.parse_actions, w.symbol_names,
        w.field_names, w.field_map_slices, w.field_map_entries, w.symbol_metadata, w.public_symbol_map,
        w.alias_map, w.alias_sequences, w.lex_modes, w.primary_state_ids, address,
        abi15 ? w.name : 0, abi15 ? w.reserved_words : 0,
        has_supertypes ? w.supertype_symbols : 0, has_supertypes ? w.supertype_map_slices : 0,
        has_supertypes ? w.supertype_map_entries : 0,
        has_externals ? w.external_scanner.states : 0, has_externals ? w.external_scanner.symbol_map : 0,
        data_end};
    // The end is the smallest listed address above start. Example: parse_actions at 0x1000 with
    // symbol_names at 0x1400 as the nearest one above it copies 0x400 bytes. Absent tables are
    // listed as 0 and never chosen; the struct's own address and data_end also serve as ends.
    auto unsized = [&](std::uint32_t start) -> const void* {
        std::uint32_t end = 0;
        for (std::uint32_t a : starts)
            if (a > start && (end == 0 || a < end)) end = a;
        return end ? c.bytes(start, end - start) : nullptr;
    };

    // Names, metadata and the public map cover aliases as well as symbols.
    const std::uint64_t symbols = std::uint64_t{w.symbol_count} + w.alias_count;
    // Only large states have full rows, one entry per symbol.
    l.parse_table = c.array<std::uint16_t>(w.parse_table, std::uint64_t{w.large_state_count} * w.symbol_count);
    l.parse_actions = static_cast<const TSParseActionEntry*>(unsized(w.parse_actions));
    l.symbol_names = c.strings(w.symbol_names, symbols);
    l.symbol_metadata = c.array<TSSymbolMetadata>(w.symbol_metadata, symbols);
    l.public_symbol_map = c.array<TSSymbol>(w.public_symbol_map, symbols);
    // Copied as raw bytes because the size of a lex mode depends on the ABI.
    l.lex_modes = static_cast<const TSLexerMode*>(c.bytes(w.lex_modes, w.state_count * lex_mode_size(w.abi_version)));

    if (w.field_count > 0 && w.production_id_count > 0) {
        l.field_map_slices = c.array<TSMapSlice>(w.field_map_slices, w.production_id_count);
        std::uint32_t entries = 0;
        // The entry count is the furthest slice end, index plus length.
        for (std::uint32_t i = 0; l.field_map_slices && i < w.production_id_count; ++i)
            entries = std::max<std::uint32_t>(entries, l.field_map_slices[i].index + l.field_map_slices[i].length);
        l.field_map_entries = c.array<TSFieldMapEntry>(w.field_map_entries, entries);
        // One name more than field_count, covering entry 0; null addresses stay null.
        l.field_names = c.strings(w.field_names, std::uint64_t{w.field_count} + 1);
    }

    if (w.max_alias_sequence_length > 0 && w.production_id_count > 0) {
        // Symbol, count, that many aliases; a zero symbol ends the map.
        std::uint64_t size = 0;
        // Example: symbol 5, count 2, aliases 7 and 8, then 0, takes size to 2, then 8, then 10
        // past the terminator, so 5 units are copied. A failed read leaves the loop and makes the
        // array call below return null.
        for (;;) {
            const auto symbol = c.read<TSSymbol>(w.alias_map + size);
            size += sizeof(TSSymbol);
            if (!c.ok() || symbol == 0) break;
            const auto count = c.read<std::uint16_t>(w.alias_map + size);
            size += sizeof(std::uint16_t) + std::uint64_t{count} * sizeof(TSSymbol);
            if (size > memory.size) return nullptr;
        }
        l.alias_map = c.array<std::uint16_t>(w.alias_map, size / sizeof(std::uint16_t));
        l.alias_sequences = c.array<TSSymbol>(
            w.alias_sequences, std::uint64_t{w.production_id_count} * w.max_alias_sequence_length);
    }

    if (w.state_count > w.large_state_count) {
        // The map holds one offset per small state; the table it indexes has no recorded size.
        l.small_parse_table_map = c.array<std::uint32_t>(w.small_parse_table_map, w.state_count - w.large_state_count);
        l.small_parse_table = static_cast<const std::uint16_t*>(unsized(w.small_parse_table));
    }

    if (w.abi_version >= kAbiWithPrimaryStates) l.primary_state_ids = c.array<TSStateId>(w.primary_state_ids, w.state_count);

    if (abi15) {
        l.name = c.string(w.name);
        l.max_reserved_word_set_size = w.max_reserved_word_set_size;
        if (w.max_reserved_word_set_size > 0) {
            // One set per id that a lex mode names, each max_reserved_word_set_size long.
            std::uint32_t sets = 1;
            // Reads reserved_word_set_id through the native lex mode layout that ABI 15 uses, and
            // copies at least one set.
            for (std::uint32_t s = 0; l.lex_modes && s < w.state_count; ++s)
                sets = std::max<std::uint32_t>(sets, l.lex_modes[s].reserved_word_set_id + 1u);
            l.reserved_words = c.array<TSSymbol>(w.reserved_words, std::uint64_t{sets} * w.max_reserved_word_set_size);
        }
        l.metadata = w.metadata;
    }

    if (has_supertypes) {
        l.supertype_count = w.supertype_count;
        l.supertype_symbols = c.array<TSSymbol>(w.supertype_symbols, w.supertype_count);
        TSSymbol largest = 0;
        for (std::uint32_t i = 0; l.supertype_symbols && i < w.supertype_count; ++i)
            largest = std::max(largest, l.supertype_symbols[i]);
        // Slices are indexed by supertype symbol, so the largest symbol plus one are copied.
        l.supertype_map_slices = c.array<TSMapSlice>(w.supertype_map_slices, std::uint64_t{largest} + 1);
        std::uint32_t entries = 0;
        for (std::uint32_t i = 0; l.supertype_map_slices && i <= largest; ++i)
            entries = std::max<std::uint32_t>(entries, l.supertype_map_slices[i].index + l.supertype_map_slices[i].length);
        l.supertype_map_entries = c.array<TSSymbol>(w.supertype_map_entries, entries);
    }

    if (has_externals) {
        l.external_scanner.symbol_map = c.array<TSSymbol>(w.external_scanner.symbol_map, w.external_token_count);
        // One valid-token set per external lex state that a lex mode names, state 0 included.
        std::uint32_t states = 1;
        const std::size_t mode_size = lex_mode_size(w.abi_version);
        const auto* modes = reinterpret_cast<const std::uint8_t*>(l.lex_modes);
        // Reads the second 16-bit field of each mode, stepping by the ABI's mode size, as its
        // external lex state.
        for (std::uint32_t s = 0; modes && s < w.state_count; ++s) {
            std::uint16_t external = 0;
            std::memcpy(&external, modes + s * mode_size + sizeof(std::uint16_t), sizeof external);
            states = std::max<std::uint32_t>(states, external + 1u);
        }
        // Example: a highest external state of 3 with 4 external tokens gives 4 × 4 = 16 bools.
        out->external_state_bools = std::size_t{states} * w.external_token_count;
        l.external_scanner.states = c.array<bool>(w.external_scanner.states, out->external_state_bools);
    }

    // One check covers every copy above, since failures are sticky.
    if (!c.ok()) return nullptr;
    // The native function pointers stay null from language{}; the caller gets the module's
    // indices, plus the address of the valid-token sets.
    out->entry_points = {w.lex_fn, w.keyword_lex_fn, w.external_scanner.create, w.external_scanner.destroy,
                         w.external_scanner.scan, w.external_scanner.serialize, w.external_scanner.deserialize,
                         w.external_scanner.states};
    return out;
}

}  // namespace tarnid::wasm
