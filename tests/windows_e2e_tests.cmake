# A native build of the end-to-end tests alone, driving the Windows build of the tools
# through wine: VENDLE_UNDER_TEST and LIRRUP_UNDER_TEST name "wine <path>.exe", and
# TOOLS_UNDER_WINDOWS lets the tests that cannot hold there skip themselves. The test
# programs are the native ones, without their unit-test files (those run in the cross
# build itself, see windows_unit_tests.cmake).

set(VENDLE_WITHOUT_VERSION_UNDER_TEST "" CACHE STRING
    "Command that runs the Windows build of Vendle that has no version resource")
# The cross build is configured from the same tree, so its resource holds this version
# and build tag.
set(VENDLE_EXPECTED_BANNER "Vendle ${PROJECT_VERSION} (${BUILD_TAG})")

include(vendle_tests.cmake)
include(lirrup_tests.cmake)
keep_test_sources(vendle_tests E2E)
keep_test_sources(lirrup_tests E2E)

# The device tests need a wine prefix of their own (wine_prefix.h), which only these
# builds have.
target_sources(test_support PRIVATE wine_prefix.cc)
target_sources(vendle_tests PRIVATE vendle_e2e_windows_devices_test.cc)
target_sources(lirrup_tests PRIVATE lirrup_e2e_windows_devices_test.cc)

# The banner of /info comes from the version resource of Vendle.exe.
target_sources(vendle_tests PRIVATE vendle_e2e_version_resource_test.cc)
target_compile_definitions(vendle_tests PRIVATE
  "VENDLE_WITHOUT_VERSION_UNDER_TEST=\"${VENDLE_WITHOUT_VERSION_UNDER_TEST}\""
  "EXPECTED_BANNER=\"${VENDLE_EXPECTED_BANNER}\"")
