# zlib, libpng, libjpeg and GoogleTest for both builds.
if(HALDEN_WINDOWS)
  # libpng and libjpeg-turbo are cross-built once by scripts/lib/windows-deps.sh into this prefix.
  set(HALDEN_WINDOWS_DEPS ${CMAKE_SOURCE_DIR}/build/deps/windows CACHE PATH "Prefix of the cross-built libraries")
  list(APPEND CMAKE_FIND_ROOT_PATH ${HALDEN_WINDOWS_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${HALDEN_WINDOWS_DEPS})
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  find_library(HALDEN_PNG_LIB NAMES libpng16.a png16 PATHS ${HALDEN_WINDOWS_DEPS}/lib REQUIRED NO_DEFAULT_PATH)
  find_library(HALDEN_JPEG_LIB NAMES libjpeg.a jpeg PATHS ${HALDEN_WINDOWS_DEPS}/lib REQUIRED NO_DEFAULT_PATH)
  add_library(PNG::PNG STATIC IMPORTED GLOBAL)
  set_target_properties(PNG::PNG PROPERTIES IMPORTED_LOCATION ${HALDEN_PNG_LIB}
                        INTERFACE_INCLUDE_DIRECTORIES ${HALDEN_WINDOWS_DEPS}/include
                        INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
  set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION ${HALDEN_JPEG_LIB}
                        INTERFACE_INCLUDE_DIRECTORIES ${HALDEN_WINDOWS_DEPS}/include)

  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(GTest REQUIRED)
  if(NOT TARGET JPEG::JPEG)
    add_library(JPEG::JPEG INTERFACE IMPORTED)
    set_target_properties(JPEG::JPEG PROPERTIES INTERFACE_LINK_LIBRARIES "${JPEG_LIBRARIES}"
                          INTERFACE_INCLUDE_DIRECTORIES "${JPEG_INCLUDE_DIRS}")
  endif()
endif()
