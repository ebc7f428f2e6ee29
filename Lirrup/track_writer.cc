// Track t's clusters start at its FirstClusterOffset and follow each other every
// ClusterSize * TrackCount bytes, as the tracks take turns. A track is written cluster by
// cluster: the blocks lying wholly inside the payload are read from the stream file piece
// by piece into one buffer and decoded, blocks the sizes place outside it become silence,
// so the file always holds exactly the samples its header announces. Memory never follows
// the sizes a header claims: the buffers have a fixed size, and silence comes from a fixed
// zero buffer.
#include "track_writer.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>

#include "adpcm_decoder.h"
#include "console.h"
#include "portable_name.h"
#include "run_status.h"
#include "track_sizes.h"
#include "wave_header.h"

// Samples go to the file straight from memory, and WAV samples are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint64_t kSilenceSamples = 1 << 15;
const int16_t kSilence[kSilenceSamples] = {};

struct TTrackOutput {
  TFile File;
  bool Failed = false;   // some write failed; the others are still attempted
  uint64_t Offset = 0;   // in the file, of the first sample not yet written
  uint64_t Waiting = 0;  // decoded samples at the front of the buffer, not yet written
};

void WriteSamples(TTrackOutput& out, const int16_t* samples, uint64_t count) {
  if (!WriteBytes(out.File, samples, count * sizeof(int16_t))) out.Failed = true;
  out.Offset += count * sizeof(int16_t);
}

// Writes the waiting samples up to the last multiple of kWriteAlignment in the file (all
// of them when `all`) and moves the rest to the front of the buffer.
void WriteWaiting(TTrackOutput& out, TTrackBuffers& buffers, bool all) {
  const uint64_t count = SamplesToWriteNow(out.Offset, out.Waiting, all);
  if (count == 0) return;
  int16_t* const samples = buffers.Samples.get();
  WriteSamples(out, samples, count);
  std::copy(samples + count, samples + out.Waiting, samples);
  out.Waiting -= count;
}

void WriteSilence(TTrackOutput& out, TTrackBuffers& buffers, uint64_t count) {
  WriteWaiting(out, buffers, true);
  while (count > 0) {
    uint64_t piece = std::min(count, kSilenceSamples);
    WriteSamples(out, kSilence, piece);
    count -= piece;
  }
}

// Decodes the samples of `blockCount` blocks at `position` of the payload, those lying
// wholly inside it read and decoded piece by piece, and writes them; the others are
// silence. False when a read fails; what was decoded before it is written, nothing more.
bool WriteBlocks(TTrackOutput& out, TPayload data, uint64_t position, uint64_t blockCount,
                 unsigned channels, const TTrackSizes& sizes, TTrackBuffers& buffers) {
  uint64_t inside = position < data.Size ? (data.Size - position) / sizes.BlockBytes : 0;
  uint64_t decoded = std::min(blockCount, inside);
  for (uint64_t done = 0; done < decoded;) {
    uint64_t room = (kTrackBufferSamples - out.Waiting) / sizes.BlockSamples;
    uint64_t blocks = std::min(room, decoded - done);
    if (!ReadBytesAt(*data.File, data.Offset + position + done * sizes.BlockBytes,
                     buffers.Blocks.get(), blocks * sizes.BlockBytes)) {
      WriteWaiting(out, buffers, true);
      return false;
    }
    DecodeBlocks(buffers.Blocks.get(), 0, blocks, channels, buffers.Samples.get() + out.Waiting);
    out.Waiting += blocks * sizes.BlockSamples;
    WriteWaiting(out, buffers, false);
    done += blocks;
  }
  if (decoded < blockCount) WriteSilence(out, buffers, (blockCount - decoded) * sizes.BlockSamples);
  return true;
}

// The track's name in the system's form, after its last path delimiter, so that every file
// lands in the current directory.
std::string OutputName(const std::string& trackName) {
  std::string name = SystemTextOfAnsi(trackName);
  return name.substr(DirectoryPrefixLength(name)) + ".wav";
}

// Writes the WAV header and every sample of track `t` to `out`, in order.
TTrackFailure WriteTrackFile(const TDravelAudioHeader& header, TPayload data, uint32_t t,
                             const TTrackSizes& sizes, TTrackBuffers& buffers,
                             TTrackOutput& out) {
  const TTrackLayout& layout = header.TrackLayouts[t];
  const TTrackFormat& format = header.TrackFormats[t];
  TWaveHeader wave = MakeWaveHeader(format.Channels, format.SampleRate,
                                    static_cast<uint32_t>(sizes.PcmBytes));
  auto waveBytes = WaveHeaderBytes(wave);
  if (!WriteBytes(out.File, waveBytes.data(), waveBytes.size())) out.Failed = true;
  out.Offset = waveBytes.size();

  const uint64_t stride = uint64_t{layout.ClusterSize} * header.TrackCount;
  uint64_t position = layout.FirstClusterOffset;
  // Clusters too small for one whole block yield nothing, however many a header claims.
  for (uint64_t k = 0; k < sizes.FullClusters && sizes.SamplesPerCluster > 0; ++k) {
    if (position >= data.Size) {
      // This cluster and all after it lie beyond the payload.
      WriteSilence(out, buffers, (sizes.FullClusters - k) * sizes.SamplesPerCluster);
      break;
    }
    if (!WriteBlocks(out, data, position, sizes.BlocksPerCluster, format.Channels, sizes,
                     buffers))
      return tfRead;
    position = stride > UINT64_MAX - position ? UINT64_MAX : position + stride;
  }
  if (!WriteBlocks(out, data, position, sizes.RestBlocks, format.Channels, sizes, buffers))
    return tfRead;
  WriteWaiting(out, buffers, true);
  return out.Failed ? tfWrite : tfNone;
}

}  // namespace

