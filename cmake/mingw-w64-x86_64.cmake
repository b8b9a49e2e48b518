# Cross-compiling toolchain: x86-64 Windows programs with mingw-w64 (posix threads). What we ship
# is 32-bit (mingw-w64-i686.cmake); this build of the same sources is for testing on machines
# that run no 32-bit code, under Wine's 64-bit half.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
