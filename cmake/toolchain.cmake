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

# Paths are made relative to the checkout, so that every worktree hits the same cache.
find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_PCH_EXTSUM=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

# The precompiled header holds absolute paths, so the cache is given a checksum of its source to compare instead.
set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
set(KEST_PCH_SOURCE ${CMAKE_SOURCE_DIR}/src/engine/pch.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KEST_PCH_SOURCE})
file(SHA256 ${KEST_PCH_SOURCE} pch_sum)
file(STRINGS ${KEST_PCH_SOURCE} pch_headers REGEX "^#include")
list(TRANSFORM pch_headers REPLACE "^#include " "")
file(CONFIGURE OUTPUT pch.cpp CONTENT "")
file(CONFIGURE OUTPUT CMakeFiles/kest_pch.dir/cmake_pch.hxx.pch.sum CONTENT ${pch_sum})
add_library(kest_pch OBJECT ${CMAKE_BINARY_DIR}/pch.cpp)
target_precompile_headers(kest_pch PRIVATE ${pch_headers})
set_target_properties(kest_pch PROPERTIES CXX_COMPILER_LAUNCHER "")

# kest_sources(VAR FOLDER...): the .cpp files below those folders, entry points aside.
function(kest_sources var)
  list(TRANSFORM ARGN APPEND /*.cpp)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# kest_library(NAME FOLDER...)
function(kest_library name)
  kest_sources(sources ${ARGN})
  add_library(${name} STATIC ${sources} ${CMAKE_BINARY_DIR}/pch.cpp)
  target_precompile_headers(${name} REUSE_FROM kest_pch)
endfunction()

# kest_program(NAME SOURCE...)
function(kest_program name)
  add_executable(${name} ${ARGN})
  target_precompile_headers(${name} REUSE_FROM kest_pch)
endfunction()
