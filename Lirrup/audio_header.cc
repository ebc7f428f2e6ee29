// Header payload, read front to back without gaps (N = TrackCount):
//   0  uint32      not interpreted
//   4  36 bytes    not interpreted
//   40 uint32      TrackCount
//   44 20 bytes    not interpreted
//   64 16 bytes    not interpreted
//   80 padded name StreamName
//      24 bytes, uint32, uint32, N x uint32, 16 bytes: not interpreted
//      padded name SecondName
//      N x 40      TTrackLayout
//      N x 48      TTrackFormat
//      N x 16      not interpreted
//      N x padded name, the track names
// Every size is checked in 64 bits against what is left before anything is reserved, so a
// claimed TrackCount can never make room for more tracks than the payload holds.
#include "audio_header.h"

#include <algorithm>
#include <cstring>

#include "little_endian.h"

namespace {

struct TReader {
  const uint8_t* Data;
  size_t Size;
  uint64_t Cursor = 0;

  // True when `bytes` more bytes lie wholly inside the payload. The cursor may already
  // stand past the end after a padded name that ran out; then only an empty array (no
  // tracks) still fits.
  bool Fits(uint64_t bytes) const {
    return bytes == 0 || (Cursor <= Size && bytes <= Size - Cursor);
  }
};

// Each read checks its field first; the callers chain them with &&.
bool ReadU32(TReader& r, uint32_t& value) {
  if (!r.Fits(4)) return false;
  value = LoadU32(r.Data + r.Cursor);
  r.Cursor += 4;
  return true;
}

template <size_t N>
bool ReadField(TReader& r, TBytes<N>& value) {
  if (!r.Fits(N)) return false;
  memcpy(value.data(), r.Data + r.Cursor, N);
  r.Cursor += N;
  return true;
}

// A name may start at the very end of the payload (it is then empty) and its field may
// run past the end, but it cannot start beyond the end.
bool ReadName(TReader& r, std::string& name) {
  if (r.Cursor > r.Size) return false;
  name = ReadPaddedName(r.Data, r.Size, r.Cursor);
  return true;
}

void DecodeLayout(const uint8_t* p, TTrackLayout& layout) {
  memcpy(layout.Unknown0.data(), p, 16);
  layout.ClusterSize = LoadU32(p + 16);
  memcpy(layout.Unknown20.data(), p + 20, 12);
  layout.ClusterDataSize = LoadU32(p + 32);
  layout.FirstClusterOffset = LoadU32(p + 36);
}

void DecodeFormat(const uint8_t* p, TTrackFormat& format) {
  format.SampleRate = LoadU32(p);
  format.Unknown4 = LoadU32(p + 4);
  format.DataSize = LoadU32(p + 8);
  format.Unknown12 = p[12];
  format.Channels = p[13];
  format.Unknown14 = LoadU16(p + 14);
  memcpy(format.Unknown16.data(), p + 16, 12);
  memcpy(format.Unknown28.data(), p + 28, 16);
  format.Unknown44 = LoadU32(p + 44);
}

// The three fixed-size per-track arrays that follow the second name.
constexpr uint64_t kLayoutBytes = 40;
constexpr uint64_t kFormatBytes = 48;
constexpr uint64_t kTrackValueBytes = 16;

}  // namespace

std::string ReadPaddedName(const uint8_t* payload, size_t size, uint64_t& cursor) {
  const uint8_t* begin = payload + (cursor < size ? cursor : size);
  const uint8_t* end = std::find(begin, payload + size, 0);
  std::string name(begin, end);
  uint64_t k = static_cast<uint64_t>(end - begin);
  cursor += (k / 16 + 1) * 16;  // k + 1 rounded up to a multiple of 16
  return name;
}

bool ParseAudioHeader(const uint8_t* payload, size_t size, TDravelAudioHeader& header) {
  TReader r{payload, size};
  if (!(ReadU32(r, header.Unknown0) && ReadField(r, header.Unknown4) &&
        ReadU32(r, header.TrackCount) && ReadField(r, header.Unknown44) &&
        ReadField(r, header.Unknown64) && ReadName(r, header.StreamName) &&
        ReadField(r, header.UnknownAfterStreamName0) &&
        ReadU32(r, header.UnknownAfterStreamName24) &&
        ReadU32(r, header.UnknownAfterStreamName28)))
    return false;

  const uint64_t n = header.TrackCount;
  if (!r.Fits(4 * n)) return false;
  header.UnknownPerTrack.resize(n);
  for (uint32_t& value : header.UnknownPerTrack) ReadU32(r, value);

  if (!(ReadField(r, header.UnknownBeforeSecondName) && ReadName(r, header.SecondName)))
    return false;

  if (!r.Fits((kLayoutBytes + kFormatBytes + kTrackValueBytes) * n)) return false;
  header.TrackLayouts.resize(n);
  for (TTrackLayout& layout : header.TrackLayouts) {
    DecodeLayout(r.Data + r.Cursor, layout);
    r.Cursor += kLayoutBytes;
  }
  header.TrackFormats.resize(n);
  for (TTrackFormat& format : header.TrackFormats) {
    DecodeFormat(r.Data + r.Cursor, format);
    r.Cursor += kFormatBytes;
  }
  header.UnknownTrackValues.resize(n);
  for (TBytes<16>& value : header.UnknownTrackValues) ReadField(r, value);

  header.TrackNames.clear();
  header.TrackNames.reserve(n);  // at most size / 104, by the check above
  for (uint64_t t = 0; t < n; ++t) {
    std::string name;
    if (!ReadName(r, name)) return false;
    header.TrackNames.push_back(std::move(name));
  }
  return true;
}
