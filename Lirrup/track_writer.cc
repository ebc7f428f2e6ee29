// Track t's clusters start at its FirstClusterOffset and follow each other every
// ClusterSize * TrackCount bytes, as the tracks take turns. A track is written cluster by
// cluster through one reused buffer: blocks lying wholly inside the payload are decoded,
// blocks the sizes place outside it become silence, so the file always holds exactly the
// samples its header announces. Memory never follows the sizes a header claims: buffers
// are bounded, and silence comes from a fixed zero buffer.
#include "track_writer.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string>

#include "adpcm_decoder.h"
#include "console.h"
#include "portable_name.h"
#include "track_sizes.h"
#include "wave_header.h"

// Samples go to the file straight from memory, and WAV samples are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// Most samples decoded into the buffer at one time (at least one block is).
constexpr uint64_t kPieceSamples = 1 << 16;

constexpr uint64_t kSilenceSamples = 1 << 15;
const int16_t kSilence[kSilenceSamples] = {};

struct TTrackOutput {
  TFile File;
  bool Failed = false;  // some write failed; the others are still attempted
};

void WriteSamples(TTrackOutput& out, const int16_t* samples, uint64_t count) {
  if (!WriteBytes(out.File, samples, count * sizeof(int16_t))) out.Failed = true;
}

void WriteSilence(TTrackOutput& out, uint64_t count) {
  while (count > 0) {
    uint64_t piece = std::min(count, kSilenceSamples);
    WriteSamples(out, kSilence, piece);
    count -= piece;
  }
}

// Writes the samples of `blockCount` blocks at `position` of the payload: those lying
// wholly inside it decoded, piece by piece through `buffer`, the others as silence.
void WriteBlocks(TTrackOutput& out, TPayload data, uint64_t position,
                 uint64_t blockCount, unsigned channels, const TTrackSizes& sizes,
                 std::vector<int16_t>& buffer) {
  uint64_t inside = position < data.Size ? (data.Size - position) / sizes.BlockBytes : 0;
  uint64_t decoded = std::min(blockCount, inside);
  uint64_t pieceBlocks = buffer.size() / sizes.BlockSamples;
  for (uint64_t done = 0; done < decoded;) {
    uint64_t blocks = std::min(pieceBlocks, decoded - done);
    DecodeBlocks(data.Bytes, position + done * sizes.BlockBytes, blocks, channels,
                 buffer.data());
    WriteSamples(out, buffer.data(), blocks * sizes.BlockSamples);
    done += blocks;
  }
  WriteSilence(out, (blockCount - decoded) * sizes.BlockSamples);
}

// The track's name in the system's form, after its last path delimiter, so that every file
// lands in the current directory.
std::string OutputName(const std::string& trackName) {
  std::string name = SystemTextOfAnsi(trackName);
  return name.substr(DirectoryPrefixLength(name)) + ".wav";
}

}  // namespace

// The name upper-cased in the code page, after its last path delimiter.
std::string OutputKey(const std::string& trackName) {
  std::string key = trackName.substr(DirectoryPrefixLength(trackName));
  AnsiUpperCase(key);
  return key;
}

bool OutputMayAliasOf(const std::string& trackName) {
  return OutputMayAlias(OutputName(trackName));
}

std::string TrackLine(const TDravelAudioHeader& header, uint32_t t) {
  const TTrackFormat& format = header.TrackFormats[t];
  return "    \"" + SystemTextOfAnsi(header.TrackNames[t]) + "\"" +
         Format(" (%u Hz, %u channels)", format.SampleRate, unsigned{format.Channels});
}

void ConvertTracks(const TDravelAudioHeader& header, TPayload data,
                   const TProtectedFiles& protectedFiles) {
  WriteLine(Format("  stream contains %u track(s):", header.TrackCount));
  std::vector<std::string> lines;
  for (uint32_t t = 0; t < header.TrackCount; ++t) {
    WriteLine(TrackLine(header, t));
    lines.clear();
    ExtractTrack(header, data, t, protectedFiles, lines);
    for (const std::string& line : lines) WriteLine(line);
  }
}

void ConvertTracksInto(const TDravelAudioHeader& header, TPayload data,
                       const TProtectedFiles& protectedFiles, std::vector<std::string>& lines) {
  lines.push_back(Format("  stream contains %u track(s):", header.TrackCount));
  for (uint32_t t = 0; t < header.TrackCount; ++t) {
    lines.push_back(TrackLine(header, t));
    ExtractTrack(header, data, t, protectedFiles, lines);
  }
}

void ExtractTrack(const TDravelAudioHeader& header, TPayload data, uint32_t t,
                  const TProtectedFiles& protectedFiles, std::vector<std::string>& lines) {
  const TTrackLayout& layout = header.TrackLayouts[t];
  const TTrackFormat& format = header.TrackFormats[t];
  TTrackSizes sizes;
  if (!ComputeTrackSizes(layout, format, sizes)) {
    lines.push_back("      unsupported track format");
    return;
  }
  // A name the system would read as a device (on Windows "COM1.wav" is the serial port)
  // is never opened, and neither is one no Windows name can be ("a?b.wav"), so that every
  // system writes the same files.
  std::string outputName = OutputName(header.TrackNames[t]);
  TTrackOutput out;
  if (!MakePortableComponent(outputName) || IsSpecialPathComponent(outputName) ||
      !OpenOutputFile(outputName, out.File, &protectedFiles)) {
    lines.push_back("      write error");
    return;
  }
  TWaveHeader wave = MakeWaveHeader(format.Channels, format.SampleRate,
                                    static_cast<uint32_t>(sizes.PcmBytes));
  auto waveBytes = WaveHeaderBytes(wave);
  if (!WriteBytes(out.File, waveBytes.data(), waveBytes.size())) out.Failed = true;

  // One buffer for the whole track: a cluster's worth of samples, or a bounded piece of
  // a cluster larger than that.
  uint64_t pieceBlocks = std::max<uint64_t>(1, kPieceSamples / sizes.BlockSamples);
  uint64_t bufferBlocks = std::min(sizes.BlocksPerCluster, pieceBlocks);
  std::vector<int16_t> buffer(bufferBlocks * sizes.BlockSamples);

  const uint64_t stride = uint64_t{layout.ClusterSize} * header.TrackCount;
  uint64_t position = layout.FirstClusterOffset;
  // Clusters too small for one whole block yield nothing, however many a header claims.
  for (uint64_t k = 0; k < sizes.FullClusters && sizes.SamplesPerCluster > 0; ++k) {
    if (position >= data.Size) {
      // This cluster and all after it lie beyond the payload.
      WriteSilence(out, (sizes.FullClusters - k) * sizes.SamplesPerCluster);
      break;
    }
    WriteBlocks(out, data, position, sizes.BlocksPerCluster, format.Channels, sizes, buffer);
    position = stride > UINT64_MAX - position ? UINT64_MAX : position + stride;
  }
  WriteBlocks(out, data, position, sizes.RestBlocks, format.Channels, sizes, buffer);

  if (out.Failed) lines.push_back("      write error");
}