// The file's room is set aside first: it will hold the header and every sample.
TTrackFailure WriteTrack(const TDravelAudioHeader& header, TPayload data,
                         const TPlannedTrack& track, const TProtectedFiles& protectedFiles,
                         TTrackBuffers& buffers) {
  TTrackSizes sizes;
  ComputeTrackSizes(header.TrackLayouts[track.Track], header.TrackFormats[track.Track], sizes);
  if (!ReserveTrackBuffers(buffers)) return tfRead;
  TTrackOutput out;
  if (!OpenPreparedOutput(track.Output, out.File, &protectedFiles)) return tfWrite;
  ReserveFileRoom(out.File, kWaveHeaderBytes + sizes.PcmBytes);
  TTrackFailure failure = WriteTrackFile(header, data, track.Track, sizes, buffers, out);
  if (failure != tfNone) ReleaseFileRoom(out.File);
  return failure;
}

namespace {

std::string TrackLine(const TDravelAudioHeader& header, uint32_t t) {
  const TTrackFormat& format = header.TrackFormats[t];
  return "    \"" + SystemTextOfAnsi(header.TrackNames[t]) + "\"" +
         Format(" (%u Hz, %u channels)", format.SampleRate, unsigned{format.Channels});
}

}  // namespace

bool ReserveTrackBuffers(TTrackBuffers& buffers) {
  try {
    if (!buffers.Blocks) buffers.Blocks = std::make_unique_for_overwrite<uint8_t[]>(kTrackBufferBytes);
    if (!buffers.Samples)
      buffers.Samples = std::make_unique_for_overwrite<int16_t[]>(kTrackBufferSamples);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

TPlannedTrack PlanTrack(TFileSystem& fileSystem, const TDravelAudioHeader& header, uint32_t t) {
  TPlannedTrack track;
  track.Track = t;
  TTrackSizes sizes;
  if (!ComputeTrackSizes(header.TrackLayouts[t], header.TrackFormats[t], sizes)) {
    track.Known = tfUnsupported;
    return track;
  }
  // Memory that runs out before the output is prepared leaves it alone; once it is being
  // prepared, the file cannot be written.
  track.Known = tfRead;
  try {
    std::string outputName = OutputName(header.TrackNames[t]);
    track.Known = tfWrite;
    // A name the system would read as a device (on Windows "COM1.wav" is the serial port)
    // is never opened, and neither is one no Windows name can be ("a?b.wav"), so that every
    // system writes the same files.
    if (!MakePortableComponent(outputName) || IsSpecialPathComponent(outputName) ||
        PrepareOutput(fileSystem, outputName, nullptr, track.Output) != prReady)
      return track;
    track.Known = tfNone;
  } catch (const std::bad_alloc&) {
  }
  return track;
}

std::string TrackListLine(const TDravelAudioHeader& header) {
  return Format("  stream contains %u track(s):", header.TrackCount);
}

void ReportTrack(const TDravelAudioHeader& header, uint32_t t, TTrackFailure failure,
                 std::vector<std::string>& lines) {
  if (failure != tfNone) NoteFailure();
  // Without memory even for its lines, a track is still written, unreported.
  try {
    lines.push_back(TrackLine(header, t));
  } catch (const std::bad_alloc&) {
  }
  try {
    if (failure == tfUnsupported) lines.push_back("      unsupported track format");
    if (failure == tfRead) lines.push_back("      read error");
    if (failure == tfWrite) lines.push_back("      write error");
  } catch (const std::bad_alloc&) {
  }
}

void ConvertTrack(const TDravelAudioHeader& header, TPayload data, const TPlannedTrack& track,
                  const TProtectedFiles& protectedFiles, TTrackBuffers& buffers,
                  std::vector<std::string>& lines) {
  TTrackFailure failure = track.Known;
  if (failure == tfNone) failure = WriteTrack(header, data, track, protectedFiles, buffers);
  ReportTrack(header, track.Track, failure, lines);
}

void ConvertTracks(TFileSystem& fileSystem, const TConsole& console,
                   const TDravelAudioHeader& header, TPayload data,
                   const TProtectedFiles& protectedFiles, TTrackBuffers& buffers) {
  WriteLine(console, TrackListLine(header));
  std::vector<std::string> lines;
  for (uint32_t t = 0; t < header.TrackCount; ++t) {
    lines.clear();
    ConvertTrack(header, data, PlanTrack(fileSystem, header, t), protectedFiles, buffers, lines);
    for (const std::string& line : lines) WriteLine(console, line);
  }
}
