# Values of the build configuration. The archive passwords are set here and nowhere else;
# they reach the code through a generated header and the content build through the packer's
# command line, never through a log or a document.
set(HALDEN_PASSWORD_452 "plunkor315" CACHE STRING "Password of the embedded archive 452 (10 characters)")
set(HALDEN_PASSWORD_453 "qrvlodex426" CACHE STRING "Password of the embedded archive 453 (11 characters)")
set(HALDEN_PASSWORD_473 "61wxqt2hgnbd204513" CACHE STRING "Password of the embedded archive 473 (18 characters)")
set(HALDEN_PASSWORD_CARS "mjoyrbtnqle592" CACHE STRING "Password of the car files (14 characters)")
mark_as_advanced(HALDEN_PASSWORD_452 HALDEN_PASSWORD_453 HALDEN_PASSWORD_473 HALDEN_PASSWORD_CARS)

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_values.h.in
               ${CMAKE_BINARY_DIR}/generated/build_values.h @ONLY)
