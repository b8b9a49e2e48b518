# Shared build settings and the helpers every folder uses.
if(WIN32)
  set(HALDEN_WINDOWS ON)
else()
  set(HALDEN_WINDOWS OFF)
endif()

set(HALDEN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

if(HALDEN_WINDOWS)
  # One self-contained program file each: the C and C++ runtimes are linked in.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -static -static-libgcc -static-libstdc++")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -static -static-libgcc -static-libstdc++")
  # Our DLLs (the audio library and the tests' stand-ins for system DLLs) export stdcall
  # functions under their plain names, as Windows' own DLLs do, so that GetProcAddress and
  # imports by name find them.
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--kill-at")
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
  # The oldest Windows that runs our files: the static posix-threads runtime calls
  # GetTickCount64, which Windows has from Vista (6.0) on. The PE headers say so, so that an
  # older Windows refuses the file with its own message instead of failing at a missing import.
  set(HALDEN_WINDOWS_MIN_VERSION 6.0)
  set(halden_version_flags " -Wl,--major-subsystem-version,6,--minor-subsystem-version,0")
  string(APPEND halden_version_flags " -Wl,--major-os-version,6,--minor-os-version,0")
  string(APPEND CMAKE_EXE_LINKER_FLAGS "${halden_version_flags}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS "${halden_version_flags}")
endif()

if(HALDEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# halden_defaults(<target>): warnings and the generated include folder.
function(halden_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_include_directories(${target} PRIVATE ${HALDEN_GENERATED_DIR})
endfunction()

# Test timeouts: a test that takes longer has hung. Ten times a test's usual time at least.
set(HALDEN_TEST_TIMEOUT 60)

# halden_add_test(<name> SOURCES ... [LIBS ...] [ARGS ...] [TIMEOUT seconds]
#                 [LOCKS resource...|none])
# One test program, registered as one CTest test. On the Windows build CTest runs it under
# Wine through the cross-compiling emulator. ARGS: more arguments for that run (a filter that
# leaves out the cases which other registrations run). TIMEOUT: when the test counts as hung (default
# HALDEN_TEST_TIMEOUT). LOCKS: what the test shares with others, so that CTest never runs two
# tests holding the same one at a time (halden_test_locks). A Windows test that names none
# holds them all; "none" says that it shares nothing and may run beside any other.
function(halden_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ARGS;LOCKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  halden_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no ${ARG_ARGS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${HALDEN_TEST_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin TIMEOUT ${ARG_TIMEOUT})
  halden_gtest_counts_only_passes(${name})
  if(NOT ARG_LOCKS AND HALDEN_WINDOWS)
    set(ARG_LOCKS desktop saver_registry)
  endif()
  if(ARG_LOCKS AND NOT ARG_LOCKS STREQUAL "none")
    halden_test_locks(${name} ${ARG_LOCKS})
  endif()
endfunction()

# halden_gtest_counts_only_passes(<test>): a GoogleTest run that skipped a case (GTEST_SKIP
# exits 0) or ran no case at all (a filter that matches nothing) fails instead of passing.
function(halden_gtest_counts_only_passes test)
  set_property(TEST ${test} APPEND PROPERTY FAIL_REGULAR_EXPRESSION
      "\\[  SKIPPED \\]" "\\[==========\\] 0 tests from")
endfunction()

# halden_test_locks(<test> resource...): the shared things a test uses. CTest runs tests in
# parallel (ctest -j) except those that hold the same resource:
#   desktop         Wine's desktop under Xvfb: windows and their focus, Direct3D devices, the
#                   saver's window class (a saver ends when it loses the focus, and does not
#                   start while a window of its class exists)
#   saver_registry  the saver's and the cars' keys in HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
#   audio           Wine's audio devices of the prefix (opening waveOut; a run without any audio
#                   driver beside others made their devices refuse to open)
function(halden_test_locks test)
  set(known desktop saver_registry audio)
  foreach(resource IN LISTS ARGN)
    if(NOT resource IN_LIST known)
      message(FATAL_ERROR "halden_test_locks(${test}): unknown resource '${resource}' (known: ${known})")
    endif()
  endforeach()
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${ARGN})
endfunction()

# halden_require_targets(<folder> <target>...): stops the configuration when a target that a
# folder's tests build on is missing, instead of leaving the tests out unseen.
function(halden_require_targets folder)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${folder} needs the target ${target}, which this tree does not define")
    endif()
  endforeach()
endfunction()

# halden_add_fuzzer(<name> SOURCES ... [LIBS ...]): a libFuzzer target with AddressSanitizer
# and UndefinedBehaviorSanitizer (fuzz build only).
function(halden_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT HALDEN_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  halden_defaults(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# halden_fuzz_instrument(<library>): coverage and sanitizers for a library that fuzzers drive.
function(halden_fuzz_instrument target)
  if(HALDEN_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# Where the Windows tree finds the content that the native tree generates.
set(HALDEN_MEDIA_DIR "${CMAKE_SOURCE_DIR}/build/native/media" CACHE PATH "Generated content (archives, car files, icons, pictures)")

# halden_add_subfolders(): adds every subfolder of the current folder that has a CMakeLists.txt,
# in name order (the test folders hold one subfolder per subsystem or layer).
macro(halden_add_subfolders)
  file(GLOB halden_subfolders LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT halden_subfolders)
  foreach(halden_subfolder IN LISTS halden_subfolders)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${halden_subfolder}/CMakeLists.txt)
      add_subdirectory(${halden_subfolder})
    endif()
  endforeach()
endmacro()
