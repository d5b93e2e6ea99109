/*
 * Runs one call into translated code with the runtime's unwind target set here, so a trap jumps
 * back and comes out as a return code.
 */
#include "wasm_guard.h"

#include "wasm-rt-impl.h"

int wasm_guarded_call(void (*body)(void*), void* context) {
    WASM_RT_SAVE_STACK_DEPTH();
    wasm_rt_set_unwind_target(&wasm_rt_jmp_buf);
    // setjmp only as a whole controlling expression; the trap code comes back through it.
    switch (setjmp(wasm_rt_jmp_buf)) {
        case 0:
            body(context);
            return 0;
        case WASM_RT_TRAP_OOB: return WASM_RT_TRAP_OOB;
        case WASM_RT_TRAP_INT_OVERFLOW: return WASM_RT_TRAP_INT_OVERFLOW;
        case WASM_RT_TRAP_DIV_BY_ZERO: return WASM_RT_TRAP_DIV_BY_ZERO;
        case WASM_RT_TRAP_INVALID_CONVERSION: return WASM_RT_TRAP_INVALID_CONVERSION;
        case WASM_RT_TRAP_UNREACHABLE: return WASM_RT_TRAP_UNREACHABLE;
        case WASM_RT_TRAP_CALL_INDIRECT: return WASM_RT_TRAP_CALL_INDIRECT;
        case WASM_RT_TRAP_EXHAUSTION: return WASM_RT_TRAP_EXHAUSTION;
        // Known trap codes pass through unchanged; any other nonzero value becomes
        // WASM_RT_TRAP_UNCAUGHT_EXCEPTION.
        default: return WASM_RT_TRAP_UNCAUGHT_EXCEPTION;
    }
}
