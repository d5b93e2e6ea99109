# Compiles the tree-sitter runtime and the grammar sources that `npm ci` placed in deps/node_modules.
# Each grammar becomes one relocatable object in which only `tree_sitter_*` names stay global, so
# the generic helper names some scanners export can never clash at link time.

set(DEPS_DIR ${CMAKE_SOURCE_DIR}/deps)
set(NODE_MODULES ${DEPS_DIR}/node_modules)
if(NOT EXISTS ${NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib/src/lib.c)
  message(FATAL_ERROR "deps/node_modules is missing: run scripts/bootstrap first")
endif()

# key | package dir | sources (comma separated) | patch or - | extra C/C++ defines (comma separated) or -
set(TARNID_GRAMMARS
  "c|tree-sitter-c|src/parser.c|-|-"
  "go|tree-sitter-go|src/parser.c|-|-"
  "tsx|tree-sitter-typescript|tsx/src/parser.c,tsx/src/scanner.c|-|-"
  "cpp|tree-sitter-cpp|src/parser.c,src/scanner.c|-|-"
  "php|tree-sitter-php|php/src/parser.c,php/src/scanner.c|-|-"
  "lua|tree-sitter-lua|src/parser.c,src/scanner.c|lua.patch|-"
  "zig|@tree-sitter-grammars/tree-sitter-zig|src/parser.c|-|-"
  "css|tree-sitter-css|src/parser.c,src/scanner.c|-|-"
  "vue|tree-sitter-vue|src/parser.c,src/scanner.cc|-|tree_sitter_html_external_scanner_create=tree_sitter_vue_html_scanner_create,tree_sitter_html_external_scanner_destroy=tree_sitter_vue_html_scanner_destroy,tree_sitter_html_external_scanner_scan=tree_sitter_vue_html_scanner_scan,tree_sitter_html_external_scanner_serialize=tree_sitter_vue_html_scanner_serialize,tree_sitter_html_external_scanner_deserialize=tree_sitter_vue_html_scanner_deserialize,Tag=VueHtmlTag,TagType=VueHtmlTagType"
  "elm|@elm-tooling/tree-sitter-elm|src/parser.c,src/scanner.c|-|-"
  "swift|tree-sitter-swift|src/parser.c,src/scanner.c|swift.patch|-"
  "scala|tree-sitter-scala|src/parser.c,src/scanner.c|-|-"
  "ocaml|tree-sitter-ocaml|grammars/ocaml/src/parser.c,grammars/ocaml/src/scanner.c|-|-"
  "elisp|tree-sitter-elisp|src/parser.c|-|-"
  "julia|tree-sitter-julia|src/parser.c,src/scanner.c|-|-"
  "python|tree-sitter-python|src/parser.c,src/scanner.c|python.patch|-"
  "kotlin|tree-sitter-kotlin|src/parser.c,src/scanner.c|kotlin.patch|-"
  "elixir|tree-sitter-elixir|src/parser.c,src/scanner.c|-|-"
  "tlaplus|@tlaplus/tree-sitter-tlaplus|src/parser.c,src/scanner.c|tlaplus.patch|-"
  "solidity|tree-sitter-solidity|src/parser.c|-|-"
  "javascript|tree-sitter-javascript|src/parser.c,src/scanner.c|-|-"
  "rust|tree-sitter-rust|src/parser.c,src/scanner.c|-|-"
  "java|tree-sitter-java|src/parser.c|-|-"
  "ruby|tree-sitter-ruby|src/parser.c,src/scanner.c|ruby.patch|-"
  "dart|@sengac/tree-sitter-dart|src/parser.c,src/scanner.c|-|-"
  "bash|tree-sitter-bash|src/parser.c,src/scanner.c|-|-"
  "objc|tree-sitter-objc|src/parser.c|-|-"
  "html|tree-sitter-html|src/parser.c,src/scanner.c|-|-"
  "json|tree-sitter-json|src/parser.c|-|-"
  "toml|@tree-sitter-grammars/tree-sitter-toml|src/parser.c,src/scanner.c|-|-"
  "yaml|@tree-sitter-grammars/tree-sitter-yaml|src/parser.c,src/scanner.c|yaml.patch|-"
  "csharp|tree-sitter-c-sharp|src/parser.c,src/scanner.c|-|-"
)

# The runtime, C11, with the project's sanitizer flags when a sanitizer preset is active.
set(TS_RUNTIME_DIR ${NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib)
# Compiled from a patched copy in the build tree (the query cursor looks up a node's field, sibling
# and parent facts only when a pattern step needs them, skips the states that began too far above
# it to advance, and counts depths and capture lists in 32 bits; the cursor's sibling step is
# inlined; while the lexer skips unrecognised characters it looks at the parse's budget too, since
# one lex step can rescan for minutes there); the installed package stays pristine.
set(TS_RUNTIME_PATCH ${DEPS_DIR}/patches/tree-sitter-runtime.patch)
set(TS_RUNTIME_COPY ${CMAKE_BINARY_DIR}/runtime-src)
if(NOT EXISTS ${TS_RUNTIME_COPY}/.patched OR ${TS_RUNTIME_PATCH} IS_NEWER_THAN ${TS_RUNTIME_COPY}/.patched)
  file(REMOVE_RECURSE ${TS_RUNTIME_COPY})
  file(COPY ${TS_RUNTIME_DIR}/src DESTINATION ${TS_RUNTIME_COPY})
  execute_process(COMMAND patch -p1 --quiet -i ${TS_RUNTIME_PATCH}
                  WORKING_DIRECTORY ${TS_RUNTIME_COPY} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tree-sitter-runtime.patch does not apply to the runtime")
  endif()
  file(TOUCH ${TS_RUNTIME_COPY}/.patched)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TS_RUNTIME_PATCH})
add_library(tree_sitter_runtime STATIC ${TS_RUNTIME_COPY}/src/lib.c)
target_include_directories(tree_sitter_runtime SYSTEM PUBLIC ${TS_RUNTIME_DIR}/include PRIVATE ${TS_RUNTIME_COPY}/src)
target_compile_definitions(tree_sitter_runtime PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
set_target_properties(tree_sitter_runtime PROPERTIES C_STANDARD 11 POSITION_INDEPENDENT_CODE OFF)
# -O3: 2.4% fewer instructions in parsing and about 4% less processor time than -O2, measured.
target_compile_options(tree_sitter_runtime PRIVATE -O3 -w)
target_link_libraries(tree_sitter_runtime PRIVATE project_sanitizers)

find_program(OBJCOPY_TOOL NAMES objcopy REQUIRED)
set(GRAMMAR_OBJECTS)
set(GRAMMAR_KEYS)
foreach(row IN LISTS TARNID_GRAMMARS)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 key)
  list(GET fields 1 pkg)
  list(GET fields 2 sources)
  list(GET fields 3 patch)
  list(GET fields 4 defines)
  string(REPLACE "," ";" sources "${sources}")
  set(pkg_dir ${NODE_MODULES}/${pkg})

  if(NOT patch STREQUAL "-")
    # Patched grammars are compiled from a copy in the build tree; the installed package stays pristine.
    set(copy_dir ${CMAKE_BINARY_DIR}/grammar-src/${key})
    set(stamp ${copy_dir}/.patched)
    if(NOT EXISTS ${stamp} OR ${DEPS_DIR}/patches/${patch} IS_NEWER_THAN ${stamp})
      file(REMOVE_RECURSE ${copy_dir})
      file(COPY ${pkg_dir}/src DESTINATION ${copy_dir})
      execute_process(COMMAND patch -p1 --quiet -i ${DEPS_DIR}/patches/${patch}
                      WORKING_DIRECTORY ${copy_dir} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "patch ${patch} does not apply to ${pkg}")
      endif()
      file(TOUCH ${stamp})
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEPS_DIR}/patches/${patch})
    set(pkg_dir ${copy_dir})
  endif()

  set(abs_sources)
  set(include_dir)
  foreach(src IN LISTS sources)
    list(APPEND abs_sources ${pkg_dir}/${src})
    get_filename_component(dir ${pkg_dir}/${src} DIRECTORY)
    set(include_dir ${dir})
  endforeach()

  set(obj_lib grammar_${key}_objects)
  add_library(${obj_lib} OBJECT ${abs_sources})
  target_include_directories(${obj_lib} PRIVATE ${include_dir})
  # No debug info for generated code: it is large, and without it ccache can share the objects
  # between build directories.
  target_compile_options(${obj_lib} PRIVATE -O2 -g0 -w)
  set_target_properties(${obj_lib} PROPERTIES C_STANDARD 11 CXX_STANDARD 14)
  if(NOT defines STREQUAL "-")
    string(REPLACE "," ";" defines "${defines}")
    target_compile_definitions(${obj_lib} PRIVATE ${defines})
  endif()

  set(merged ${CMAKE_BINARY_DIR}/grammar-objects/grammar_${key}.o)
  # A C++ scanner keeps its symbols: localising COMDAT members of C++ objects is unsafe, and its
  # clashing names are renamed by the defines above instead.
  set(localise ${OBJCOPY_TOOL} --wildcard --keep-global-symbol=tree_sitter_* ${merged})
  if(sources MATCHES "\\.cc")
    set(localise ${CMAKE_COMMAND} -E true)
  endif()
  add_custom_command(
    OUTPUT ${merged}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/grammar-objects
    COMMAND ${CMAKE_LINKER} -r -o ${merged} $<TARGET_OBJECTS:${obj_lib}>
    COMMAND ${localise}
    DEPENDS $<TARGET_OBJECTS:${obj_lib}>
    COMMAND_EXPAND_LISTS
    COMMENT "Merging grammar ${key}")
  list(APPEND GRAMMAR_OBJECTS ${merged})
  list(APPEND GRAMMAR_KEYS ${key})
endforeach()

set_source_files_properties(${GRAMMAR_OBJECTS} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
add_library(tree_sitter_grammars STATIC ${GRAMMAR_OBJECTS})
set_target_properties(tree_sitter_grammars PROPERTIES LINKER_LANGUAGE CXX)
