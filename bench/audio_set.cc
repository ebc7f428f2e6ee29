#include "audio_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "ima_wav_writer.h"
#include "rws_writer.h"
#include "test_signal.h"

namespace {

// Every track of a stream has the same cluster room, as the interleaving needs; a full
// cluster holds as many whole blocks as fit.
constexpr uint32_t kClusterSize = 0x8000;

const int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};
const int kIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The PCM the converter must produce: 64 samples per block and channel, the header sample
// and 63 codes, the last code of each channel's eighth word left out.
std::string ExpectedPcm(const std::string& blocks, unsigned channels) {
  const size_t blockBytes = 36 * channels;
  std::string pcm;
  pcm.reserve(blocks.size() / blockBytes * 128 * channels);
  std::vector<int16_t> samples(64 * channels);
  for (size_t b = 0; b + blockBytes <= blocks.size(); b += blockBytes) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(blocks.data() + b);
    for (unsigned c = 0; c < channels; ++c) {
      int predictor = static_cast<int16_t>(block[4 * c] | block[4 * c + 1] << 8);
      int index = std::min<int>(block[4 * c + 2], 88);
      samples[c] = static_cast<int16_t>(predictor);
      for (unsigned n = 1; n < 64; ++n) {
        unsigned group = (n - 1) / 8, nibble = (n - 1) % 8;
        const unsigned char* word = block + 4 * (channels * (group + 1) + c);
        unsigned code = (word[nibble / 2] >> (4 * (nibble % 2))) & 0xF;
        int step = kSteps[index];
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kIndexShift[code], 0, 88);
        samples[n * channels + c] = static_cast<int16_t>(predictor);
      }
    }
    for (int16_t sample : samples) PutU16(pcm, static_cast<uint16_t>(sample));
  }
  return pcm;
}

std::string PcmWav(const std::string& pcm, unsigned channels, uint32_t sampleRate) {
  std::string out = "RIFF";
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
  std::filesystem::create_directories(directory + "/wav");
  std::filesystem::create_directories(directory + "/expected");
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
      track.ClusterDataSize = kClusterSize / (36 * plan.Channels) * (36 * plan.Channels);
      const std::string file = plan.Name + ".wav";
      if (!WriteFileBytes(directory + "/wav/" + file,
                          ImaAdpcmWav(track.Data, plan.Channels, plan.SampleRate)) ||
          !WriteFileBytes(directory + "/expected/" + file,
                          PcmWav(ExpectedPcm(track.Data, plan.Channels), plan.Channels,
                                 plan.SampleRate)))
        return false;
      stream.Tracks.push_back(std::move(track));
    }
    if (!WriteFileBytes(directory + "/" + stream.StreamName + ".RWS", RwsFile(stream)))
      return false;
  }
  return true;
}
