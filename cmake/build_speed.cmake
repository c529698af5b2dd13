# What keeps the build fast: ccache when it is installed, precompiled heavy headers where it is not.
#
# ccache hashes source paths relative to the source folder, so a fresh clone in another folder hits
# the objects an earlier clone compiled. A precompiled header defeats it: GCC writes a different
# .gch file every time it builds one, and every compile that includes it then misses the cache. So
# the heavy headers (GoogleTest, Qt Widgets, nlohmann-json) are precompiled only when ccache is not
# used; QS_PCH chooses otherwise.

find_program(QS_CCACHE ccache)
if(QS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1 ${QS_CCACHE})
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(qs_pch_default OFF)
else()
  set(qs_pch_default ON)
endif()
option(QS_PCH "Precompile the heavy headers of the tests, the CLI and the desktop program"
       ${qs_pch_default})

# Precompiles the heavy `headers` a target of many files includes.
function(qs_precompile target)
  cmake_parse_arguments(PCH "" "" "HEADERS" ${ARGN})
  if(QS_PCH)
    target_precompile_headers(${target} PRIVATE ${PCH_HEADERS})
  endif()
endfunction()

# Test code is compiled for debugging rather than speed: a test file then compiles in about half the
# time, while the layers it tests keep the optimisation of their build. (-Og still defines
# __OPTIMIZE__, which the fortified libc calls need.)
function(qs_test_code target)
  target_compile_options(${target} PRIVATE -Og)
endfunction()
