# Vendle's test files by kind; each build makes the test programs of the kinds it runs.

# Pure code, built natively and cross-built for Windows.
set(VENDLE_UNIT_TESTS
  vendle_hash_name_test.cc
  vendle_inflate_entry_test.cc
  vendle_mod_info_test.cc
  vendle_name_derivations_test.cc
  vendle_name_file_test.cc
  vendle_name_generator_test.cc
  vendle_output_name_test.cc
  vendle_params_test.cc
  vendle_path_strings_test.cc
)
# Our own Adler-32 is built only with the zlib inflater.
if(VENDLE_INFLATE STREQUAL "zlib")
  list(APPEND VENDLE_UNIT_TESTS vendle_adler32_test.cc)
endif()

# A built Vendle driven as a user drives it: the native build, or the Windows build
# through wine.
set(VENDLE_E2E_TESTS
  vendle_e2e_command_line_test.cc
  vendle_e2e_generated_names_test.cc
  vendle_e2e_interrupt_test.cc
  vendle_e2e_list_test.cc
  vendle_e2e_names_test.cc
  vendle_e2e_archive_test.cc
  vendle_e2e_output_test.cc
  vendle_e2e_threads_test.cc
  vendle_e2e_support.cc
)

# A built Vendle against hostile archives, faults and limits of memory and time.
set(VENDLE_FAULT_TESTS
  vendle_e2e_faults_test.cc
  vendle_e2e_support.cc
  limited_run.cc
)
