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

// Each read checks its field first and moves past it; the callers chain them with &&.
bool Read(TReader& r, uint8_t& value) {
  if (!r.Fits(1)) return false;
  value = r.Data[r.Cursor];
  r.Cursor += 1;
  return true;
}

bool Read(TReader& r, uint16_t& value) {
  if (!r.Fits(2)) return false;
  value = LoadU16(r.Data + r.Cursor);
  r.Cursor += 2;
  return true;
}

bool Read(TReader& r, uint32_t& value) {
  if (!r.Fits(4)) return false;
  value = LoadU32(r.Data + r.Cursor);
  r.Cursor += 4;
  return true;
}

template <size_t N>
bool Read(TReader& r, TBytes<N>& value) {
  if (!r.Fits(N)) return false;
  memcpy(value.data(), r.Data + r.Cursor, N);
  r.Cursor += N;
  return true;
}

// 40 bytes.
bool Read(TReader& r, TTrackLayout& layout) {
  return Read(r, layout.Unknown0) && Read(r, layout.ClusterSize) && Read(r, layout.Unknown20) &&
         Read(r, layout.ClusterDataSize) && Read(r, layout.FirstClusterOffset);
}

// 48 bytes.
bool Read(TReader& r, TTrackFormat& format) {
  return Read(r, format.SampleRate) && Read(r, format.Unknown4) && Read(r, format.DataSize) &&
         Read(r, format.Unknown12) && Read(r, format.Channels) && Read(r, format.Unknown14) &&
         Read(r, format.Unknown16) && Read(r, format.Unknown28) && Read(r, format.Unknown44);
}

// A name may start at the very end of the payload (it is then empty) and its field may
// run past the end, but it cannot start beyond the end.
bool ReadName(TReader& r, std::string& name) {
  if (r.Cursor > r.Size) return false;
  name = ReadPaddedName(r.Data, r.Size, r.Cursor);
  return true;
}

// `count` elements of `elementBytes` each. The whole array is checked against what is
// left before room is made for it, so a claimed count never reserves more elements than
// the payload holds.
template <typename T>
bool ReadArray(TReader& r, uint64_t count, uint64_t elementBytes, std::vector<T>& elements) {
  if (!r.Fits(count * elementBytes)) return false;
  elements.resize(count);
  for (T& element : elements)
    if (!Read(r, element)) return false;
  return true;
}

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
  if (!(Read(r, header.Unknown0) && Read(r, header.Unknown4) && Read(r, header.TrackCount) &&
        Read(r, header.Unknown44) && Read(r, header.Unknown64) &&
        ReadName(r, header.StreamName) && Read(r, header.UnknownAfterStreamName0) &&
        Read(r, header.UnknownAfterStreamName24) && Read(r, header.UnknownAfterStreamName28)))
    return false;
  const uint64_t n = header.TrackCount;
  if (!(ReadArray(r, n, 4, header.UnknownPerTrack) &&
        Read(r, header.UnknownBeforeSecondName) && ReadName(r, header.SecondName) &&
        ReadArray(r, n, 40, header.TrackLayouts) && ReadArray(r, n, 48, header.TrackFormats) &&
        ReadArray(r, n, 16, header.UnknownTrackValues)))
    return false;

  header.TrackNames.clear();
  header.TrackNames.reserve(n);  // at most size / 108, by the arrays read above
  for (uint64_t t = 0; t < n; ++t) {
    std::string name;
    if (!ReadName(r, name)) return false;
    header.TrackNames.push_back(std::move(name));
  }
  return true;
}
