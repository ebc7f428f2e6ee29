add_executable(lirrup_tests
  lirrup_adpcm_decoder_test.cc
  lirrup_e2e_faults_test.cc
  lirrup_e2e_sox_test.cc
  lirrup_e2e_stream_test.cc
  lirrup_e2e_tracks_test.cc
  lirrup_audio_header_test.cc
  lirrup_track_sizes_test.cc
  limited_run.cc
)
target_link_libraries(lirrup_tests PRIVATE lirrup_core test_support)
gtest_discover_tests(lirrup_tests DISCOVERY_TIMEOUT 60)
