// The module's lexing and scanner functions, called for the runtime with the native lexer
// mirrored into linear memory; nothing runs once the instance has faulted.
#include <cstring>

#include "wasm_grammar/rescript_instance.h"

namespace tarnid::wasm {

namespace {

// A call through the module's function table, checked as call_indirect checks it. Runs only
// inside the trap guard.
template <class R, class... Args>
R call_table(const wasm_rt_funcref_table_t& table, u32 index, u32 type, Args... args) {
    if (index >= table.size || !table.data[index].func || table.data[index].func_type != type)
        wasm_rt_trap(WASM_RT_TRAP_CALL_INDIRECT);
    const wasm_rt_funcref_t& f = table.data[index];
    return reinterpret_cast<R (*)(void*, Args...)>(f.func)(f.module_instance, args...);
}

}  // namespace

template <class Body>
bool RescriptGrammar::Impl::run_lexing(TSLexer* lexer, Body& body) {
    // The module sees the lexer's data fields in its mirror, copied in before and out after.
    std::uint8_t* mirror = env.memory.data + lexer_address;
    std::memcpy(mirror + lexer32::kLookahead, &lexer->lookahead, sizeof lexer->lookahead);
    std::memcpy(mirror + lexer32::kResultSymbol, &lexer->result_symbol, sizeof lexer->result_symbol);
    current_lexer = lexer;
    const bool ok = run(body);
    current_lexer = nullptr;
    if (!ok) return false;
    mirror = env.memory.data + lexer_address;  // the module may have grown the memory
    std::memcpy(&lexer->lookahead, mirror + lexer32::kLookahead, sizeof lexer->lookahead);
    std::memcpy(&lexer->result_symbol, mirror + lexer32::kResultSymbol, sizeof lexer->result_symbol);
    return true;
}

namespace {
// What a stopped grammar still lexes: the end of the input, so the parse ends at once (the
// whole text one error) instead of retrying empty error tokens until its budget runs out.
bool end_of_input_only(TSLexer* lexer) {
    if (!lexer->eof(lexer)) return false;
    lexer->result_symbol = 0;  // ts_builtin_sym_end
    lexer->mark_end(lexer);
    return true;
}
}  // namespace

bool RescriptGrammar::Impl::lex(TSLexer* lexer, TSStateId state, u32 function) {
    if (!fault.empty()) return end_of_input_only(lexer);
    u32 found = 0;
    auto body = [&] { found = call_table<u32>(env.table, function, func_types().i32x2_to_i32, lexer_address, u32{state}); };
    return run_lexing(lexer, body) && found != 0;
}

void* RescriptGrammar::Impl::scanner_create() {
    if (!fault.empty()) return nullptr;
    u32 address = 0;
    auto body = [&] { address = call_table<u32>(env.table, copied->entry_points.scanner_create, func_types().none_to_i32); };
    if (!run(body)) return nullptr;
    if (address == 0) {
        // The runtime would scan with a null state, which the module would read at address 0.
        fault = "the rescript grammar could not allocate its scanner";
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
}

void RescriptGrammar::Impl::scanner_destroy(void* payload) {
    if (!fault.empty()) return;
    const auto address = static_cast<u32>(reinterpret_cast<std::uintptr_t>(payload));
    auto body = [&] { call_table<void>(env.table, copied->entry_points.scanner_destroy, func_types().i32_to_void, address); };
    run(body);
}

bool RescriptGrammar::Impl::scanner_scan(void* payload, TSLexer* lexer, const bool* valid_tokens) {
    if (!fault.empty()) return false;
    // The runtime hands a row of the copied valid-token sets; the module wants the same row of its own.
    const bool* states = copied->language.external_scanner.states;
    const std::ptrdiff_t row = valid_tokens - states;
    if (!valid_tokens || row < 0 || static_cast<std::size_t>(row) + copied->language.external_token_count > copied->external_state_bools) {
        fault = "the rescript grammar was asked to scan with foreign valid tokens";
        return false;
    }
    const u32 valid_address = copied->entry_points.external_states + static_cast<u32>(row);
    const auto address = static_cast<u32>(reinterpret_cast<std::uintptr_t>(payload));
    u32 found = 0;
    auto body = [&] {
        found = call_table<u32>(env.table, copied->entry_points.scanner_scan, func_types().i32x3_to_i32, address,
                                lexer_address, valid_address);
    };
    return run_lexing(lexer, body) && found != 0;
}

unsigned RescriptGrammar::Impl::scanner_serialize(void* payload, char* buffer) {
    if (!fault.empty()) return 0;
    const auto address = static_cast<u32>(reinterpret_cast<std::uintptr_t>(payload));
    u32 length = 0;
    auto body = [&] {
        length = call_table<u32>(env.table, copied->entry_points.scanner_serialize, func_types().i32x2_to_i32, address,
                                 buffer_address);
    };
    if (!run(body)) return 0;
    if (length > TREE_SITTER_SERIALIZATION_BUFFER_SIZE) {
        fault = "the rescript grammar serialised more than the runtime's buffer holds";
        return 0;
    }
    std::memcpy(buffer, env.memory.data + buffer_address, length);
    return length;
}

void RescriptGrammar::Impl::scanner_deserialize(void* payload, const char* buffer, unsigned length) {
    if (!fault.empty()) return;
    if (length > TREE_SITTER_SERIALIZATION_BUFFER_SIZE) {
        fault = "the rescript grammar was handed a scanner state longer than the runtime's buffer";
        return;
    }
    if (length > 0) std::memcpy(env.memory.data + buffer_address, buffer, length);
    const auto address = static_cast<u32>(reinterpret_cast<std::uintptr_t>(payload));
    auto body = [&] {
        call_table<void>(env.table, copied->entry_points.scanner_deserialize, func_types().i32x3_to_void, address,
                         buffer_address, u32{length});
    };
    run(body);
}

}  // namespace tarnid::wasm
