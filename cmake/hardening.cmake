# Warnings, hardening and sanitizers for the project's own code. Third-party headers (GTest, Qt,
# libpcap) come in through imported targets or the compiler's own search path, so they are system
# headers and never trip these warnings.

option(QS_WERROR "Treat compiler warnings as errors" OFF)
option(QS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_compile_options(-Wall -Wextra -Wformat=2 -Wshadow -Wold-style-cast -Wnon-virtual-dtor
                    -Woverloaded-virtual -Wcast-align)
if(QS_WERROR)
  add_compile_options(-Werror)
endif()

# The programs carry file capabilities: position independent, full RELRO, stack protector and
# control-flow protection everywhere, and fortified libc calls where the optimiser can check sizes
# (glibc only fortifies optimised code, and the sanitizers check those calls themselves).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(NOT QS_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
endif()
add_link_options(LINKER:-z,relro,-z,now)

if(QS_SANITIZE)
  set(QS_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
  add_compile_options(${QS_SANITIZE_FLAGS})
  add_link_options(${QS_SANITIZE_FLAGS})
endif()

# Once every target is defined: a test that inspects the programs with readelf, and one that shows
# the inspection naming each missing property of a program built without hardening.
function(qs_add_hardening_tests)
  if(QS_SANITIZE OR NOT TARGET quillstream-cli)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(check ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_hardening.py)
  set(programs)
  foreach(name quillstream-cli quillstream-sim quillstream-probe quillstream-link quillstream)
    if(TARGET ${name})
      list(APPEND programs $<TARGET_FILE:${name}>)
    endif()
  endforeach()
  # glibc fortifies optimised code only.
  set(without)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(without --without=fortify)
  endif()
  add_test(NAME hardening_check COMMAND ${check} ${without} ${programs})
  add_executable(unhardened_fixture tests/hardening/unhardened_main.cpp)
  set_target_properties(unhardened_fixture PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  # -Wp: CMake drops a repeated -U_FORTIFY_SOURCE, which would leave the project's fortify on.
  target_compile_options(unhardened_fixture PRIVATE -fno-stack-protector -Wp,-U_FORTIFY_SOURCE)
  target_link_options(unhardened_fixture PRIVATE LINKER:-z,norelro,-z,lazy)
  add_test(NAME hardening_check_names_gaps COMMAND ${check} $<TARGET_FILE:unhardened_fixture>)
  set_tests_properties(hardening_check_names_gaps PROPERTIES PASS_REGULAR_EXPRESSION
    "unhardened_fixture: not PIE.*unhardened_fixture: no full RELRO.*unhardened_fixture: no stack protector.*unhardened_fixture: not fortified")
  set_tests_properties(hardening_check hardening_check_names_gaps PROPERTIES LABELS hardening)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qs_add_hardening_tests)
