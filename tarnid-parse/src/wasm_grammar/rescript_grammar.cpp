/*
 * Builds one instance of the translated rescript module and the native language that drives it.
 * load lays out linear memory as reserve, downward stack, module data and heap. It lays out the
 * function table as null entry, module entries, scanner exports and host lexer callbacks. It then
 * instantiates the module under the trap guard, puts the lexer mirror and serialization buffer on
 * the heap, copies the module's language out and binds it to the slot claimed first. func_types
 * registers the signature ids once per process, before any table entry is placed.
 */
#include "wasm_grammar/rescript_grammar.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "wasm_grammar/rescript_instance.h"

namespace tarnid::wasm {

namespace {

// Linear memory: [ unused | stack (grows down) | module data at __memory_base | heap --> ]
constexpr u32 kLowReserve = 1024;  // address 0 and its neighbours stay unused
// The stack is the 64 KiB below stack_top; kHeapReserve only sizes the initial memory so the heap
// starts with room before any growth.
constexpr u32 kStackSize = 64 * 1024;
constexpr u32 kHeapReserve = 64 * 1024;
constexpr u32 kPageSize = 65536;
constexpr u32 kMaxPages = 2048;  // 128 MiB
constexpr u32 kHeapAlign = 16;

// Table: [ null | the module's own entries at __table_base | scanner exports | lexer callbacks ]
constexpr u32 kTableBase = 1;
// One table slot for each scanner export and each lexer callback placed in load.
constexpr u32 kScannerSlots = 5;
constexpr u32 kLexerCallbackSlots = 5;

constexpr u32 align_up(u32 value, u32 alignment) { return (value + alignment - 1) / alignment * alignment; }

// Goes through memcpy so the address need not be aligned for a u32.
void write_u32(wasm_rt_memory_t& memory, u32 address, u32 value) { std::memcpy(memory.data + address, &value, sizeof value); }

}  // namespace

// The static initializer runs once, so the runtime and module are initialised and the seven
// signature ids registered a single time; call_table compares these same ids against the table
// entries' types.
const FuncTypes& func_types() {
    static const FuncTypes types = [] {
        wasm_rt_init();
        Z_rescript_init_module();
        FuncTypes t{};
        t.i32_to_void = wasm_rt_register_func_type(1, 0, WASM_RT_I32);
        t.i32_to_i32 = wasm_rt_register_func_type(1, 1, WASM_RT_I32, WASM_RT_I32);
        t.i32x2_to_void = wasm_rt_register_func_type(2, 0, WASM_RT_I32, WASM_RT_I32);
        t.i32x2_to_i32 = wasm_rt_register_func_type(2, 1, WASM_RT_I32, WASM_RT_I32, WASM_RT_I32);
        t.i32x3_to_i32 = wasm_rt_register_func_type(3, 1, WASM_RT_I32, WASM_RT_I32, WASM_RT_I32, WASM_RT_I32);
        t.i32x3_to_void = wasm_rt_register_func_type(3, 0, WASM_RT_I32, WASM_RT_I32, WASM_RT_I32);
        t.none_to_i32 = wasm_rt_register_func_type(0, 1, WASM_RT_I32);
        return t;
    }();
    return types;
}

// Also runs after a failed load, so the slot is released only if claimed, and the table and memory
// are freed only if allocated.
RescriptGrammar::Impl::~Impl() {
    if (slot >= 0) release_slot(slot);
    Z_rescript_free(&instance);
    if (env.table.data) wasm_rt_free_funcref_table(&env.table);
    if (env.memory.data) wasm_rt_free_memory(&env.memory);
}

std::unique_ptr<RescriptGrammar> RescriptGrammar::load() {
    const FuncTypes& types = func_types();
    auto impl = std::make_unique<Impl>();
    // The slot is claimed first so that any later early return still leaves the destructor to
    // release it; with every slot taken, no instance is built.
    impl->slot = claim_slot(impl.get());
    if (impl->slot < 0) return nullptr;

    Z_env_instance_t& env = impl->env;
    const u32 stack_top = kLowReserve + kStackSize;
    // With kLowReserve 1024 and kStackSize 65536 the stack top is 66560, already 16-aligned, so
    // memory_base stays there unless the module needs more than 16-byte alignment; a heap_start of
    // 70000 would ask for ceil(135536 / 65536) = 3 initial pages.
    const u32 memory_base = align_up(stack_top, std::max<u32>(kHeapAlign, 1u << RESCRIPT_DYLINK_MEM_P2ALIGN));
    const u32 data_end = memory_base + RESCRIPT_DYLINK_MEM_SIZE;
    const u32 heap_start = align_up(data_end, kHeapAlign);
    wasm_rt_allocate_memory(&env.memory, align_up(heap_start + kHeapReserve, kPageSize) / kPageSize, kMaxPages);
    if (!env.memory.data) return nullptr;
    impl->heap.emplace(env.memory, heap_start, kMaxPages);
    env.stack_pointer = stack_top;
    env.memory_base = memory_base;
    env.table_base = kTableBase;
    env.host = impl.get();

    // The table's initial size equals its maximum, so every index placed below is fixed before
    // instantiation.
    const u32 scanner_base = kTableBase + RESCRIPT_DYLINK_TABLE_SIZE;
    const u32 callback_base = scanner_base + kScannerSlots;
    const u32 table_size = callback_base + kLexerCallbackSlots;
    wasm_rt_allocate_funcref_table(&env.table, table_size, table_size);
    if (!env.table.data) return nullptr;
    // place stores one typed entry and returns its index, which the GOT and the lexer mirror then
    // hold as that function's address.
    auto place = [&](u32 index, u32 type, auto* function, void* instance) {
        env.table.data[index] = {type, reinterpret_cast<wasm_rt_function_ptr_t>(function), instance};
        return index;
    };
    Z_rescript_instance_t* instance = &impl->instance;
    impl->got.create = place(scanner_base + 0, types.none_to_i32, Z_rescriptZ_tree_sitter_rescript_external_scanner_create, instance);
    impl->got.destroy = place(scanner_base + 1, types.i32_to_void, Z_rescriptZ_tree_sitter_rescript_external_scanner_destroy, instance);
    impl->got.scan = place(scanner_base + 2, types.i32x3_to_i32, Z_rescriptZ_tree_sitter_rescript_external_scanner_scan, instance);
    impl->got.serialize =
        place(scanner_base + 3, types.i32x2_to_i32, Z_rescriptZ_tree_sitter_rescript_external_scanner_serialize, instance);
    impl->got.deserialize =
        place(scanner_base + 4, types.i32x3_to_void, Z_rescriptZ_tree_sitter_rescript_external_scanner_deserialize, instance);
    // The lexer callbacks get &env as their instance, which is how host_of finds the Impl behind a
    // call.
    const u32 advance = place(callback_base + 0, types.i32x2_to_void, host_lexer_advance, &env);
    const u32 mark_end = place(callback_base + 1, types.i32_to_void, host_lexer_mark_end, &env);
    const u32 get_column = place(callback_base + 2, types.i32_to_i32, host_lexer_get_column, &env);
    const u32 at_range_start = place(callback_base + 3, types.i32_to_i32, host_lexer_is_at_included_range_start, &env);
    const u32 eof = place(callback_base + 4, types.i32_to_i32, host_lexer_eof, &env);

    // Instantiation copies the data and the table entries; the constructors apply the data
    // relocations (they call __wasm_apply_data_relocs themselves, so it must not run twice).
    u32 language_address = 0;
    auto start = [&] {
        Z_rescript_instantiate(instance, &impl->got, &env);
        Z_rescriptZ___wasm_call_ctors(instance);
        language_address = Z_rescriptZ_tree_sitter_rescript(instance);
    };
    // A trap during instantiation or the constructors makes run record a fault and return false,
    // and load returns null.
    if (!impl->run(start)) return nullptr;

    // The heap zeroes both blocks, so the mirror's last word, the log callback, stays 0; the heap
    // starts above address 0, so a 0 address means allocation failed.
    impl->lexer_address = impl->heap->allocate(lexer32::kSize);
    impl->buffer_address = impl->heap->allocate(TREE_SITTER_SERIALIZATION_BUFFER_SIZE);
    if (!impl->lexer_address || !impl->buffer_address) return nullptr;
    write_u32(env.memory, impl->lexer_address + lexer32::kAdvance, advance);
    write_u32(env.memory, impl->lexer_address + lexer32::kMarkEnd, mark_end);
    write_u32(env.memory, impl->lexer_address + lexer32::kGetColumn, get_column);
    write_u32(env.memory, impl->lexer_address + lexer32::kIsAtIncludedRangeStart, at_range_start);
    write_u32(env.memory, impl->lexer_address + lexer32::kEof, eof);

    impl->copied = CopiedLanguage::copy({env.memory.data, env.memory.size}, language_address, data_end);
    if (!impl->copied) return nullptr;
    // Binding comes only once copied exists, because the trampolines read copied->entry_points on
    // every call.
    bind_trampolines(impl->slot, impl->copied->language, impl->copied->entry_points);
    return std::unique_ptr<RescriptGrammar>(new RescriptGrammar(std::move(impl)));
}

RescriptGrammar::RescriptGrammar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RescriptGrammar::~RescriptGrammar() = default;

const TSLanguage* RescriptGrammar::language() const { return &impl_->copied->language; }
const std::string& RescriptGrammar::fault() const { return impl_->fault; }

}  // namespace tarnid::wasm
