// Writes the benchmark workload, the same bytes for the same seed on every machine, into
// the directory given on the command line:
//   game/files/...       ~2,000 game-like files, ~300 MiB, in nested directories
//   game/GAME_Z.PAK      the same files, every entry zlib-compressed
//   game/GAME_S.PAK      the same files, every entry stored
//   game/names.txt       a name file naming every entry
//   game/names_1m.txt    1,000,000 names, of which only a few name an entry
//   small/...            the same for 20,000 files of ~1 KiB (SMALL_Z.PAK, SMALL_S.PAK)
//   audio/BIG.RWS        six mono and stereo tracks, 20 minutes in all (~21 MB of ADPCM)
//   audio_small/*.RWS    200 small streams holding 256 tracks
//   audio*/wav/          the same ADPCM blocks as IMA ADPCM WAV files, one per track
//   audio*/expected/     the 16-bit PCM WAV file the converter must write for each track
// The peers' tar and zip files are made from the trees by bench/run.sh. With --smoke the
// same shapes come out a few hundred times smaller.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "audio_set.h"
#include "byte_writer.h"
#include "game_files.h"
#include "pak_writer.h"

namespace {

struct TWorkloadSize {
  size_t GameFiles;
  uint64_t GameBytes;
  size_t SmallFiles;
  size_t ManyNames;
  double BigTrackSamples;  // per track, over all channels
  size_t SmallStreams;
  size_t SmallTwoTrackStreams;
};

// 6.2 million samples per big track make 20 minutes in all.
const TWorkloadSize kFullSize = {2000, 300ull << 20, 20000, 1000000, 6.2e6, 200, 56};
const TWorkloadSize kSmokeSize = {40, 2ull << 20, 300, 20000, 60000, 6, 2};

bool Fail(const std::string& what) {
  fprintf(stderr, "make_workload: cannot write %s\n", what.c_str());
  return false;
}

// The tree, the two archives and the name file of one file set.
bool WriteFileSet(const std::string& directory, const std::string& archiveStem,
                  const std::vector<TWorkFile>& files) {
  std::string names;
  std::vector<TPakEntry> entries;
  entries.reserve(files.size());
  for (const TWorkFile& file : files) {
    std::filesystem::path path = directory + "/files/" + SlashName(file.Name);
    std::filesystem::create_directories(path.parent_path());
    TPakEntry entry;
    entry.NameHash = PakNameHash(file.Name);
    entry.Content = MakeFileContent(file);
    if (!WriteFileBytes(path.string(), entry.Content)) return Fail(path.string());
    entries.push_back(std::move(entry));
    names += file.Name + "\r\n";
  }
  if (!WriteFileBytes(directory + "/names.txt", names)) return Fail("names.txt");
  if (!WriteFileBytes(directory + "/" + archiveStem + "_S.PAK", BuildPak(entries)))
    return Fail(archiveStem + "_S.PAK");
  for (TPakEntry& entry : entries) entry.Compressed = true;
  if (!WriteFileBytes(directory + "/" + archiveStem + "_Z.PAK", BuildPak(entries)))
    return Fail(archiveStem + "_Z.PAK");
  return true;
}

// `count` names like those of the set, of which only every 100,000th is the name of one of
// its entries; the others hash to no entry at all, so that they only cost their loading.
bool WriteManyNames(const std::string& path, const std::vector<TWorkFile>& files,
                    size_t count) {
  std::unordered_set<uint32_t> used;
  for (const TWorkFile& file : files) used.insert(PakNameHash(file.Name));
  std::string names;
  names.reserve(count * 40);
  TRandom random{0x0A11AB1E};
  for (size_t i = 0; i < count; ++i) {
    if (i % 100000 == 0) {
      names += files[i / 100000 % files.size()].Name + "\r\n";
      continue;
    }
    std::string name;
    do {
      name = files[RandomBelow(random, static_cast<uint32_t>(files.size()))].Name;
      name = name.substr(0, name.rfind('\\') + 1) + "unused" +
             std::to_string(RandomBelow(random, 1u << 30)) + ".dat";
    } while (used.count(PakNameHash(name)));
    names += name + "\r\n";
  }
  return WriteFileBytes(path, names) || Fail(path);
}

// Six tracks of equal ADPCM size, so that their clusters take turns to the end without
// padding: the low-rate mono tracks last longest. `samplesPerTrack` counts over all
// channels.
bool WriteBigAudio(const std::string& directory, double samplesPerTrack) {
  std::vector<TAudioTrackPlan> tracks = {
      {"music_theme", 44100, 2, 0},  {"music_battle", 22050, 2, 0},
      {"ambience_cave", 44100, 1, 0}, {"speech_intro", 22050, 1, 0},
      {"speech_outro", 22050, 1, 0},  {"effects_loop", 22050, 1, 0},
  };
  for (TAudioTrackPlan& track : tracks)
    track.Seconds = samplesPerTrack / (track.SampleRate * track.Channels);
  return WriteAudioSet(directory, "BIG", {tracks});
}

// Short streams, most with one track, some with two, at both rates and channel counts.
bool WriteSmallAudio(const std::string& directory, size_t streamCount, size_t twoTracks) {
  std::vector<std::vector<TAudioTrackPlan>> streams(streamCount);
  size_t t = 0;
  for (size_t s = 0; s < streamCount; ++s) {
    size_t trackCount = s < twoTracks ? 2 : 1;
    for (size_t k = 0; k < trackCount; ++k, ++t) {
      bool stereo = t % 3 == 0;
      streams[s].push_back({"voice" + std::to_string(t), stereo ? 44100u : 22050u,
                            static_cast<uint8_t>(stereo ? 2 : 1),
                            1.0 + static_cast<double>(t % 4)});
    }
  }
  return WriteAudioSet(directory, "S", streams);
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = argc == 3 && strcmp(argv[1], "--smoke") == 0;
  if (argc != 2 && !smoke) {
    fprintf(stderr, "usage: make_workload [--smoke] DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[argc - 1];
  const TWorkloadSize& size = smoke ? kSmokeSize : kFullSize;

  std::vector<TWorkFile> game = PlanGameFiles(0xD1A7A5E7, size.GameFiles, size.GameBytes);
  std::vector<TWorkFile> small = PlanSmallFiles(0x5A11F11E, size.SmallFiles);
  bool ok = WriteFileSet(directory + "/game", "GAME", game) &&
            WriteManyNames(directory + "/game/names_1m.txt", game, size.ManyNames) &&
            WriteFileSet(directory + "/small", "SMALL", small) &&
            WriteBigAudio(directory + "/audio", size.BigTrackSamples) &&
            WriteSmallAudio(directory + "/audio_small", size.SmallStreams,
                            size.SmallTwoTrackStreams);
  return ok ? 0 : 1;
}
