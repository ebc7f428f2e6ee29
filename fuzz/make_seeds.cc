// Writes the seed corpus of every fuzz target, made by the test fixture writers:
//   make_seeds DIRECTORY   -> DIRECTORY/<target>/seed-N
// Small valid inputs, and a few that break one rule each, so that every path of the tools
// is a mutation or two away.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "adpcm_encoder.h"
#include "archive_names.h"
#include "byte_writer.h"
#include "pak_writer.h"
#include "rws_writer.h"
#include "test_signal.h"

namespace fs = std::filesystem;

namespace {

// Set by WriteSeeds and read once at the end of main, so one failed write does not keep the
// remaining seeds from being written.
bool gFailed = false;

// The number in a file name is the seed's position in the vector, so a seed inserted in the middle
// renumbers those after it.
void WriteSeeds(const fs::path& directory, const std::string& target,
                const std::vector<std::string>& seeds) {
  fs::create_directories(directory / target);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string path = (directory / target / ("seed-" + std::to_string(i))).string();
    if (!WriteFileBytes(path, seeds[i])) gFailed = true;
  }
}

std::vector<std::string> NameFileSeeds() {
  std::string allNames;
  for (const std::string& name : ArchiveTargetNames()) allNames += name + "\r\n";
  // The literals are split after \x1A because a hex escape takes in every hex digit that follows,
  // such as the "a" of "after". By the reader's rules the fourth seed gives the lines "cut" and
  // "next", and the fifth only "cut", as its second 0x1A comes before a line end.
  return {
      allNames,
      "a/b.txt\nA\\B.TXT\n",
      "one\r\ntwo\rstray\nthree",
      "cut\x1A" "rest of the line\nnext\n\x1A" "after the end\n",
      "cut\x1A" "rest\x1A" "after the end\n",
      "\n\n=\n\r\n",
      "\x1A",
  };
}

// Cycles through 23 consecutive byte values from `first`: 'a' runs to 'w' and starts again. From
// 'k' a long text reaches 0x81, so it is not pure ASCII.
std::string Text(size_t bytes, char first) {
  std::string text;
  for (size_t i = 0; i < bytes; ++i) text += static_cast<char>(first + i % 23);
  return text;
}

// Byte 4 of an archive carries the target's options (archive_fuzzer.cc).
std::string WithOptions(std::string archive, uint8_t options) {
  // Overwrites the byte in place, so the length and all offsets stay as they were. The archive
  // must have at least five bytes.
  archive[4] = static_cast<char>(options);
  return archive;
}

std::vector<std::string> ArchiveSeeds() {
  std::vector<TPakEntry> named;
  bool compressed = false;
  for (const std::string& name : ArchiveTargetNames()) {
    // Lengths grow by 7 (20, 27, 34 and so on), so neighbouring entries differ in size as well as
    // in the flag, which alternates from false.
    named.push_back(PakEntry(name, Text(20 + named.size() * 7, 'a'), compressed));
    compressed = !compressed;
  }
  std::vector<TPakEntry> unknown = {PakEntry("not in the name file", Text(100, 'A'), true),
                                    PakEntry("plain.txt", Text(50, '0'), false),
                                    PakEntry("neither is this", Text(1, 'x'), false)};
  TPakEntry damaged = PakEntry("dir/sub/other.bin", Text(300, 'k'), true);
  damaged.Stored = ZlibCompress(Text(300, 'k')).substr(0, 40);
  TPakEntry tooShort = PakEntry("plain.txt", Text(300, 'k'), true);
  // One less than the 300 bytes of the text.
  tooShort.Size = 299;
  TPakEntry bomb = PakEntry("mixed\\slash/name.bin", std::string(4000, '\0'), true);
  bomb.Size = 0xFFFFFFFF;
  TPakEntry pastEnd = PakEntry("DIR\\SUB\\FILE.BIN", Text(10, 'p'), false);
  // Offset plus the 10 bytes is 0xFFFFFFFA, which still fits in 32 bits: the range lies past the
  // end of the file without wrapping round.
  pastEnd.Offset = 0xFFFFFFF0;
  TPakEntry empty = PakEntry("C:drive.bin", "", false);

  std::string header8;
  PutU32(header8, 0);
  PutU32(header8, 0);
  std::string hugeCount;
  PutU32(hugeCount, 0xFFFFFFFF);
  PutBytes(hugeCount, 16);
  return {
      BuildPak(named),
      BuildPak(named, {.DataInReverse = true}),
      BuildPak(unknown),
      WithOptions(BuildPak(unknown), 1),
      WithOptions(BuildPak(unknown), 2),
      BuildPak({damaged, tooShort, bomb, pastEnd, empty}),
      header8,
      hugeCount,
  };
}

