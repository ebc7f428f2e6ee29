// Lirrup on one thread against several: streams whose outcome depends on the order of their
// tracks, and the comparison of a run on 2, 8 and 16 threads with the sequential one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"

// A track of `seconds` of a sweep from `from` Hz at 22050 Hz, in clusters of 20 blocks.
TRwsTrack Track(const std::string& name, uint8_t channels, double seconds, double from);

// Stream files S00.RWS to S19.RWS: names written twice, in two streams or in one, the slow
// track first and in two cases; a stream cut short and a track without channels.
bool WriteStreams(const TTempDir& dir);

// Runs Lirrup over "*.RWS" in `dir` on `threads` threads, after `shellPrefix`.
TRunResult RunOn(const TTempDir& dir, const std::string& threads,
                 const std::string& shellPrefix = "");

// Runs Lirrup `repeats` times on each of 2, 8 and 16 threads (after `shellPrefix`), each
// time in a fresh directory that `prepare` fills, and expects the lines and the tree of
// the sequential run in `sequentialDir`, byte for byte, and its status.
void ExpectTheSequentialRun(const TRunResult& sequential, const TTempDir& sequentialDir,
                            const std::function<bool(const TTempDir&)>& prepare, int repeats,
                            const std::string& shellPrefix = "");
