// Any bytes as an audio stream file: the chunk sequence, the header, the data payload and
// every track, with the WAV files written into the scratch directory. Every WAV file that
// is complete (not cut at the file-size cap) must hold exactly what its header announces,
// and the stream file itself must come through unchanged.
//
// What one input may cost is bounded here, not in the tool: a track whose clusters all lie
// at one place (ClusterSize 0) is decoded again for every cluster its header claims, so a
// few bytes can rightly ask for gigabytes of real samples. The file-size cap stops the
// bytes but not the work of attempting every write, so inputs claiming more than
// kMaxClaimedPcmBytes over all tracks are left out. Gigabytes of claimed silence under a
// file-size limit are the fault tests' business.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio_header.h"
#include "convert_stream.h"
#include "little_endian.h"
#include "platform/platform.h"
#include "scratch.h"
#include "track_sizes.h"

namespace fs = std::filesystem;

namespace {

const char kStreamName[] = "IN.RWS";
const uint64_t kMaxClaimedPcmBytes = 8 << 20;

// The PCM bytes the header chunk (at offset 12, payload at 24) claims over all tracks; 0
// when there is no header the tool would get that far with.
uint64_t ClaimedPcmBytes(const uint8_t* data, size_t size) {
  if (size < 24) return 0;
  uint64_t payloadSize = LoadU32(data + 16);
  TDravelAudioHeader header;
  if (payloadSize > size - 24 || !ParseAudioHeader(data + 24, payloadSize, header)) return 0;
  uint64_t total = 0;
  for (uint32_t t = 0; t < header.TrackCount; ++t) {
    TTrackSizes sizes;
    if (ComputeTrackSizes(header.TrackLayouts[t], header.TrackFormats[t], sizes))
      total += sizes.PcmBytes;
  }
  return total;
}

void CheckWaveFile(TFileSystem& fileSystem, const fs::path& path) {
  std::error_code error;
  uint64_t size = fs::file_size(path, error);
  if (error || size >= kScratchFileSizeCap) return;
  std::string bytes = ReadWholeFile(fileSystem, path.string());
  const auto* wave = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
      LoadU32(wave + 4) != bytes.size() - 8 || LoadU32(wave + 40) != bytes.size() - 44) {
    fprintf(stderr, "%s: %zu bytes, which its header does not announce\n", path.c_str(),
            bytes.size());
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ClaimedPcmBytes(data, size) > kMaxClaimedPcmBytes) return 0;
  TFileSystemPtr files = EnterScratch();
  if (!WriteScratchFile(*files, kStreamName, data, size)) abort();
  {
    TFile file;
    TProtectedFiles protectedFiles;
    TFileIdentity identity;
    if (!OpenInputFile(*files, kStreamName, omRead, file) || !GetFileIdentity(file, identity)) abort();
    AddProtectedFile(protectedFiles, identity);
    TStreamConverter converter;
    converter.Files = files.get();
    ConvertStream(TConsole(), file, kStreamName, protectedFiles, converter);
  }
  if (ReadWholeFile(*files, kStreamName) != std::string(reinterpret_cast<const char*>(data), size)) {
    fprintf(stderr, "the stream file was changed\n");
    abort();
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", error))
    if (entry.path().filename() != kStreamName) CheckWaveFile(*files, entry.path());
  LeaveScratch();
  return 0;
}
