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

# halden_add_test(<name> SOURCES ... [LIBS ...])
# One test program, registered as one CTest test. On the Windows build CTest runs it under
# Wine through the cross-compiling emulator.
function(halden_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  halden_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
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
