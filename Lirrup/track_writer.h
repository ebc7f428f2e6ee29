// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_header.h"
#include "ordered_pool.h"
#include "platform.h"

// Prints the track list and writes every track. No output may truncate one of
// `protectedFiles`, the streams of the run.
void ConvertTracks(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                   const TProtectedFiles& protectedFiles);

// ConvertTracks with its lines appended to `lines` instead of printed.
void ConvertTracksInto(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                       const TProtectedFiles& protectedFiles, std::vector<std::string>& lines);

// The key in the pool of a track's output file: names that a case-insensitive file system
// takes for one file give one key.
std::string OutputKey(const std::string& trackName);

// ConvertTracks with the tracks written by the pool's workers: the lines are the same and
// come in the same order; tracks of one output file are written one after the other, in
// track order. The stream's data counts against the pool's byte window until its last
// track is written.
void ConvertTracksOnWorkers(TDravelAudioHeader header, std::vector<uint8_t> data,
                            const TProtectedFiles& protectedFiles, TOrderedPool& pool);

// Writes track `t`'s WAV file, or appends to `lines` why it cannot.
void ExtractTrack(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                  uint32_t t, const TProtectedFiles& protectedFiles,
                  std::vector<std::string>& lines);
