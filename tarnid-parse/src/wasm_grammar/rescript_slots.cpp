// Native entry points cannot carry a context: each live instance owns one of a fixed set of
// slots, and the language it hands out points at that slot's trampolines.
#include <array>
#include <mutex>
#include <utility>

#include "wasm_grammar/rescript_instance.h"

namespace tarnid::wasm {

namespace {

// At most 16 instances live at once; claim_slot answers -1 beyond that and load returns null.
constexpr std::size_t kSlots = 16;
std::array<RescriptGrammar::Impl*, kSlots> g_slots{};
std::mutex g_slots_mutex;

// Each instantiation is a set of plain functions with its slot index built in, so a native
// function pointer alone reaches the right Impl through g_slots.
template <std::size_t S>
struct Trampolines {
    static bool lex_main(TSLexer* lexer, TSStateId state) {
        return g_slots[S]->lex(lexer, state, g_slots[S]->copied->entry_points.lex_main);
    }
    static bool lex_keyword(TSLexer* lexer, TSStateId state) {
        return g_slots[S]->lex(lexer, state, g_slots[S]->copied->entry_points.lex_keyword);
    }
    static void* create() { return g_slots[S]->scanner_create(); }
    static void destroy(void* payload) { g_slots[S]->scanner_destroy(payload); }
    static bool scan(void* payload, TSLexer* lexer, const bool* valid) { return g_slots[S]->scanner_scan(payload, lexer, valid); }
    static unsigned serialize(void* payload, char* buffer) { return g_slots[S]->scanner_serialize(payload, buffer); }
    static void deserialize(void* payload, const char* buffer, unsigned length) {
        g_slots[S]->scanner_deserialize(payload, buffer, length);
    }
};

// One row per slot, with the signatures of the TSLanguage fields that bind_trampolines fills.
struct SlotEntryPoints {
    bool (*lex_main)(TSLexer*, TSStateId);
    bool (*lex_keyword)(TSLexer*, TSStateId);
    void* (*create)();
    void (*destroy)(void*);
    bool (*scan)(void*, TSLexer*, const bool*);
    unsigned (*serialize)(void*, char*);
    void (*deserialize)(void*, const char*, unsigned);
};

// The pack expands into one row for each index 0 to 15, built at compile time.
template <std::size_t... S>
constexpr std::array<SlotEntryPoints, kSlots> make_slot_entry_points(std::index_sequence<S...>) {
    return {{{Trampolines<S>::lex_main, Trampolines<S>::lex_keyword, Trampolines<S>::create, Trampolines<S>::destroy,
              Trampolines<S>::scan, Trampolines<S>::serialize, Trampolines<S>::deserialize}...}};
}
constexpr std::array<SlotEntryPoints, kSlots> kSlotEntryPoints = make_slot_entry_points(std::make_index_sequence<kSlots>{});

}  // namespace

void bind_trampolines(int slot, TSLanguage& language, const LanguageEntryPoints& entry) {
    const SlotEntryPoints& e = kSlotEntryPoints[static_cast<std::size_t>(slot)];
    language.lex_fn = e.lex_main;
    // The keyword lexer is bound only when the module exports one, and the scanner fields only
    // when the language has external tokens; otherwise the copied values stay.
    language.keyword_lex_fn = entry.lex_keyword ? e.lex_keyword : nullptr;
    if (language.external_token_count > 0) {
        language.external_scanner.create = e.create;
        language.external_scanner.destroy = e.destroy;
        language.external_scanner.scan = e.scan;
        language.external_scanner.serialize = e.serialize;
        language.external_scanner.deserialize = e.deserialize;
    }
}

// Takes the lowest free slot under the mutex, so two concurrent loads never get the same one.
int claim_slot(RescriptGrammar::Impl* impl) {
    std::lock_guard lock(g_slots_mutex);
    for (std::size_t i = 0; i < kSlots; ++i)
        if (!g_slots[i]) {
            g_slots[i] = impl;
            return static_cast<int>(i);
        }
    return -1;
}

// After release the slot's trampolines reach whichever instance claims it next, so languages from
// the released instance must be out of use first.
void release_slot(int slot) {
    std::lock_guard lock(g_slots_mutex);
    g_slots[static_cast<std::size_t>(slot)] = nullptr;
}

}  // namespace tarnid::wasm
