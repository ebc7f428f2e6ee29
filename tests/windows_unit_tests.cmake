# The cross build for Windows: the unit tests of pure code, in the same test programs as
# the native build, run under wine by ctest (the toolchain's CROSSCOMPILING_EMULATOR).
# A test program keeps the files named <tool>_<topic>_test.cc; the end-to-end files
# (<tool>_e2e_<topic>_test.cc) drive the tools from a native build instead, see
# windows_e2e_tests.cmake. Left out as well:
#   mask_walk_test.cc  POSIX set-ups (symlinks, seteuid, file modes) and the POSIX order;
#                      the Windows walk is pinned by platform_win_test.cc
#   wildcard_test.cc   our own matcher, which the Windows build does not have: there the
#                      directory search matches, with the system's rules ("*.*", short names)
#   path_resolver_test.cc  our own case resolution; Windows resolves names itself

# GoogleTest from Debian's sources (package googletest), built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(test_support STATIC temp_dir.cc output_lines.cc walk_capture.cc)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_support PUBLIC common fixtures gtest gtest_main)

add_executable(common_tests
  casing_test.cc
  ordered_pool_test.cc
  platform_win_test.cc
  text_encoding_test.cc
)
target_link_libraries(common_tests PRIVATE common test_support)
gtest_discover_tests(common_tests DISCOVERY_TIMEOUT 60)

include(vendle_tests.cmake)
include(lirrup_tests.cmake)
keep_test_sources(vendle_tests UNIT)
keep_test_sources(lirrup_tests UNIT)

# Vendle's banner from a real version resource, carried by its own test program.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/version_probe_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_CURRENT_SOURCE_DIR}/version_probe.rc
          -o ${CMAKE_CURRENT_BINARY_DIR}/version_probe_rc.o
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/version_probe.rc)
target_sources(vendle_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version_probe_rc.o)

# Vendle without a version resource, for the end-to-end run against the Windows build
# (windows_e2e_tests.cmake): its "/info" prints the empty line.
add_executable(VendleWithoutVersion ${PROJECT_SOURCE_DIR}/Vendle/main.cc)
target_link_libraries(VendleWithoutVersion PRIVATE vendle_core)
