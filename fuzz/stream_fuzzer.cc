// Any bytes as an audio stream file: the chunk sequence, the header, the data payload and
// every track, with the WAV files written into the scratch directory. Every WAV file that
// is complete (not cut at the file-size cap) must hold exactly what its header announces,
// and the stream file itself must come through unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "convert_stream.h"
#include "platform.h"
#include "scratch.h"

namespace fs = std::filesystem;

static const char kStreamName[] = "IN.RWS";

static uint32_t LoadU32(const std::string& bytes, size_t offset) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

static std::string ReadWhole(const std::string& path) {
  TFile file;
  uint64_t size;
  std::string bytes;
  if (!OpenInputFile(path, omRead, file) || !GetFileSize(file, size)) abort();
  bytes.resize(size);
  if (!ReadBytesAt(file, 0, bytes.data(), bytes.size())) abort();
  return bytes;
}

static void CheckWaveFile(const fs::path& path) {
  std::error_code error;
  uint64_t size = fs::file_size(path, error);
  if (error || size >= kScratchFileSizeCap) return;
  std::string bytes = ReadWhole(path.string());
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
      LoadU32(bytes, 4) != bytes.size() - 8 || LoadU32(bytes, 40) != bytes.size() - 44) {
    fprintf(stderr, "%s: %zu bytes, which its header does not announce\n", path.c_str(),
            bytes.size());
    abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratch();
  if (!WriteScratchFile(kStreamName, data, size)) abort();
  {
    TFile file;
    if (!OpenInputFile(kStreamName, omRead, file)) abort();
    ConvertStream(file, kStreamName);
  }
  if (ReadWhole(kStreamName) != std::string(reinterpret_cast<const char*>(data), size)) {
    fprintf(stderr, "the stream file was changed\n");
    abort();
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", error))
    if (entry.path().filename() != kStreamName) CheckWaveFile(entry.path());
  LeaveScratch();
  return 0;
}
