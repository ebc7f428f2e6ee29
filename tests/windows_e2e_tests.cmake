# A native build of the end-to-end tests alone, driving the Windows build of the tools
# through wine: VENDLE_UNDER_TEST and LIRRUP_UNDER_TEST name "wine <path>.exe", and
# TOOLS_UNDER_WINDOWS lets the tests that cannot hold there skip themselves. The test
# programs are the native ones without the unit tests (those run in the cross build
# itself, see windows_unit_tests.cmake), and with the tests of the Windows build alone.

set(VENDLE_WITHOUT_VERSION_UNDER_TEST "" CACHE STRING
    "Command that runs the Windows build of Vendle that has no version resource")
set(VENDLE_EXE "" CACHE FILEPATH
    "The Windows build's Vendle.exe, which the banner tests copy into other folders")
set(LIRRUP_EXE "" CACHE FILEPATH "The Windows build's Lirrup.exe, run in a console")
set(CONSOLE_PROBE "" CACHE FILEPATH
    "The Windows build's console_probe.exe, which runs a program in a console")
# The cross build is configured from the same tree, so its resource holds this version
# and build tag.
set(VENDLE_EXPECTED_BANNER "Vendle ${PROJECT_VERSION} (${BUILD_TAG})")

# The device tests need a wine prefix of their own (wine_prefix.h), which only these
# builds have; the banner of /info comes from the version resource of Vendle.exe.
target_sources(test_support PRIVATE wine_prefix.cc)
add_test_program(vendle_tests vendle_core THREADS VENDLE_THREADS SOURCES ${VENDLE_E2E_TESTS}
                 vendle_e2e_version_resource_test.cc vendle_e2e_windows_devices_test.cc
                 vendle_e2e_windows_paths_test.cc windows_e2e_console_test.cc)
add_test_program(vendle_fault_tests vendle_core LABEL faults SOURCES ${VENDLE_FAULT_TESTS})
add_test_program(lirrup_tests lirrup_core THREADS LIRRUP_THREADS WORKERS 8 SOURCES ${LIRRUP_E2E_TESTS}
                 lirrup_e2e_windows_devices_test.cc)
add_test_program(lirrup_fault_tests lirrup_core LABEL faults SOURCES ${LIRRUP_FAULT_TESTS})
target_compile_definitions(vendle_tests PRIVATE
  "VENDLE_WITHOUT_VERSION_UNDER_TEST=\"${VENDLE_WITHOUT_VERSION_UNDER_TEST}\""
  "VENDLE_EXE=\"${VENDLE_EXE}\"" "LIRRUP_EXE=\"${LIRRUP_EXE}\"" "CONSOLE_PROBE=\"${CONSOLE_PROBE}\""
  "EXPECTED_BANNER=\"${VENDLE_EXPECTED_BANNER}\"")

# Both builds on the same inputs: the native tools of this build against the Windows build
# through wine, trees and console texts compared.
add_executable(cross_system_tests cross_system_test.cc)
target_link_libraries(cross_system_tests PRIVATE common test_support)
target_compile_definitions(cross_system_tests PRIVATE
  "VENDLE_NATIVE=\"$<TARGET_FILE:Vendle>\"" "LIRRUP_NATIVE=\"$<TARGET_FILE:Lirrup>\"")
add_dependencies(cross_system_tests Vendle Lirrup)
gtest_discover_tests(cross_system_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT ${TEST_TIMEOUT_SECONDS})
