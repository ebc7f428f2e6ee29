/*
 * Plans the file sets as lists of name, kind, size and seed, and makes a file's bytes only when
 * asked. Each planner runs one generator from its seed, so the order of the draws is part of the
 * result: one draw more or less changes what follows it. MakeFileContent starts a fresh generator
 * from the file's own seed, so contents can be made in any order and repeatedly.
 */
#include "game_files.h"

#include <cmath>

namespace {

const char* const kTopDirectories[] = {"scripts", "levels", "textures", "sounds",
                                       "models",  "ui",     "config",   "movies"};

// A directory list of a few levels below a handful of top directories.
std::vector<std::string> PlanDirectories(TRandom& random) {
  std::vector<std::string> directories;
  for (const char* top : kTopDirectories) {
    directories.push_back(top);
    uint32_t subs = 3 + RandomBelow(random, 5);
    for (uint32_t s = 0; s < subs; ++s) {
      // The number keeps siblings distinct: set0, area1, set2 and so on.
      std::string sub = std::string(top) + "\\" + (s % 2 ? "area" : "set") + std::to_string(s);
      directories.push_back(sub);
      uint32_t deeper = RandomBelow(random, 4);
      for (uint32_t d = 0; d < deeper; ++d)
        directories.push_back(sub + "\\part" + std::to_string(d));
    }
  }
  return directories;
}

// Mostly small files, some medium ones and a few large ones, log-uniform within each
// class, like the loose files of a game.
double DrawSize(TRandom& random) {
  double u = RandomUnit(random);
  double low, high;
  if (u < 0.82) low = 300, high = 64 * 1024;
  else if (u < 0.97) low = 64 * 1024, high = 1024 * 1024;
  else low = 1024 * 1024, high = 4 * 1024 * 1024;
  // Equal steps of the draw multiply the size equally: in the smallest class a draw of 0.5 gives
  // sqrt(300 * 65536), about 4,434 bytes.
  return low * std::exp(RandomUnit(random) * std::log(high / low));
}

TContentKind DrawKind(TRandom& random, double size) {
  double u = RandomUnit(random);
  // Above 1 MiB no text or table is chosen.
  if (size > 1024 * 1024) return u < 0.5 ? ckImage : (u < 0.8 ? ckRecords : ckBlob);
  if (u < 0.32) return ckText;
  if (u < 0.52) return ckTable;
  if (u < 0.72) return ckRecords;
  if (u < 0.86) return ckImage;
  return ckBlob;
}

}  // namespace

std::vector<TWorkFile> PlanGameFiles(uint64_t seed, size_t count, uint64_t totalBytes) {
  TRandom random{seed};
  std::vector<std::string> directories = PlanDirectories(random);
  std::vector<double> sizes;
  double planned = 0;
  for (size_t i = 0; i < count; ++i) planned += sizes.emplace_back(DrawSize(random));
  // Scale the drawn sizes so that the set adds up to the wanted total.
  double scale = static_cast<double>(totalBytes) / planned;
  std::vector<TWorkFile> files;
  for (size_t i = 0; i < count; ++i) {
    // The floor of 200 bytes can push the sum above totalBytes when the scale is small.
    double size = std::max(200.0, sizes[i] * scale);
    // The kind depends on the scaled size, not the drawn one.
    TContentKind kind = DrawKind(random, size);
    const std::string& directory = directories[RandomBelow(random, directories.size())];
    // The index makes the name unique whatever directory is drawn.
    std::string name = directory + "\\file" + std::to_string(i) + ContentExtension(kind);
    files.push_back({name, kind, static_cast<size_t>(size), NextRandom(random)});
  }
  return files;
}

std::vector<TWorkFile> PlanSmallFiles(uint64_t seed, size_t count) {
  TRandom random{seed};
  std::vector<TWorkFile> files;
  for (size_t i = 0; i < count; ++i) {
    TContentKind kind = RandomBelow(random, 3) == 0 ? ckTable : ckText;
    // The indices spread files over 200 folders: file 85 goes to d5 (85 % 40) and e2 (85 / 40 %
    // 5).
    std::string name = "small\\d" + std::to_string(i % 40) + "\\e" + std::to_string(i / 40 % 5) +
                       "\\item" + std::to_string(i) + ContentExtension(kind);
    files.push_back({name, kind, 512 + RandomBelow(random, 1024), NextRandom(random)});
  }
  return files;
}

std::string MakeFileContent(const TWorkFile& file) {
  TRandom random{file.Seed};
  return MakeContent(random, file.Kind, file.Size);
}

std::string SlashName(const std::string& name) {
  std::string slashed = name;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  return slashed;
}
