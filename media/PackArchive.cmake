# Packs one content archive with the rar20 packer: solid, encrypted, names as found under FOLDER.
#   cmake -DPACKER=... -DARCHIVE=... -DFOLDER=... -DPASSWORD_FILE=... -DLEADING=a,b,c -P PackArchive.cmake
# LEADING names (files or folders, folders give directory entries) come first in the given order;
# every other file under FOLDER follows in name order. The password is read from PASSWORD_FILE
# and never echoed.
cmake_minimum_required(VERSION 3.20)
foreach(var PACKER ARCHIVE FOLDER PASSWORD_FILE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PackArchive.cmake: ${var} is not set")
  endif()
endforeach()
file(READ ${PASSWORD_FILE} password)
string(REPLACE "," ";" entries "${LEADING}")
file(GLOB_RECURSE all_files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT all_files)
foreach(file IN LISTS all_files)
  if(NOT file IN_LIST entries)
    list(APPEND entries ${file})
  endif()
endforeach()
get_filename_component(archive_folder ${ARCHIVE} DIRECTORY)
file(MAKE_DIRECTORY ${archive_folder})
file(REMOVE ${ARCHIVE}.tmp)
execute_process(
  COMMAND ${PACKER} pack -s -p ${password} ${ARCHIVE}.tmp ${entries}
  WORKING_DIRECTORY ${FOLDER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(REPLACE "${password}" "********" output "${output}")
  message(FATAL_ERROR "Packing ${ARCHIVE} failed (${result}):\n${output}")
endif()
file(RENAME ${ARCHIVE}.tmp ${ARCHIVE})
