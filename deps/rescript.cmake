# The rescript grammar has no published C sources, only a WebAssembly build (npm tree-sitter-wasms).
# wasm2c translates that module to C at build time; tarnid-parse/src/wasm_grammar/ hosts it and
# copies a native TSLanguage out of its linear memory. Nothing generated is committed.

set(RESCRIPT_WASM ${NODE_MODULES}/tree-sitter-wasms/out/tree-sitter-rescript.wasm)
if(NOT EXISTS ${RESCRIPT_WASM})
  message(FATAL_ERROR "${RESCRIPT_WASM} is missing: run scripts/bootstrap first")
endif()
find_program(WASM2C_TOOL NAMES wasm2c REQUIRED)
find_program(WASM_OBJDUMP_TOOL NAMES wasm-objdump REQUIRED)
find_path(WASM_RT_IMPL_DIR wasm-rt-impl.c PATHS /usr/share/wabt/wasm2c /usr/src/wasm2c REQUIRED NO_DEFAULT_PATH)

# The module's dynamic-linking section: how much linear memory and how many table slots it needs.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RESCRIPT_WASM})
execute_process(COMMAND ${WASM_OBJDUMP_TOOL} -x -j dylink ${RESCRIPT_WASM}
                OUTPUT_VARIABLE dylink RESULT_VARIABLE rc)
set(dylink_defines)
foreach(field mem_size mem_p2align table_size)
  if(NOT rc EQUAL 0 OR NOT dylink MATCHES "${field} *: *([0-9]+)")
    message(FATAL_ERROR "no dynamic-linking ${field} in ${RESCRIPT_WASM}")
  endif()
  string(TOUPPER ${field} upper)
  list(APPEND dylink_defines RESCRIPT_DYLINK_${upper}=${CMAKE_MATCH_1})
endforeach()

set(RESCRIPT_GEN_DIR ${CMAKE_BINARY_DIR}/rescript-wasm)
add_custom_command(
  OUTPUT ${RESCRIPT_GEN_DIR}/rescript_wasm.c ${RESCRIPT_GEN_DIR}/rescript_wasm.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RESCRIPT_GEN_DIR}
  COMMAND ${WASM2C_TOOL} ${RESCRIPT_WASM} -n rescript -o ${RESCRIPT_GEN_DIR}/rescript_wasm.c
  # A defect of the grammar's scanner, mended in the translation (the patch explains it).
  COMMAND patch -p1 --quiet --no-backup-if-mismatch -r - -i ${DEPS_DIR}/patches/rescript-wasm.patch
  WORKING_DIRECTORY ${RESCRIPT_GEN_DIR}
  DEPENDS ${RESCRIPT_WASM} ${DEPS_DIR}/patches/rescript-wasm.patch
  COMMENT "Translating the rescript grammar from WebAssembly to C")

# Explicit bounds checks instead of guard pages and a SIGSEGV handler: the memory is an ordinary
# heap block (sanitizers see it) and a fault inside the grammar becomes a trap we can contain.
add_library(rescript_wasm STATIC
  ${RESCRIPT_GEN_DIR}/rescript_wasm.c
  ${WASM_RT_IMPL_DIR}/wasm-rt-impl.c
  ${CMAKE_SOURCE_DIR}/tarnid-parse/src/wasm_grammar/wasm_guard.c)
target_include_directories(rescript_wasm PUBLIC ${RESCRIPT_GEN_DIR} PRIVATE ${WASM_RT_IMPL_DIR})
target_compile_definitions(rescript_wasm PUBLIC WASM_RT_MEMCHECK_SIGNAL_HANDLER=0 ${dylink_defines})
set_target_properties(rescript_wasm PROPERTIES C_STANDARD 11)
target_compile_options(rescript_wasm PRIVATE -O2 -g0 -w)
# The host side needs the runtime's own TSLanguage layout, and only that of its internal headers.
file(CONFIGURE OUTPUT ${RESCRIPT_GEN_DIR}/ts_language_layout.h
     CONTENT "#pragma once\n#include <tree_sitter/api.h>\n#include \"${TS_RUNTIME_DIR}/src/parser.h\"\n")
target_link_libraries(tree_sitter_grammars PUBLIC rescript_wasm)
