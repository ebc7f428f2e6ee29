// Any bytes as an audio header payload. The parser must read nothing outside the payload,
// and a header it accepts must be one the payload can hold: TrackCount elements in every
// per-track array, room for every field, and no name longer than the payload.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio_header.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "accepted header: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDravelAudioHeader header;
  if (!ParseAudioHeader(data, size, header)) return 0;
  const uint64_t n = header.TrackCount;
  Require(header.UnknownPerTrack.size() == n && header.TrackLayouts.size() == n &&
              header.TrackFormats.size() == n && header.UnknownTrackValues.size() == n &&
              header.TrackNames.size() == n,
          "a per-track array without TrackCount elements");
  // Inside the payload at least: 80 fixed bytes, the stream name's field (16 or more),
  // 32 fixed bytes, 4 per track, 16 fixed bytes, 104 per track, and the fields of all
  // names after the stream name but the last, which may start at the very end: with no
  // tracks that is the second name, otherwise the last track name.
  const uint64_t least = 144 + 124 * n;
  Require(least <= size, "more tracks than the payload holds");
  Require(header.StreamName.size() <= size && header.SecondName.size() <= size,
          "a name longer than the payload");
  for (const std::string& name : header.TrackNames)
    Require(name.size() <= size && name.find('\0') == std::string::npos,
            "a track name longer than the payload or holding a 0 byte");
  return 0;
}
