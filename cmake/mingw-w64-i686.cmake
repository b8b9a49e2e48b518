# Cross-compiling toolchain: 32-bit (i686) Windows programs with mingw-w64 (posix threads).
# Direct3D 8 exists on Windows for 32-bit programs only, so every Windows file we ship is PE32.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
