#pragma once
// Inside of RescriptGrammar: the host side of one module instance. The translated module calls
// back into it through the env imports (memory, table, globals, malloc/free/memcpy/iswspace)
// and through the lexer callbacks placed in its function table.
#include <cstdint>
#include <optional>
#include <string>

#include "rescript_wasm.h"
#include "ts_language_layout.h"
#include "wasm_grammar/language_copy.h"
#include "wasm_grammar/linear_heap.h"
#include "wasm_grammar/rescript_grammar.h"
#include "wasm_grammar/wasm_guard.h"

// The import instances the translated module is instantiated with.
struct Z_env_instance_t {
    wasm_rt_memory_t memory{};
    wasm_rt_funcref_table_t table{};
    u32 stack_pointer = 0;
    u32 memory_base = 0;
    u32 table_base = 0;
    tarnid::wasm::RescriptGrammar::Impl* host = nullptr;
};

// Table slots of the module's own scanner functions, which its data refers to by address.
struct Z_GOTZ2Efunc_instance_t {
    u32 create = 0;
    u32 destroy = 0;
    u32 scan = 0;
    u32 serialize = 0;
    u32 deserialize = 0;
};

namespace tarnid::wasm {

// Signature ids of the function types the host calls or places in the table.
struct FuncTypes {
    u32 i32_to_void;            // scanner destroy, lexer mark_end
    u32 i32_to_i32;             // lexer get_column, is_at_included_range_start, eof
    u32 i32x2_to_void;          // lexer advance
    u32 i32x2_to_i32;           // lex functions, scanner serialize
    u32 i32x3_to_i32;           // scanner scan
    u32 i32x3_to_void;          // scanner deserialize
    u32 none_to_i32;            // scanner create
};
const FuncTypes& func_types();

// The TSLexer mirror in linear memory (32-bit layout): the callbacks are table indices.
namespace lexer32 {
constexpr u32 kLookahead = 0;
constexpr u32 kResultSymbol = 4;
constexpr u32 kAdvance = 8;
constexpr u32 kMarkEnd = 12;
constexpr u32 kGetColumn = 16;
constexpr u32 kIsAtIncludedRangeStart = 20;
constexpr u32 kEof = 24;
constexpr u32 kSize = 32;  // with the log callback, left empty
}  // namespace lexer32

// The lexer callbacks, as table entries: (module instance = the env, lexer address, ...).
void host_lexer_advance(void* env, u32 lexer, u32 skip);
void host_lexer_mark_end(void* env, u32 lexer);
u32 host_lexer_get_column(void* env, u32 lexer);
u32 host_lexer_is_at_included_range_start(void* env, u32 lexer);
u32 host_lexer_eof(void* env, u32 lexer);

// Slots of live instances (see rescript_slots.cpp): -1 when all are taken.
int claim_slot(RescriptGrammar::Impl* impl);
void release_slot(int slot);
// Points the language's lexing and scanner entry points at the slot's trampolines.
void bind_trampolines(int slot, TSLanguage& language, const LanguageEntryPoints& entry);

}  // namespace tarnid::wasm

struct tarnid::wasm::RescriptGrammar::Impl {
    Z_env_instance_t env;
    Z_GOTZ2Efunc_instance_t got;
    Z_rescript_instance_t instance{};
    std::optional<LinearHeap> heap;
    std::unique_ptr<CopiedLanguage> copied;
    u32 lexer_address = 0;
    u32 buffer_address = 0;
    TSLexer* current_lexer = nullptr;  // set only while the module lexes or scans
    // The scanner loops on a line comment until a line feed, even past the end of the input; a
    // call that keeps advancing there is stopped and finds no token (the main lexer takes over).
    u32 advances_at_end = 0;
    bool stuck_at_end = false;
    std::string fault;
    int slot = -1;

    ~Impl();

    // Runs `body` inside the trap guard; false when it trapped, with the fault recorded unless
    // the call was only stuck at the end of the input.
    template <class Body>
    bool run(Body& body);
    // `run` for a lex or scan function, with the native lexer mirrored around the call.
    template <class Body>
    bool run_lexing(TSLexer* lexer, Body& body);
    // The lexer struct in linear memory, or a trap when the module passes anything else.
    TSLexer* lexer_for(u32 address);

    bool lex(TSLexer* lexer, TSStateId state, u32 function);
    void* scanner_create();
    void scanner_destroy(void* payload);
    bool scanner_scan(void* payload, TSLexer* lexer, const bool* valid_tokens);
    unsigned scanner_serialize(void* payload, char* buffer);
    void scanner_deserialize(void* payload, const char* buffer, unsigned length);
};

template <class Body>
bool tarnid::wasm::RescriptGrammar::Impl::run(Body& body) {
    const u32 stack_pointer = env.stack_pointer;
    advances_at_end = 0;
    const int trap = wasm_guarded_call([](void* b) { (*static_cast<Body*>(b))(); }, &body);
    if (trap == 0) return true;
    // The unwound frames never gave back their stack; nothing else of the call persists (the
    // runtime restores the scanner's state before every scan).
    env.stack_pointer = stack_pointer;
    if (stuck_at_end) {
        stuck_at_end = false;
        return false;
    }
    fault = std::string("the rescript grammar trapped: ") + wasm_rt_strerror(static_cast<wasm_rt_trap_t>(trap));
    return false;
}