// `clusterBlocks` counts blocks per channel, 36 bytes each. For 20 blocks of mono the data size is
// 720 and the cluster size 736, so each cluster has 16 bytes that are not audio data.
TRwsTrack Track(const std::string& name, uint32_t rate, uint8_t channels,
                uint32_t clusterBlocks, double seconds) {
  TRwsTrack track;
  track.Name = name;
  track.SampleRate = rate;
  track.Channels = channels;
  track.ClusterDataSize = clusterBlocks * 36 * channels;
  track.ClusterSize = track.ClusterDataSize + 16;
  track.Data = EncodeAdpcmBlocks(SineSweep(rate, seconds, 200, 4000, 0.6, channels), channels);
  return track;
}

// The order matters: StreamSeeds and AudioHeaderSeeds both take the seed at index 1, made from
// `mixed`, to derive a damaged one. The last stream has no tracks at all.
std::vector<TRwsStream> Streams() {
  TRwsStream mono;
  mono.Tracks = {Track("MONO", 22050, 1, 20, 0.145)};
  TRwsStream mixed;
  mixed.Tracks = {Track("music/intro", 44100, 2, 3, 0.01), Track("C:voice", 22050, 1, 5, 0.02),
                  Track("fifteen chars..", 11025, 3, 1, 0.01)};
  TRwsStream none;
  return {mono, mixed, none};
}

// Two tracks whose header claims far more than the payload holds: data beyond it, and a
// first cluster beyond it.
void ClaimTooMuch(TRwsStream& stream) {
  // Both indexes are used unchecked, so the stream needs at least two tracks, as Claiming makes.
  stream.Tracks[0].DataSize = 0xFFFFFFF0;
  stream.Tracks[1].FirstClusterOffset = 0x7FFFFFFF;
}

TRwsStream Claiming() {
  TRwsStream stream;
  stream.Tracks = {Track("claims", 22050, 1, 4, 0.02), Track("", 8000, 2, 2, 0.01)};
  return stream;
}

std::vector<std::string> StreamSeeds() {
  std::vector<std::string> seeds;
  for (const TRwsStream& stream : Streams()) seeds.push_back(RwsFile(stream));
  TRwsStream claiming = Claiming();
  // The payload is built before ClaimTooMuch changes the stream, so it comes from the real sizes,
  // and only the header built afterwards carries the false ones.
  std::string data = AudioDataPayload(claiming);
  ClaimTooMuch(claiming);
  seeds.push_back(RwsFile(claiming, AudioHeaderPayload(claiming), data));
  // Drops the last 100 bytes of the `mixed` file, leaving its start untouched. The file must be
  // longer than that, or the subtraction would wrap.
  std::string cut = seeds[1].substr(0, seeds[1].size() - 100);
  seeds.push_back(cut);
  return seeds;
}

std::vector<std::string> AudioHeaderSeeds() {
  std::vector<std::string> seeds;
  for (const TRwsStream& stream : Streams()) seeds.push_back(AudioHeaderPayload(stream));
  TRwsStream claiming = Claiming();
  ClaimTooMuch(claiming);
  seeds.push_back(AudioHeaderPayload(claiming));
  // The last track of `mixed` has a name of 15 characters, so removing the zeros at the end leaves
  // the payload stopping right after a name.
  std::string open = seeds[1];
  while (!open.empty() && open.back() == '\0') open.pop_back();  // last name without a 0
  seeds.push_back(open);
  return seeds;
}

