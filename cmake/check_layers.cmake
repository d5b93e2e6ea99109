# Fails when a source file includes a project header of a layer above its own, so that a job's
# way through tarnid-parse runs one way: cli -> driver -> stages -> analysis -> result ->
# text helpers -> base. Files of one layer may include each other.
# Usage: cmake -DSOURCE_DIR=<dir with the layer directories> -P check_layers.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

# Lowest first; directories of one layer are joined by ':'. "." is the files directly in
# SOURCE_DIR except main.cpp, which is the top.
set(LAYERS
  "json"
  "."
  "js"
  "textutil:lang"
  "result"
  "wasm_grammar"
  "analysis"
  "outline:shape:clone:symbols:identifiers"
  "driver"
  "cli"
  "main")

function(layer_of path out)
  if(path STREQUAL "main.cpp")
    set(dir "main")
  elseif(path MATCHES "^([^/]+)/")
    set(dir "${CMAKE_MATCH_1}")
  else()
    set(dir ".")
  endif()
  set(index 0)
  foreach(layer IN LISTS LAYERS)
    string(REPLACE ":" ";" members "${layer}")
    foreach(member IN LISTS members)
      if(member STREQUAL dir)
        set(${out} ${index} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(failures "")
foreach(file IN LISTS files)
  layer_of("${file}" own)
  if(own EQUAL -1)
    string(APPEND failures "\n  ${file}: its directory has no layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT EXISTS "${SOURCE_DIR}/${header}")
      continue()  # not one of ours (generated or third-party)
    endif()
    layer_of("${header}" theirs)
    if(theirs GREATER own)
      string(APPEND failures "\n  ${file} includes ${header}, a layer above its own")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "layer order broken:${failures}")
endif()
