# The cross build for Windows: the unit tests of pure code, in test programs of the same
# names as the native build's, run under wine by ctest (the toolchain's
# CROSSCOMPILING_EMULATOR). The end-to-end and fault tests drive the tools from a native
# build instead, see windows_e2e_tests.cmake. Left out as well:
#   mask_walk_test.cc  POSIX set-ups (symlinks, seteuid, file modes) and the POSIX order;
#                      the Windows walk is pinned by platform_win_test.cc
#   wildcard_test.cc   our own matcher, which the Windows build does not have: there the
#                      directory search matches, with the system's rules ("*.*", short names)
#   path_resolver_test.cc  our own case resolution; Windows resolves names itself

# GoogleTest built from its sources with the cross compiler: found where distributions put
# them (Debian's package googletest: /usr/src/googletest), or given as GOOGLETEST_SOURCE_DIR.
# The sources are host files, outside the MinGW root that other searches are held to.
find_path(GOOGLETEST_SOURCE_DIR NAMES googletest/src/gtest-all.cc
          PATHS /usr/src /usr/local/src /usr/share/src PATH_SUFFIXES googletest gtest
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(test_support STATIC temp_dir.cc output_lines.cc walk_capture.cc)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_support PUBLIC common fixtures gtest gtest_main)

add_test_program(common_tests common SOURCES
  casing_test.cc
  ordered_pool_test.cc
  platform_win_test.cc
  text_encoding_test.cc
  write_plan_test.cc
)

# Vendle's banner from a real version resource, carried by its own test program.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/version_probe_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_CURRENT_SOURCE_DIR}/version_probe.rc
          -o ${CMAKE_CURRENT_BINARY_DIR}/version_probe_rc.o
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/version_probe.rc)
add_test_program(vendle_tests vendle_core SOURCES ${VENDLE_UNIT_TESTS}
                 ${CMAKE_CURRENT_BINARY_DIR}/version_probe_rc.o)
add_test_program(lirrup_tests lirrup_core SOURCES ${LIRRUP_UNIT_TESTS})

# Vendle without a version resource, for the end-to-end run against the Windows build
# (windows_e2e_tests.cmake): its "/info" prints the empty line.
add_executable(VendleWithoutVersion ${PROJECT_SOURCE_DIR}/Vendle/main.cc)
target_link_libraries(VendleWithoutVersion PRIVATE vendle_core)

# Runs a program in a console and saves what its screen shows, for the end-to-end test of
# the console output (windows_e2e_console_test.cc).
add_executable(console_probe console_probe.cc)
