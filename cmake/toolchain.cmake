# Compiler flags, the cache and the precompiled header.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  message(FATAL_ERROR "g++ 12 miscompiles temporaries in co_await expressions, which every screen relies on. "
                      "Build with clang-19: run ./play or ./check.")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Thin archives: editing one file does not copy every object of its library.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "")

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-missing-designated-field-initializers
                    -Wno-unused-parameter -Wno-sign-compare -gline-tables-only -fdebug-compilation-dir=.)
add_link_options(-fuse-ld=mold)

if(KEST_SANITIZE)
  add_compile_options(-fsanitize=${KEST_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KEST_SANITIZE})
  if(KEST_SANITIZE MATCHES "address")
    # Calls in place of inline checks: a third less to compile and link.
    add_compile_options(-fsanitize-address-outline-instrumentation -fno-sanitize=vptr,function)
  endif()
  # The code under test runs four times as fast at -O1 for half as much compiling again; the tests' own files stay
  # at -O0 (tests/CMakeLists.txt), since they cost more than twice as much to optimise and run for little of the time.
  add_compile_options(-O1)
else()
  add_compile_options(-O2)
endif()

# Sources may be compiled in batches of about this many, so that the headers and templates that they share are
# compiled once a batch rather than once a file. At -O1 eight a batch take an eighth off a cold build but make an edit
# compile eight times as long, so each file is compiled alone unless this is set.
set(KEST_UNITY_BATCH 0 CACHE STRING "Sources compiled together in one batch; 0 for none")

# Paths are made relative to the checkout, so that every worktree hits the same cache.
find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_PCH_EXTSUM=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

# Headers of ours in a precompiled header still warn: CMake would mark them as the system's.
set(CMAKE_PCH_PROLOGUE "")
# The precompiled header holds absolute paths, so the cache is given a checksum of its source to compare instead.
set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
set(KEST_PCH_SOURCE ${CMAKE_SOURCE_DIR}/src/engine/pch.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KEST_PCH_SOURCE})
file(SHA256 ${KEST_PCH_SOURCE} pch_sum)
file(STRINGS ${KEST_PCH_SOURCE} pch_headers REGEX "^#include")
list(TRANSFORM pch_headers REPLACE "^#include " "")
file(CONFIGURE OUTPUT pch.cpp CONTENT "")

# A package update may change a system header that a precompiled header holds and give it an older time than the
# precompiled header's: the build would miss it, and the compiler would refuse the precompiled header. So each
# precompiled header keeps the list of what it read (cmake/pch-compile), which is compared at every build
# (cmake/system-headers), and it includes a stamp of its own, which that writes anew when the list is out of date. The
# cache's checksum of it follows its stamp.

# kest_pch(TARGET SUM): a precompiled header of the standard library's headers, and whatever the caller adds, whose
# checksum for the cache is SUM and its stamp.
function(kest_pch target sum)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
  file(CONFIGURE OUTPUT ${folder}/cmake_pch.hxx.pch.sum.base CONTENT "${sum}")
  set(stamp ${folder}/system_headers.h)
  if(NOT EXISTS ${stamp})
    file(WRITE ${stamp} "")
  endif()
  set_property(GLOBAL APPEND PROPERTY kest_pch_stamps ${stamp})
  add_library(${target} OBJECT ${CMAKE_BINARY_DIR}/pch.cpp)
  target_precompile_headers(${target} PRIVATE ${pch_headers} ${stamp})
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/pch-compile)
  add_dependencies(${target} kest_system_headers)
endfunction()

# Once every precompiled header is known: the build must know each stamp as written here, to compare after it ran.
function(kest_stamp_system_headers)
  get_property(stamps GLOBAL PROPERTY kest_pch_stamps)
  add_custom_target(kest_system_headers COMMAND ${CMAKE_SOURCE_DIR}/cmake/system-headers ${CMAKE_SOURCE_DIR}
    BYPRODUCTS ${stamps} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} COMMENT "Stamping the system headers" VERBATIM)
endfunction()
cmake_language(DEFER CALL kest_stamp_system_headers)

kest_pch(kest_pch ${pch_sum})

# Under the sanitizers, what does little at run time is compiled without optimising (kest_unoptimised), which takes a
# precompiled header made the same way.
if(KEST_SANITIZE)
  kest_pch(kest_light_pch "${pch_sum} at -O0")
  target_compile_options(kest_light_pch PRIVATE -O0)
endif()

