# Lirrup's test files by kind; each build makes the test programs of the kinds it runs.

# Pure code, built natively and cross-built for Windows.
set(LIRRUP_UNIT_TESTS
  lirrup_adpcm_decoder_test.cc
  lirrup_audio_header_test.cc
  lirrup_track_pieces_test.cc
  lirrup_track_sizes_test.cc
)

# A built Lirrup driven as a user drives it: the native build, or the Windows build
# through wine.
set(LIRRUP_E2E_TESTS
  lirrup_e2e_sox_test.cc
  lirrup_e2e_stream_test.cc
  lirrup_e2e_threads_test.cc
  lirrup_e2e_tracks_test.cc
  lirrup_threads_support.cc
)

# A built Lirrup against hostile streams, faults and limits of memory, time and file size.
set(LIRRUP_FAULT_TESTS
  lirrup_e2e_faults_test.cc
  limited_run.cc
  lirrup_threads_support.cc
)
