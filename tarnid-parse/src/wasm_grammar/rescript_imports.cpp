// What the translated module imports from its host, and the lexer callbacks it reaches through
// its function table. A contract break by the module is a trap, contained like any other.
#include <cstring>
#include <cwctype>

#include "wasm_grammar/rescript_instance.h"

using tarnid::wasm::RescriptGrammar;

extern "C" {

// Each import hands the module a pointer into env, so writes to __stack_pointer land in
// env.stack_pointer, which run restores after a trap.
wasm_rt_memory_t* Z_envZ_memory(Z_env_instance_t* env) { return &env->memory; }
wasm_rt_funcref_table_t* Z_envZ___indirect_function_table(Z_env_instance_t* env) { return &env->table; }
u32* Z_envZ___stack_pointer(Z_env_instance_t* env) { return &env->stack_pointer; }
u32* Z_envZ___memory_base(Z_env_instance_t* env) { return &env->memory_base; }
u32* Z_envZ___table_base(Z_env_instance_t* env) { return &env->table_base; }

// The GOT.func imports answer the table indices that load placed for the scanner exports.
u32* Z_GOTZ2EfuncZ_tree_sitter_rescript_external_scanner_create(Z_GOTZ2Efunc_instance_t* got) { return &got->create; }
u32* Z_GOTZ2EfuncZ_tree_sitter_rescript_external_scanner_destroy(Z_GOTZ2Efunc_instance_t* got) { return &got->destroy; }
u32* Z_GOTZ2EfuncZ_tree_sitter_rescript_external_scanner_scan(Z_GOTZ2Efunc_instance_t* got) { return &got->scan; }
u32* Z_GOTZ2EfuncZ_tree_sitter_rescript_external_scanner_serialize(Z_GOTZ2Efunc_instance_t* got) { return &got->serialize; }
u32* Z_GOTZ2EfuncZ_tree_sitter_rescript_external_scanner_deserialize(Z_GOTZ2Efunc_instance_t* got) {
    return &got->deserialize;
}

// Failure answers 0, the null the module checks for.
u32 Z_envZ_malloc(Z_env_instance_t* env, u32 size) { return env->host->heap->allocate(size); }

// Freeing 0 is accepted; freeing any address that is not a live block traps, so the guard stops
// the call and run records a fault.
void Z_envZ_free(Z_env_instance_t* env, u32 address) {
    if (!env->host->heap->release(address)) wasm_rt_trap(WASM_RT_TRAP_OOB);
}

u32 Z_envZ_memcpy(Z_env_instance_t* env, u32 destination, u32 source, u32 length) {
    const std::uint64_t size = env->memory.size;
    // Ends are summed in 64 bits: destination 0xFFFFFFF0 with length 0x20 gives 0x100000010, past
    // any memory, instead of wrapping to 0x10; memmove keeps overlapping ranges correct.
    if (std::uint64_t{destination} + length > size || std::uint64_t{source} + length > size)
        wasm_rt_trap(WASM_RT_TRAP_OOB);
    std::memmove(env->memory.data + destination, env->memory.data + source, length);
    return destination;
}

// Classification follows the host's current C locale.
u32 Z_envZ_iswspace(Z_env_instance_t*, u32 c) { return std::iswspace(static_cast<std::wint_t>(c)) ? 1 : 0; }

}  // extern "C"

namespace tarnid::wasm {

// Only the one mirror address is accepted, and only while a lex or scan call has set
// current_lexer; anything else traps as out of bounds.
TSLexer* RescriptGrammar::Impl::lexer_for(u32 address) {
    if (address != lexer_address || !current_lexer) wasm_rt_trap(WASM_RT_TRAP_OOB);
    return current_lexer;
}

namespace {
RescriptGrammar::Impl& host_of(void* env) { return *static_cast<Z_env_instance_t*>(env)->host; }
}  // namespace

// Far more advances at the end of the input than any sound scanner makes in one call.
constexpr u32 kMaxAdvancesAtEnd = 256;

// Advances made while the native lexer is at end of input are counted per guarded call, because
// run resets the count; the 257th sets stuck_at_end and traps, so run returns false without
// recording a fault. After each advance the new lookahead goes into the mirror, addressed afresh
// from env.memory, because the module reads lookahead from linear memory.
void host_lexer_advance(void* env, u32 lexer, u32 skip) {
    RescriptGrammar::Impl& host = host_of(env);
    TSLexer* native = host.lexer_for(lexer);
    if (native->eof(native) && ++host.advances_at_end > kMaxAdvancesAtEnd) {
        host.stuck_at_end = true;
        wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
    }
    native->advance(native, skip != 0);
    std::memcpy(host.env.memory.data + lexer + lexer32::kLookahead, &native->lookahead, sizeof native->lookahead);
}

void host_lexer_mark_end(void* env, u32 lexer) {
    TSLexer* native = host_of(env).lexer_for(lexer);
    native->mark_end(native);
}

u32 host_lexer_get_column(void* env, u32 lexer) {
    TSLexer* native = host_of(env).lexer_for(lexer);
    return native->get_column(native);
}

u32 host_lexer_is_at_included_range_start(void* env, u32 lexer) {
    TSLexer* native = host_of(env).lexer_for(lexer);
    return native->is_at_included_range_start(native) ? 1 : 0;
}

u32 host_lexer_eof(void* env, u32 lexer) {
    TSLexer* native = host_of(env).lexer_for(lexer);
    return native->eof(native) ? 1 : 0;
}

}  // namespace tarnid::wasm