# kest_sources(VAR FOLDER...): the .cpp files below those folders, entry points aside.
function(kest_sources var)
  list(TRANSFORM ARGN APPEND /*.cpp)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# kest_batch(TARGET [LAYER...]): once the folder is read, compiles the target's sources in batches, each file going to
# the batch that a hash of its path picks. A new file then changes one batch alone, and the files of one folder, which
# tend to name their helpers alike, are spread apart. A batch names its files by relative paths, so that each checkout
# makes the same batch and hits the same cache. Generated files, those with flags of their own and those marked
# SKIP_UNITY_BUILD_INCLUSION are compiled alone: each field table takes as long as a batch.
# Each LAYER is an expression for folders under src/: a batch holds files of one layer, in a folder named after the
# layer's first, so that its object shows what the layer needs of the others.
function(kest_batch target)
  if(KEST_UNITY_BATCH GREATER 0)
    set_property(GLOBAL PROPERTY kest_layers_${target} ${ARGN})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kest_make_batches [[${target}]])")
  endif()
endfunction()

function(kest_make_batches target)
  get_property(layers GLOBAL PROPERTY kest_layers_${target})
  if(NOT layers)
    set(layers ".*")
  endif()
  get_target_property(sources ${target} SOURCES)
  set(kept)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source NORMALIZE)
    set(own)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(own ${value})
      endif()
    endforeach()
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE name)
    string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder ${name})
    set(layer -1)
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^${CMAKE_BINARY_DIR}/" AND NOT own)
      list(LENGTH layers count)
      math(EXPR last "${count} - 1")
      foreach(index RANGE ${last})
        list(GET layers ${index} pattern)
        if(folder MATCHES "^(${pattern})$")
          set(layer ${index})
          break()
        endif()
      endforeach()
    endif()
    if(layer EQUAL -1)
      list(APPEND kept ${source})
    else()
      list(APPEND layer_${layer} ${name})
    endif()
  endforeach()

  set(index 0)
  foreach(pattern IN LISTS layers)
    set(folder ${CMAKE_BINARY_DIR}/batches/${target})
    if(NOT pattern STREQUAL ".*")
      string(REGEX REPLACE "\\|.*" "" first ${pattern})
      string(APPEND folder /${first})
    endif()
    kest_write_batches(${folder} "${layer_${index}}")
    list(APPEND kept ${batches})
    math(EXPR index "${index} + 1")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# kest_write_batches(FOLDER NAMES): writes the batches of those sources, named from the checkout, and sets `batches`
# to their files; a lone source is kept as it is.
function(kest_write_batches folder names)
  list(LENGTH names count)
  if(count LESS 2)
    list(TRANSFORM names PREPEND ${CMAKE_SOURCE_DIR}/)
    set(batches ${names} PARENT_SCOPE)
    return()
  endif()
  math(EXPR count "(${count} + ${KEST_UNITY_BATCH} - 1) / ${KEST_UNITY_BATCH}")
  foreach(name IN LISTS names)
    string(MD5 hash ${name})
    string(SUBSTRING ${hash} 0 7 hash)
    math(EXPR batch "0x${hash} % ${count}")
    file(RELATIVE_PATH path ${folder} ${CMAKE_SOURCE_DIR}/${name})
    string(APPEND batch_${batch} "#include \"${path}\"\n")
  endforeach()
  set(files)
  math(EXPR last "${count} - 1")
  foreach(batch RANGE ${last})
    if(DEFINED batch_${batch})
      file(CONFIGURE OUTPUT ${folder}/${batch}.cpp CONTENT "${batch_${batch}}")
      list(APPEND files ${folder}/${batch}.cpp)
    endif()
  endforeach()
  set(batches ${files} PARENT_SCOPE)
endfunction()

# kest_library(NAME FOLDER...)
function(kest_library name)
  kest_sources(sources ${ARGN})
  add_library(${name} STATIC ${sources} ${CMAKE_BINARY_DIR}/pch.cpp)
  target_precompile_headers(${name} REUSE_FROM kest_pch)
  kest_batch(${name})
endfunction()

# kest_program(NAME SOURCE...)
function(kest_program name)
  add_executable(${name} ${ARGN})
  target_precompile_headers(${name} REUSE_FROM kest_pch)
  kest_batch(${name})
endfunction()

# kest_unoptimised(TARGET REGEX): under the sanitizers, the target's sources whose paths match REGEX, or their batches,
# are compiled at -O0. Once batches are made, a batch's path names its layer's first folder.
function(kest_unoptimised target regex)
  if(NOT KEST_SANITIZE)
    return()
  endif()
  if(KEST_UNITY_BATCH GREATER 0)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kest_make_unoptimised [[${target}]] [[${regex}]])")
  else()
    kest_make_unoptimised(${target} ${regex})
  endif()
endfunction()

function(kest_make_unoptimised target regex)
  get_target_property(light ${target} KEST_LIGHT_PCH)
  if(NOT light)
    set(light kest_light_pch)
  endif()
  get_target_property(listed ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(sources)
  foreach(source IN LISTS listed)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE)
    if(source MATCHES "${regex}")
      list(APPEND sources ${source})
    endif()
  endforeach()
  get_target_property(pch_folder ${light} BINARY_DIR)
  set(pch ${pch_folder}/CMakeFiles/${light}.dir/cmake_pch.hxx.pch)
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                              COMPILE_OPTIONS "-O0;-Winvalid-pch;-Xclang;-include-pch;-Xclang;${pch}" OBJECT_DEPENDS ${pch})
  add_dependencies(${target} ${light})
endfunction()

# kest_shared_headers(TARGET HEADER...): under the sanitizers, the target's precompiled header holds these headers of
# ours too, besides the standard library's. Most of its files include them, and parsing them was two fifths of their
# compiling. Call it before kest_unoptimised. The optimised build keeps the lighter header, so that a file that lacks
# an include of these still fails there. The cache checks the headers themselves, which each object's dependencies list.
function(kest_shared_headers target)
  if(NOT KEST_SANITIZE)
    return()
  endif()
  set(headers ${ARGN})
  list(TRANSFORM headers REPLACE "(.+)" "<\\1>")
  foreach(level IN ITEMS O1 O0)
    set(pch ${target}_pch)
    if(level STREQUAL "O0")
      set(pch ${target}_light_pch)
    endif()
    kest_pch(${pch} "${pch_sum} at -${level} with ${ARGN}")
    target_precompile_headers(${pch} PRIVATE ${headers})
    target_include_directories(${pch} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_options(${pch} PRIVATE -${level})
    add_dependencies(${pch} kest_records)
  endforeach()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${target}_pch KEST_LIGHT_PCH
                        ${target}_light_pch)
endfunction()