std::vector<std::string> AdpcmSeeds() {
  std::vector<std::string> seeds;
  for (unsigned channels : {1u, 2u, 5u, 8u}) {
    std::string seed;
    // The first byte holds the channel count less one, so 8 channels are written as 7; the blocks
    // follow the second byte.
    PutU8(seed, static_cast<uint8_t>(channels - 1));
    PutU8(seed, 0);
    seed += EncodeAdpcmBlocks(SineSweep(22050, 0.01, 100, 8000, 0.9, channels), channels);
    seeds.push_back(seed);
  }
  // Clamping at both ends and step indexes above 88.
  std::string clamp;
  PutU8(clamp, 1);
  PutU8(clamp, 0);
  // Each channel starts at a limit of the 16-bit range and is pushed further out: nibble 7 is the
  // largest step up, nibble F the largest step down. Index 80 reaches 88 after one nibble, while
  // 200 is out of range from the start.
  TRawChannelBlock high{32767, 80, {}};
  TRawChannelBlock low{-32768, 200, {}};
  for (uint32_t& word : high.Words) word = 0x77777777;
  for (uint32_t& word : low.Words) word = 0xFFFFFFFF;
  PutRawAdpcmBlock(clamp, {high, low});
  seeds.push_back(clamp);
  return seeds;
}

// Size as the target reads it, then the stored stream (inflate_differential_fuzzer.cc).
std::string SizedStream(const std::string& content, const std::string& stream) {
  std::string seed;
  // Counts the content, not the stream, so bytes added after the stream do not change it.
  PutU32(seed, static_cast<uint32_t>(content.size()));
  return seed + stream;
}

std::vector<std::string> InflateSeeds() {
  std::string text = Text(3000, 'a');
  std::string varied;
  // 10007 is prime, so the 6000 numbers are all different and the text repeats far less than
  // `text` does. The largest product is about 47.5 million, which fits an int.
  for (int i = 0; i < 6000; ++i) varied += std::to_string(i * 7919 % 10007) + " ";
  // A match some 30,000 bytes back: the farthest distance codes.
  std::string far;
  for (int i = 0; i < 2000; ++i) far += static_cast<char>('a' + i * 7 % 16);
  // 2000 + 28,000 + 2000 bytes make 32,000, so the first part is still inside deflate's window of
  // 32,768 bytes when its copy is compressed. The right side is built before the append, so substr
  // takes only the first 2000 bytes.
  far += std::string(28000, '\0') + far.substr(0, 2000);
  std::vector<std::string> seeds = {SizedStream(far, ZlibCompress(far))};
  // Level 0 stores the bytes uncompressed, so stored blocks are covered besides the compressed
  // ones.
  for (int level : {0, 1, 6, 9}) {
    seeds.push_back(SizedStream(text, ZlibCompress(text, level)));
    seeds.push_back(SizedStream(varied, ZlibCompress(varied, level)));
  }
  seeds.push_back(SizedStream("", ZlibCompress("")));
  seeds.push_back(SizedStream("x", ZlibCompress("x") + "trailing"));
  return seeds;
}

// An entry's bytes: a script line, a binary record of NUL-terminated and length-prefixed
// names, folders and a path without an extension, UTF-16 text.
std::vector<std::string> PathStringsSeeds() {
  std::string utf16;
  for (char c : std::string("sound\\fx\\door.wav")) utf16 += std::string{c, '\0'};
  // The NUL bytes are added as single characters, since a literal converted to a string ends at
  // its first NUL. 0x0B is the length of "maps/x1.bsp", 11. The one byte before the UTF-16 text
  // puts its code units at odd offsets.
  return {
      "sound \"C:\\game\\sound\\fx\\door.wav\"\r\nplay music/a.mid then b.mid\n",
      std::string("\x01\x02textures\\wall.dds") + '\0' + "\x0Bmaps/x1.bsp\xFFmusic\\town\\" + '\0',
      "texture \"walls/brick01\" x " + std::string(70, 'a') + "/" + std::string(70, 'b'),
      std::string("\x05", 1) + utf16,
  };
}

}  // namespace

// Exits with 2 on wrong usage, 1 when a seed could not be written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  fs::path directory = argv[1];
  WriteSeeds(directory, "name_file_fuzzer", NameFileSeeds());
  WriteSeeds(directory, "archive_fuzzer", ArchiveSeeds());
  WriteSeeds(directory, "path_strings_fuzzer", PathStringsSeeds());
  WriteSeeds(directory, "audio_header_fuzzer", AudioHeaderSeeds());
  WriteSeeds(directory, "stream_fuzzer", StreamSeeds());
  WriteSeeds(directory, "adpcm_fuzzer", AdpcmSeeds());
  WriteSeeds(directory, "inflate_differential_fuzzer", InflateSeeds());
  if (gFailed) fprintf(stderr, "make_seeds: cannot write into %s\n", argv[1]);
  return gFailed ? 1 : 0;
}
