/*
 * Writes a set of synthetic audio streams with the results expected from them. Each planned track
 * is synthesised and encoded once, and those same blocks go into the stream's RWS file, into an
 * ADPCM WAV and through the reference decoder into a PCM WAV. The first failed write ends the set
 * and leaves earlier files in place.
 */
#include "audio_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "adpcm_encoder.h"
#include "adpcm_reference.h"
#include "byte_writer.h"
#include "ima_wav_writer.h"
#include "rws_writer.h"
#include "test_signal.h"

namespace {

// Every track of a stream has the same cluster room, as the interleaving needs; a full
// cluster holds as many whole blocks as fit.
constexpr uint32_t kClusterSize = 0x8000;

std::string PcmWav(const std::string& pcm, unsigned channels, uint32_t sampleRate) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  PutU32(out, static_cast<uint32_t>(36 + pcm.size()));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<uint16_t>(channels));
  PutU32(out, sampleRate);
  PutU32(out, sampleRate * channels * 2);
  PutU16(out, static_cast<uint16_t>(channels * 2));
  PutU16(out, 16);
  out += "data";
  PutU32(out, static_cast<uint32_t>(pcm.size()));
  return out + pcm;
}

// Music-like tracks get a chord, the others a sweep; the tracks of a set alternate.
std::vector<int16_t> TrackSignal(const TAudioTrackPlan& plan, size_t index) {
  if (index % 2 == 0)
    return Chord(plan.SampleRate, plan.Seconds, {196.0, 246.94, 293.66, 392.0}, 0.7,
                 plan.Channels);
  return SineSweep(plan.SampleRate, plan.Seconds, 80, plan.SampleRate / 3.0, 0.5,
                   plan.Channels);
}

}  // namespace

bool WriteAudioSet(const std::string& directory, const std::string& prefix,
                   const std::vector<std::vector<TAudioTrackPlan>>& streams) {
  // Also makes the set's own directory, which the RWS files need; a failure here throws instead of
  // returning false.
  std::filesystem::create_directories(directory + "/wav");
  std::filesystem::create_directories(directory + "/expected");
  // Counts on across streams, so the signals keep alternating even when each stream has one track.
  size_t trackIndex = 0;
  for (size_t s = 0; s < streams.size(); ++s) {
    TRwsStream stream;
    char streamName[32];
    snprintf(streamName, sizeof streamName, "%s%03zu", prefix.c_str(), s);
    stream.StreamName = streams.size() == 1 ? prefix : streamName;
    for (const TAudioTrackPlan& plan : streams[s]) {
      TRwsTrack track;
      track.Name = plan.Name;
      track.SampleRate = plan.SampleRate;
      track.Channels = plan.Channels;
      track.Data = EncodeAdpcmBlocks(TrackSignal(plan, trackIndex++), plan.Channels);
      track.ClusterSize = kClusterSize;
      // Rounds down to whole blocks of 36 bytes per channel, so the channel count must not be
      // zero. Stereo: 32768 / 72 gives 455 blocks, 32760 bytes.
      track.ClusterDataSize = kClusterSize / (36 * plan.Channels) * (36 * plan.Channels);
      const std::string file = plan.Name + ".wav";
      if (!WriteFileBytes(directory + "/wav/" + file,
                          ImaAdpcmWav(track.Data, plan.Channels, plan.SampleRate)) ||
          !WriteFileBytes(directory + "/expected/" + file,
                          PcmWav(ReferencePcm(track.Data, plan.Channels), plan.Channels,
                                 plan.SampleRate)))
        return false;
      stream.Tracks.push_back(std::move(track));
    }
    if (!WriteFileBytes(directory + "/" + stream.StreamName + ".RWS", RwsFile(stream)))
      return false;
  }
  return true;
}
