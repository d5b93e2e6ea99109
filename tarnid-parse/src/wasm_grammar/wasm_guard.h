#pragma once
// Runs translated WebAssembly code so that a trap (out-of-bounds access, unreachable code,
// exhausted call stack, bad indirect call) returns here instead of ending the process.
#ifdef __cplusplus
extern "C" {
#endif

// Calls body(context); answers 0 when it returned, otherwise the trap code (wasm_rt_trap_t).
// The body must not own anything that needs destruction: a trap skips its frames.
int wasm_guarded_call(void (*body)(void*), void* context);

#ifdef __cplusplus
}
#endif
