// The payload of an audio stream's header chunk: how many tracks there are, where each
// track's clusters lie in the data chunk, how each is coded, and what each is called.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

template <size_t N>
using TBytes = std::array<uint8_t, N>;

// Where one track's clusters lie in the data payload (40 bytes in the header).
struct TTrackLayout {
  TBytes<16> Unknown0{};
  uint32_t ClusterSize = 0;         // room one cluster of this track takes in the payload
  TBytes<12> Unknown20{};
  uint32_t ClusterDataSize = 0;     // bytes of ADPCM blocks in one full cluster
  uint32_t FirstClusterOffset = 0;  // from the start of the data payload
};

// How one track is coded (48 bytes in the header).
struct TTrackFormat {
  uint32_t SampleRate = 0;  // per channel
  uint32_t Unknown4 = 0;
  uint32_t DataSize = 0;    // ADPCM bytes of the track over all its clusters
  uint8_t Unknown12 = 0;
  uint8_t Channels = 0;
  uint16_t Unknown14 = 0;
  TBytes<12> Unknown16{};
  TBytes<16> Unknown28{};
  uint32_t Unknown44 = 0;
};

// The header payload, field by field in payload order; the Unknown members are read past
// and kept, but drive nothing. Each is named after its offset: in the payload up to the
// stream name, from the end of the stream name's field after it, where the offsets depend
// on the name's length. The per-track arrays all hold TrackCount elements.
struct TDravelAudioHeader {
  uint32_t Unknown0 = 0;
  TBytes<36> Unknown4{};
  uint32_t TrackCount = 0;
  TBytes<20> Unknown44{};
  TBytes<16> Unknown64{};
  std::string StreamName;  // padded name at offset 80
  TBytes<24> UnknownAfterStreamName0{};
  uint32_t UnknownAfterStreamName24 = 0;
  uint32_t UnknownAfterStreamName28 = 0;
  std::vector<uint32_t> UnknownPerTrack;  // one 4-byte value per track
  TBytes<16> UnknownBeforeSecondName{};
  std::string SecondName;
  std::vector<TTrackLayout> TrackLayouts;
  std::vector<TTrackFormat> TrackFormats;
  std::vector<TBytes<16>> UnknownTrackValues;  // one 16-byte value per track
  std::vector<std::string> TrackNames;
};

// Reads the padded name at `cursor`: the bytes up to the first 0 byte, or up to the end
// of the payload when there is none. The field takes the smallest multiple of 16 bytes
// that holds the name and its 0 byte; `cursor` moves past it, possibly past the end.
std::string ReadPaddedName(const uint8_t* payload, size_t size, uint64_t& cursor);

// Parses a whole header payload. Fails when a field or per-track array reaches beyond the
// payload; only a padded name may run past its end, and then nothing more can follow.
bool ParseAudioHeader(const uint8_t* payload, size_t size, TDravelAudioHeader& header);
