add_executable(vendle_tests
  vendle_e2e_command_line_test.cc
  vendle_e2e_faults_test.cc
  vendle_e2e_names_test.cc
  vendle_e2e_archive_test.cc
  vendle_e2e_output_test.cc
  vendle_e2e_support.cc
  limited_run.cc
  vendle_hash_name_test.cc
  vendle_inflate_entry_test.cc
  vendle_mod_info_test.cc
  vendle_name_file_test.cc
  vendle_output_name_test.cc
  vendle_params_test.cc
)
target_link_libraries(vendle_tests PRIVATE vendle_core test_support)
gtest_discover_tests(vendle_tests DISCOVERY_TIMEOUT 60)
# Our own Adler-32 is built only with the zlib inflater.
if(VENDLE_INFLATE STREQUAL "zlib")
  target_sources(vendle_tests PRIVATE vendle_adler32_test.cc)
endif()
