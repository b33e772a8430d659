# Shared helpers for the project's targets.

# Warnings for our own code only.
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# quorvel_add_library(<target> <folder> [DEPS <targets...>])
# Every .cpp/.h below <folder> belongs to the library, so adding a class never touches CMake.
function(quorvel_add_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/CMakeLists\\.txt$")
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder whose classes are not written yet still links as a target.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  quorvel_warnings(${target})
  quorvel_precompiled_headers(${target})
  quorvel_unity_batches(${target})
endfunction()

# quorvel_precompiled_headers(<target>): the libraries share one precompiled header, made once for
# `platform`: every library is compiled with the same flags, and the Qt modules they add do not
# change what the header holds.
function(quorvel_precompiled_headers target)
  if(target STREQUAL "platform")
    target_precompile_headers(platform PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  else()
    target_precompile_headers(${target} REUSE_FROM platform)
  endif()
endfunction()

# quorvel_unity_batches(<target>): in a test build, compiles the target's .cpp files in batches of
# eight, each batch one generated file that includes its members by their path below the source
# root. CMake's own unity files name members by absolute path, which would make every clone's
# compile lines differ and defeat the shared compiler cache. Runs once the whole tree is read, so
# that per-file settings made after the target (a file's own definitions) are seen: such a file,
# or one marked SKIP_UNITY_BUILD_INCLUSION, stays on its own.
function(quorvel_unity_batches target)
  if(QUORVEL_TEST_BUILD)
    # EVAL: a deferred call's arguments would otherwise be read when it runs, not now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quorvel_write_unity_batches [[${target}]])")
  endif()
endfunction()

function(quorvel_write_unity_batches target)
  set(batch_size 8)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  set(members "")
  set(batches "")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${target_dir}/${source})
    endif()
    get_source_file_property(own_definitions ${source} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(own_definitions OR skip)
      continue()
    endif()
    list(APPEND members ${source})
    list(LENGTH members count)
    if(count EQUAL batch_size)
      quorvel_write_unity_batch(${target} "${members}" batches)
      set(members "")
    endif()
  endforeach()
  if(members)
    quorvel_write_unity_batch(${target} "${members}" batches)
  endif()
  target_sources(${target} PRIVATE ${batches})
endfunction()

function(quorvel_write_unity_batch target members batches_var)
  set(batches ${${batches_var}})
  list(LENGTH batches index)
  set(content "// Generated: a unity batch of ${target}.\n")
  foreach(member IN LISTS members)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${member})
    string(APPEND content "#include \"${relative}\"\n")
    set_source_files_properties(${member} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  set(batch ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp)
  file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
  list(APPEND batches ${batch})
  set(${batches_var} ${batches} PARENT_SCOPE)
endfunction()
