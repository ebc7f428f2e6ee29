// A stream's tracks handed to the workers of a pool, in the order and with the lines of the
// sequential run.
#pragma once

#include <cstdint>

#include "audio_header.h"
#include "console.h"
#include "convert_stream.h"
#include "platform/platform.h"

// Prints the track list to `console`, plans every track of the stream open in `file` in
// order (its output in the run's write plan, a new wave where the plan says so), and
// hands the tracks out: each as a job of its own, or, in a wave with a long track, every
// track of that wave in pieces, the pieces of all its tracks taking turns. The data
// payload is `size` bytes at `offset`; `file` moves into the jobs, which hold it until the
// last of them is done.
void ConvertTracksOnWorkers(const TConsole& console, TFile& file, uint64_t offset,
                            uint32_t size, TDravelAudioHeader& header,
                            const TProtectedFiles& protectedFiles,
                            TStreamConverter& converter);
