# The built-in car list, shared by the saver, the configurator, the content build and the
# installer. media/car_list.txt holds one car a line, fields separated by '|':
#   display name; car file name; source model; body colour 0x00RRGGBB; window colour 0x00RRGGBB;
#   window opacity 0..255
# The first line is the default car. This file turns the list into the header <car_list.h>
# in ${HALDEN_GENERATED_DIR} and into the variables
#   HALDEN_CAR_COUNT, HALDEN_CAR_NAMES, HALDEN_CAR_FILES, HALDEN_CAR_SOURCES and, for i = 0..10,
#   HALDEN_CAR_<i>_NAME, _FILE, _SOURCE, _COLOR, _WCOLOR, _TRANSP (colours as 0x00RRGGBB text).
include_guard(GLOBAL)

set(HALDEN_CAR_LIST_FILE ${CMAKE_CURRENT_LIST_DIR}/car_list.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HALDEN_CAR_LIST_FILE})

file(STRINGS ${HALDEN_CAR_LIST_FILE} halden_car_lines ENCODING UTF-8)
set(HALDEN_CAR_COUNT 0)
set(HALDEN_CAR_NAMES "")
set(HALDEN_CAR_FILES "")
set(HALDEN_CAR_SOURCES "")
set(halden_car_rows "")
foreach(line IN LISTS halden_car_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields field_count)
  if(NOT field_count EQUAL 6)
    message(FATAL_ERROR "car_list.txt: expected 6 fields in \"${line}\"")
  endif()
  list(GET fields 0 car_name)
  list(GET fields 1 car_file)
  list(GET fields 2 car_source)
  list(GET fields 3 car_color)
  list(GET fields 4 car_wcolor)
  list(GET fields 5 car_transp)
  foreach(field car_name car_file car_source car_color car_wcolor car_transp)
    string(STRIP "${${field}}" ${field})
  endforeach()
  string(LENGTH "${car_name}" name_length)
  string(LENGTH "${car_file}" file_length)
  if(name_length EQUAL 0 OR name_length GREATER 99 OR file_length EQUAL 0 OR file_length GREATER 99)
    message(FATAL_ERROR "car_list.txt: names must have 1 to 99 characters: \"${car_name}\"")
  endif()
  if(car_name MATCHES "[\\\\\"]" OR car_file MATCHES "[\\\\/\":*?<>|]")
    message(FATAL_ERROR "car_list.txt: \"${car_name}\" or \"${car_file}\" holds a character that names cannot hold")
  endif()
  foreach(colour car_color car_wcolor)
    if(NOT ${colour} MATCHES "^0x00[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
      message(FATAL_ERROR "car_list.txt: colour \"${${colour}}\" of \"${car_name}\" is not 0x00RRGGBB")
    endif()
  endforeach()
  if(NOT car_transp MATCHES "^[0-9]+$" OR car_transp GREATER 255)
    message(FATAL_ERROR "car_list.txt: opacity \"${car_transp}\" of \"${car_name}\" is not 0..255")
  endif()
  if(car_name IN_LIST HALDEN_CAR_NAMES)
    message(FATAL_ERROR "car_list.txt: \"${car_name}\" is listed twice")
  endif()

  set(i ${HALDEN_CAR_COUNT})
  set(HALDEN_CAR_${i}_NAME "${car_name}")
  set(HALDEN_CAR_${i}_FILE "${car_file}")
  set(HALDEN_CAR_${i}_SOURCE "${car_source}")
  set(HALDEN_CAR_${i}_COLOR "${car_color}")
  set(HALDEN_CAR_${i}_WCOLOR "${car_wcolor}")
  set(HALDEN_CAR_${i}_TRANSP "${car_transp}")
  list(APPEND HALDEN_CAR_NAMES "${car_name}")
  list(APPEND HALDEN_CAR_FILES "${car_file}")
  list(APPEND HALDEN_CAR_SOURCES "${car_source}")
  string(APPEND halden_car_rows
    "    {\"${car_name}\", \"${car_file}\", ${car_color}u, ${car_wcolor}u, ${car_transp}u},\n")
  math(EXPR HALDEN_CAR_COUNT "${HALDEN_CAR_COUNT} + 1")
endforeach()

if(NOT HALDEN_CAR_COUNT EQUAL 11)
  message(FATAL_ERROR "car_list.txt must list 11 cars, it lists ${HALDEN_CAR_COUNT}")
endif()

set(halden_car_header "// Generated from media/car_list.txt by media/CarList.cmake. Do not edit.
#pragma once

#include <cstdint>

// One car of the built-in list: the name of its registry subkey, its file beside the programs,
// and the factory values the installer writes for it.
struct BuiltInCar {
    char name[100];
    char fileName[100];
    std::uint32_t bodyColour;   // 0x00RRGGBB
    std::uint32_t windowColour; // 0x00RRGGBB
    std::uint8_t windowOpacity; // 0..255
};

inline constexpr int kBuiltInCarCount = ${HALDEN_CAR_COUNT};

// The first car is the default car.
inline constexpr BuiltInCar kBuiltInCars[kBuiltInCarCount] = {
${halden_car_rows}};
")
file(WRITE ${HALDEN_GENERATED_DIR}/car_list.h.tmp "${halden_car_header}")
configure_file(${HALDEN_GENERATED_DIR}/car_list.h.tmp ${HALDEN_GENERATED_DIR}/car_list.h COPYONLY)
unset(halden_car_header)
unset(halden_car_rows)
unset(halden_car_lines)
