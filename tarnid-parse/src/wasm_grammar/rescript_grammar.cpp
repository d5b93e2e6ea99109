#include "wasm_grammar/rescript_grammar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "wasm_grammar/rescript_instance.h"
#include "wasm_grammar/wasm_guard.h"

namespace tarnid::wasm {

namespace {

// Linear memory: [ unused | stack (grows down) | module data at __memory_base | heap --> ]
constexpr u32 kLowReserve = 1024;  // address 0 and its neighbours stay unused
constexpr u32 kStackSize = 64 * 1024;
constexpr u32 kHeapReserve = 64 * 1024;
constexpr u32 kPageSize = 65536;
constexpr u32 kMaxPages = 2048;  // 128 MiB
constexpr u32 kHeapAlign = 16;

// Table: [ null | the module's own entries at __table_base | scanner exports | lexer callbacks ]
constexpr u32 kTableBase = 1;
constexpr u32 kScannerSlots = 5;
constexpr u32 kLexerCallbackSlots = 5;

constexpr u32 align_up(u32 value, u32 alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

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

// Native entry points cannot carry a context, so each live instance owns one slot and the
// language it hands out points at that slot's trampolines.
constexpr std::size_t kSlots = 16;
std::array<RescriptGrammar::Impl*, kSlots> g_slots{};
std::mutex g_slots_mutex;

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

struct SlotEntryPoints {
    bool (*lex_main)(TSLexer*, TSStateId);
    bool (*lex_keyword)(TSLexer*, TSStateId);
    void* (*create)();
    void (*destroy)(void*);
    bool (*scan)(void*, TSLexer*, const bool*);
    unsigned (*serialize)(void*, char*);
    void (*deserialize)(void*, const char*, unsigned);
};

template <std::size_t... S>
constexpr std::array<SlotEntryPoints, kSlots> make_slot_entry_points(std::index_sequence<S...>) {
    return {{{Trampolines<S>::lex_main, Trampolines<S>::lex_keyword, Trampolines<S>::create, Trampolines<S>::destroy,
              Trampolines<S>::scan, Trampolines<S>::serialize, Trampolines<S>::deserialize}...}};
}
constexpr std::array<SlotEntryPoints, kSlots> kSlotEntryPoints = make_slot_entry_points(std::make_index_sequence<kSlots>{});

void bind_trampolines(std::size_t slot, TSLanguage& language, const LanguageEntryPoints& entry) {
    const SlotEntryPoints& e = kSlotEntryPoints[slot];
    language.lex_fn = e.lex_main;
    language.keyword_lex_fn = entry.lex_keyword ? e.lex_keyword : nullptr;
    if (language.external_token_count > 0) {
        language.external_scanner.create = e.create;
        language.external_scanner.destroy = e.destroy;
        language.external_scanner.scan = e.scan;
        language.external_scanner.serialize = e.serialize;
        language.external_scanner.deserialize = e.deserialize;
    }
}

int claim_slot(RescriptGrammar::Impl* impl) {
    std::lock_guard lock(g_slots_mutex);
    for (std::size_t i = 0; i < kSlots; ++i)
        if (!g_slots[i]) {
            g_slots[i] = impl;
            return static_cast<int>(i);
        }
    return -1;
}

void write_u32(wasm_rt_memory_t& memory, u32 address, u32 value) { std::memcpy(memory.data + address, &value, sizeof value); }

}  // namespace

template <class Body>
bool RescriptGrammar::Impl::run(Body& body) {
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

RescriptGrammar::Impl::~Impl() {
    if (slot >= 0) {
        std::lock_guard lock(g_slots_mutex);
        g_slots[static_cast<std::size_t>(slot)] = nullptr;
    }
    Z_rescript_free(&instance);
    if (env.table.data) wasm_rt_free_funcref_table(&env.table);
    if (env.memory.data) wasm_rt_free_memory(&env.memory);
}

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

std::unique_ptr<RescriptGrammar> RescriptGrammar::load() {
    const FuncTypes& types = func_types();
    auto impl = std::make_unique<Impl>();
    impl->slot = claim_slot(impl.get());
    if (impl->slot < 0) return nullptr;

    Z_env_instance_t& env = impl->env;
    const u32 stack_top = kLowReserve + kStackSize;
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

    const u32 scanner_base = kTableBase + RESCRIPT_DYLINK_TABLE_SIZE;
    const u32 callback_base = scanner_base + kScannerSlots;
    const u32 table_size = callback_base + kLexerCallbackSlots;
    wasm_rt_allocate_funcref_table(&env.table, table_size, table_size);
    if (!env.table.data) return nullptr;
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
    if (!impl->run(start)) return nullptr;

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
    bind_trampolines(static_cast<std::size_t>(impl->slot), impl->copied->language, impl->copied->entry_points);
    return std::unique_ptr<RescriptGrammar>(new RescriptGrammar(std::move(impl)));
}

RescriptGrammar::RescriptGrammar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RescriptGrammar::~RescriptGrammar() = default;

const TSLanguage* RescriptGrammar::language() const { return &impl_->copied->language; }
const std::string& RescriptGrammar::fault() const { return impl_->fault; }

}  // namespace tarnid::wasm
