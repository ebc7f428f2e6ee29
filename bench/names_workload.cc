// The workload of bench/names.sh, modelled on a game's data: three archives whose
// entries name each other, and a name file that knows about a third of the entries.
//
//   names_workload make DIR [--smoke]   writes into DIR:
//     SCRIPTS.PAK   scripts and configs (zlib) that name sounds, models, textures, movies
//                   and maps, in quotes and bare, relative or under an install folder
//     SOUND.PAK     sound effects and voice lines in ten language folders (stored); only
//                   the English lines are named by the dialogue scripts
//     WORLD.PAK     the big one (zlib): maps (binary records with NUL-terminated and UTF-16
//                   paths of textures and models), textures, numbered animation frames of
//                   which only the first is named, models with collision meshes nobody
//                   names, movies, and entries that nothing names or derives
//     known.txt     the name file: a third of the entries, picked at random
//     truth.txt     every entry: its name, a tab, and "known", "named" (some content
//                   names it) or "other"
//   names_workload many DIR [--smoke]   writes into DIR: 40 archives MANY00.PAK to MANY39.PAK
//                   of one entry each that nothing names, and many.txt, a name file of
//                   1,000,000 lines (10,000 with --smoke) that name no entry
//   names_workload score DIR FOUND      the recall and precision of a generated-names file
//
// Recall counts the entries the name file does not know that some content names or that
// derive from a known or reachable name (language, extension and numbered variants, as
// the generator forms them, without its budget); precision counts the found names that
// are the entry's real name. The same seed gives the same bytes on every machine.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "names/hash_name.h"
#include "generator/name_derivations.h"
#include "pak_writer.h"
#include "workload_content.h"

namespace {

struct TAsset {
  std::string Name;
  TContentKind Kind;
  size_t Size;
  std::string Content;  // for the entries that name others: set once they are written
  bool Compressed;
};

struct TWorkload {
  TRandom Random{0x4E414D4553ull};
  std::vector<TAsset> Scripts, Sounds, World, Patch;
  std::vector<std::string> Named;  // every name some content holds
  std::map<std::string, std::string> KindOf;  // of the names hidden one of the nine ways
  std::set<std::string> AlwaysKnown;          // in the name file whatever the draw
};

const char* const kAreas[] = {"harbor", "forest", "castle", "mines",  "village", "swamp", "tower",
                              "desert", "crypt",  "bridge", "market", "temple",  "camp"};

std::string Word(TRandom& random) {
  static const char* const kSyllables[] = {"ka", "ro", "mi",  "len", "dra", "vo",  "tu",  "sel",
                                           "an", "ur", "bex", "ni",  "gor", "pha", "qui", "zet"};
  std::string word;
  int syllables = 2 + static_cast<int>(RandomBelow(random, 3));
  for (int i = 0; i < syllables; ++i) word += kSyllables[RandomBelow(random, 16)];
  return word;
}

// A word not used before in the workload, so that names built from it are unique.
std::string NewWord(TWorkload& workload, std::set<std::string>& used) {
  for (;;) {
    std::string word = Word(workload.Random);
    if (used.insert(word).second) return word;
  }
}

std::string Number(unsigned value, int width) {
  char text[16];
  snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

size_t SizeBetween(TRandom& random, size_t low, size_t high) {
  return low + RandomBelow(random, static_cast<uint32_t>(high - low + 1));
}

// How content names a file: as it is, under the install folder, with the other slash,
// upper-cased.
std::string Reference(TRandom& random, const std::string& name) {
  std::string out = name;
  switch (RandomBelow(random, 5)) {
    case 0:
      out = "C:\\Games\\TheGame\\data\\" + name;
      break;
    case 1:
      out = "data/" + name;
      break;
    case 2:
      for (char& c : out) c = c == '\\' ? '/' : c;
      break;
    case 3:
      for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      break;
    default:
      break;
  }
  return out;
}

std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

struct TSizes {
  double Scale;  // of the bulk content
  int VoiceLines, Sounds, Animations, Textures, Models, Movies, Others, Scripts;
};

const TSizes kFull = {1.0, 150, 400, 60, 700, 300, 24, 300, 160};
const TSizes kSmoke = {0.01, 8, 20, 4, 30, 16, 2, 10, 8};

void Plan(TWorkload& workload, const TSizes& sizes) {
  TRandom& random = workload.Random;
  std::set<std::string> used;
  auto scaled = [&](size_t low, size_t high) {
    return std::max<size_t>(64, static_cast<size_t>(SizeBetween(random, low, high) * sizes.Scale));
  };
  // Sounds: effects, and voice lines in every language folder.
  for (int i = 0; i < sizes.Sounds; ++i)
    workload.Sounds.push_back(
        {"sound\\fx\\" + NewWord(workload, used) + ".wav", ckBlob, scaled(4000, 60000), "", false});
  for (int i = 0; i < sizes.VoiceLines; ++i) {
    std::string line = kAreas[i % 13] + std::string("_") + Number(i / 13 * 7 + 1, 3) + ".wav";
    for (size_t l = 0; l < 10; ++l) {
      std::string folder = kLanguageNames[l];
      for (char& c : folder) c = static_cast<char>(c - 'A' + 'a');
      workload.Sounds.push_back(
          {"voice\\" + folder + "\\" + line, ckBlob, scaled(8000, 40000), "", false});
    }
  }
  // The world: textures, animation frames, models and their collision meshes, movies,
  // entries nobody names, and one map per area.
  for (int i = 0; i < sizes.Textures; ++i)
    workload.World.push_back(
        {"textures\\" + std::string(kAreas[i % 13]) + "\\" + NewWord(workload, used) + ".dds",
         ckImage, scaled(30000, 400000), "", true});
  for (int i = 0; i < sizes.Animations; ++i) {
    std::string stem = "anim\\" + NewWord(workload, used) + "\\frame_";
    int frames = 6 + static_cast<int>(RandomBelow(random, 30));
    for (int f = 0; f < frames; ++f)
      workload.World.push_back(
          {stem + Number(f, 2) + ".tga", ckImage, scaled(8000, 40000), "", true});
  }
  for (int i = 0; i < sizes.Models; ++i) {
    std::string stem = "models\\" + NewWord(workload, used);
    workload.World.push_back({stem + ".mdl", ckRecords, scaled(20000, 200000), "", true});
    workload.World.push_back({stem + ".col", ckRecords, scaled(2000, 20000), "", true});
  }
  for (int i = 0; i < sizes.Movies; ++i)
    workload.World.push_back({"movies\\" + NewWord(workload, used) + ".bik", ckBlob,
                              scaled(1000000, 4000000), "", true});
  for (int i = 0; i < sizes.Others; ++i)
    workload.World.push_back(
        {"misc\\" + NewWord(workload, used) + "\\" + NewWord(workload, used) + ".bin", ckTable,
         scaled(2000, 30000), "", true});
  for (const char* area : kAreas)
    workload.World.push_back(
        {"maps\\" + std::string(area) + ".map", ckRecords, scaled(200000, 800000), "", true});
  for (int i = 0; i < sizes.Scripts; ++i)
    workload.Scripts.push_back(
        {"scripts\\" + std::string(kAreas[i % 13]) + "\\" + NewWord(workload, used) + ".lua",
         ckText, scaled(4000, 40000), "", true});
  workload.Scripts.push_back({"config\\levels.ini", ckText, 2000, "", true});
  workload.Scripts.push_back({"config\\movies.ini", ckText, 2000, "", true});
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

void Name(TWorkload& workload, std::string& out, const std::string& reference,
          const std::string& name) {
  out += reference;
  workload.Named.push_back(name);
}

// The scripts name most sounds, the English voice lines, the first frame of each
// animation, some textures and models; the configs name the maps and the movies; each map
// names its area's textures (NUL-terminated) and models (UTF-16) between binary records.
void WriteContent(TWorkload& workload) {
  TRandom& random = workload.Random;
  std::vector<const TAsset*> fx, english, firstFrames, textures, models, movies;
  std::vector<TAsset*> maps;
  for (const TAsset& sound : workload.Sounds) {
    if (StartsWith(sound.Name, "sound\\fx\\") && RandomBelow(random, 10) < 9) fx.push_back(&sound);
    if (StartsWith(sound.Name, "voice\\english\\") && RandomBelow(random, 10) < 8)
      english.push_back(&sound);
  }
  for (TAsset& asset : workload.World) {
    if (asset.Name.find("frame_00.") != std::string::npos) firstFrames.push_back(&asset);
    if (StartsWith(asset.Name, "textures\\")) textures.push_back(&asset);
    if (StartsWith(asset.Name, "models\\") && asset.Name.find(".mdl") != std::string::npos)
      models.push_back(&asset);
    if (StartsWith(asset.Name, "movies\\")) movies.push_back(&asset);
    if (StartsWith(asset.Name, "maps\\")) maps.push_back(&asset);
  }
  // Every named asset goes to one script, spread over them.
  std::vector<std::vector<std::string>> lines(workload.Scripts.size() - 2);
  auto give = [&](const std::string& line) {
    lines[RandomBelow(random, static_cast<uint32_t>(lines.size()))].push_back(line);
  };
  for (const TAsset* sound : fx) {
    std::string line = RandomBelow(random, 2) ? "PlaySound(\"" : "sound ";
    Name(workload, line, Reference(random, sound->Name), sound->Name);
    line += RandomBelow(random, 2) ? "\")" : "";
    give(line);
  }
  for (const TAsset* voice : english) {
    std::string line = "Say(speaker, \"";
    Name(workload, line, Reference(random, voice->Name), voice->Name);
    give(line + "\", 1.0)");
  }
  for (const TAsset* frame : firstFrames) {
    std::string line = "anim = ";
    Name(workload, line, Reference(random, frame->Name), frame->Name);
    give(line);
  }
  for (const TAsset* texture : textures)
    if (RandomBelow(random, 5) == 0) {
      std::string line = "SetTexture(obj, '";
      Name(workload, line, Reference(random, texture->Name), texture->Name);
      give(line + "')");
    }
  for (const TAsset* model : models)
    if (RandomBelow(random, 3) == 0) {
      std::string line = "Spawn{model=\"";
      Name(workload, line, Reference(random, model->Name), model->Name);
      give(line + "\", x=12.5, y=0}");
    }
  // Scripts that load other scripts.
  for (size_t i = 0; i + 3 < workload.Scripts.size(); i += 2) {
    std::string line = "require \"";
    Name(workload, line, workload.Scripts[i + 1].Name, workload.Scripts[i + 1].Name);
    give(line + "\"");
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    TAsset& script = workload.Scripts[i];
    std::string text;
    size_t each = script.Size / (lines[i].size() + 1);
    for (const std::string& line : lines[i]) {
      text += MakeContent(random, ckText, each) + "\r\n" + line + "\r\n";
    }
    script.Content = text + MakeContent(random, ckText, each);
  }
  TAsset& levels = workload.Scripts[workload.Scripts.size() - 2];
  levels.Content = "[levels]\r\n";
  for (size_t i = 0; i < maps.size(); ++i) {
    levels.Content += "level" + std::to_string(i) + "=";
    Name(workload, levels.Content, maps[i]->Name, maps[i]->Name);
    levels.Content += "\r\n";
  }
  TAsset& movieConfig = workload.Scripts.back();
  movieConfig.Content = "[movies]\r\n";
  for (const TAsset* movie : movies) {
    movieConfig.Content += "intro = ";
    Name(workload, movieConfig.Content, Reference(random, movie->Name), movie->Name);
    movieConfig.Content += ";\r\n";
  }
  for (size_t m = 0; m < maps.size(); ++m) {
    TAsset& map = *maps[m];
    std::string area = map.Name.substr(5, map.Name.size() - 9);
    std::string content;
    std::vector<const TAsset*> placed;
    for (const TAsset* texture : textures)
      if (texture->Name.find("\\" + area + "\\") != std::string::npos) placed.push_back(texture);
    for (size_t i = m; i < models.size(); i += maps.size()) placed.push_back(models[i]);
    size_t each = map.Size / (placed.size() + 1);
    for (const TAsset* asset : placed) {
      content += MakeContent(random, ckRecords, each);
      std::string path = asset->Name;
      bool wide = StartsWith(path, "models\\");
      std::string field = wide ? Utf16(path) + std::string(2, '\0') : path + '\0';
      PutU32(content, static_cast<uint32_t>(field.size()));
      content += field;
      workload.Named.push_back(path);
    }
    map.Content = content + MakeContent(random, ckRecords, each);
  }
}

// A name that content hides in one of the nine ways, `kind` 1 to 9.
void Hidden(TWorkload& workload, const std::string& name, int kind) {
  workload.Named.push_back(name);
  workload.KindOf[name] = std::to_string(kind);
}

std::string Backslashes(std::string text, const char* with) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string(with) : std::string(1, c);
  return out;
}

// The names real game data hides, each kind in entries of its own: (1) materials that name
// textures relative to their own folder, (2) sound lists of bare file names, (3) an index of
// folders and of file names with a folder number, (4) scripts that name a texture under the
// extension of its source or none, (5) number patterns and families that grew a digit, (6)
// JSON with escaped separators and prose around paths, (7) binary records of
// length-prefixed names nothing cuts apart, (8) voice lines under language codes, (9) a
// patch archive, walked last, whose script names sounds of an earlier one.
void HideNames(TWorkload& workload, const TSizes& sizes) {
  std::set<std::string> used;
  const int n = std::max(2, sizes.Scripts / 8);  // entries of each kind per group
  auto blob = [&](size_t size) { return std::max<size_t>(64, static_cast<size_t>(size * sizes.Scale)); };
  // (1) Materials, always in the name file: their folder is what the paths are relative to.
  for (int m = 0; m < 3 * n; ++m) {
    std::string model = NewWord(workload, used);
    std::string folder = "models\\" + std::string(kAreas[m % 13]) + "\\" + model + "\\";
    std::string skin = NewWord(workload, used) + ".dds", shared = NewWord(workload, used) + ".dds";
    std::string material = folder + model + ".mat";
    workload.World.push_back({material, ckText, 600,
                              "diffuse = \"skins\\" + skin + "\"\r\ndetail = \"..\\..\\..\\textures\\shared\\" +
                                  shared + "\"\r\n",
                              true});
    workload.AlwaysKnown.insert(material);
    workload.World.push_back({folder + "skins\\" + skin, ckImage, blob(20000), "", true});
    workload.World.push_back({"textures\\shared\\" + shared, ckImage, blob(20000), "", true});
    Hidden(workload, folder + "skins\\" + skin, 1);
    Hidden(workload, "textures\\shared\\" + shared, 1);
  }
  // (2) Sound lists naming ambient sounds by their bare names; (3) the music index.
  std::string index, files;
  for (int a = 0; a < 13; ++a) {
    std::string area = kAreas[a], list;
    for (int i = 0; i < std::max(2, n / 2); ++i) {
      std::string bare = NewWord(workload, used) + ".wav";
      workload.Sounds.push_back({"sound\\amb\\" + area + "\\" + bare, ckBlob, blob(8000), "", false});
      Hidden(workload, "sound\\amb\\" + area + "\\" + bare, 2);
      list += bare + "\r\n";
    }
    workload.Scripts.push_back({"sound\\lists\\" + area + ".lst", ckText, 0, list, true});
    index += "music\\" + area + "\\" + '\0';
    for (int i = 0; i < 3; ++i) {
      std::string file = NewWord(workload, used) + ".ogg";
      workload.Sounds.push_back({"music\\" + area + "\\" + file, ckBlob, blob(30000), "", false});
      Hidden(workload, "music\\" + area + "\\" + file, 3);
      files += file + '\0';
      PutU32(files, static_cast<uint32_t>(a));
    }
  }
  workload.Scripts.push_back({"sound\\music.idx", ckRecords, 0, index + std::string(4, '\xFF') + files, true});
  // (4) Source extensions and none; (5) number patterns and grown families; (6) escapes and
  // prose; all in one script each.
  std::string textures, anims, json = "{\"ui\": [\r\n", help;
  for (int i = 0; i < 2 * n; ++i) {
    std::string word = NewWord(workload, used);
    std::string stored = "textures\\walls\\" + word + ".dds";
    workload.World.push_back({stored, ckImage, blob(30000), "", true});
    Hidden(workload, stored, 4);
    textures += i % 2 ? "LoadTexture(\"textures\\walls\\" + word + ".tga\")\r\n"
                      : "texture \"textures\\walls\\" + word + "\"\r\n";
  }
  for (int i = 0; i < n; ++i) {
    std::string stem = "anim\\" + NewWord(workload, used) + "\\walk_";
    for (int f = 0; f < 12; ++f) {
      workload.World.push_back({stem + Number(static_cast<unsigned>(f), 2) + ".tga", ckImage, blob(8000), "", true});
      Hidden(workload, stem + Number(static_cast<unsigned>(f), 2) + ".tga", 5);
    }
    anims += "anim \"" + stem + "%02d.tga\"\r\n";
    std::string family = "fx\\" + NewWord(workload, used) + "_";
    for (int f = 0; f < 15; ++f) {
      workload.World.push_back({family + std::to_string(f) + ".tga", ckImage, blob(8000), "", true});
      if (f != 9) Hidden(workload, family + std::to_string(f) + ".tga", 5);
    }
    anims += "spark = \"" + family + "9.tga\"\r\n";
    workload.Named.push_back(family + "9.tga");
  }
  for (int i = 0; i < 2 * n; ++i) {
    std::string icon = "ui\\icons\\" + NewWord(workload, used) + ".dds";
    std::string cursor = "ui\\cursors\\" + NewWord(workload, used) + ".dds";
    std::string page = "ui\\help\\" + NewWord(workload, used) + ".dds";
    std::string click = "sound\\ui\\" + NewWord(workload, used) + " click.wav";
    for (const std::string& name : {icon, cursor, page}) {
      workload.World.push_back({name, ckImage, blob(8000), "", true});
      Hidden(workload, name, 6);
    }
    workload.Sounds.push_back({click, ckBlob, blob(4000), "", false});
    Hidden(workload, click, 6);
    json += "  {\"icon\": \"" + Backslashes(icon, "\\\\") + "\", \"cursor\": \"" +
            Backslashes(cursor, "\\/") + "\"},\r\n";
    help += "Press F" + std::to_string(i % 12 + 1) + " to see " + page + ". Then play " + click +
            " now!\r\n";
  }
  workload.Scripts.push_back({"scripts\\textures.lua", ckText, 0, textures, true});
  workload.Scripts.push_back({"scripts\\anims.lua", ckText, 0, anims, true});
  workload.Scripts.push_back({"config\\ui.json", ckText, 0, json + "]}\r\n", true});
  workload.Scripts.push_back({"text\\help.txt", ckText, 0, help, true});
  // (7) Props: records of a name after its one-byte length, each after the last.
  for (int a = 0; a < 13; ++a) {
    std::string records;
    for (int i = 0; i < std::max(2, n / 2); ++i) {
      std::string name = "props\\" + std::string(kAreas[a]) + "\\" + NewWord(workload, used) + "_" +
                         NewWord(workload, used) + "_large.mdl";
      workload.World.push_back({name, ckRecords, blob(10000), "", true});
      Hidden(workload, name, 7);
      records += static_cast<char>(name.size());
      records += name;
    }
    workload.World.push_back({"props\\" + std::string(kAreas[a]) + ".lay", ckRecords, 0, records, true});
  }
  // (8) Voice lines under two-letter codes: the dialogue names the English ones.
  std::string dialogue;
  static const char* const kCodes[] = {"en", "de", "fr", "es", "it", "pl", "ru"};
  for (int i = 0; i < 2 * n; ++i) {
    std::string line = NewWord(workload, used) + ".wav";
    for (const char* code : kCodes) {
      std::string name = "voice\\" + std::string(code) + "\\" + line;
      workload.Sounds.push_back({name, ckBlob, blob(8000), "", false});
      if (code != kCodes[0]) Hidden(workload, name, 8);
    }
    dialogue += "Say(\"voice\\en\\" + line + "\")\r\n";
    workload.Named.push_back("voice\\en\\" + line);
  }
  workload.Scripts.push_back({"scripts\\dialogue_codes.lua", ckText, 0, dialogue, true});
  // (9) The patch, walked last, names sounds of SOUND.PAK.
  std::string fixes;
  for (int i = 0; i < 2 * n; ++i) {
    std::string name = "sound\\patch\\" + NewWord(workload, used) + ".wav";
    workload.Sounds.push_back({name, ckBlob, blob(6000), "", false});
    Hidden(workload, name, 9);
    fixes += "PlaySound(\"" + name + "\")\r\n";
  }
  workload.Patch.push_back({"patch\\fixes.lua", ckText, 0, fixes, true});
}

std::vector<TPakEntry> Entries(TWorkload& workload, const std::vector<TAsset>& assets) {
  std::vector<TPakEntry> entries;
  for (const TAsset& asset : assets) {
    std::string content = asset.Content.empty()
                              ? MakeContent(workload.Random, asset.Kind, asset.Size)
                              : asset.Content;
    entries.push_back(PakEntry(asset.Name, content, asset.Compressed));
  }
  return entries;
}

int Make(const std::string& directory, bool smoke) {
  TWorkload workload;
  Plan(workload, smoke ? kSmoke : kFull);
  WriteContent(workload);
  HideNames(workload, smoke ? kSmoke : kFull);
  std::set<std::string> named(workload.Named.begin(), workload.Named.end());
  std::string known, truth;
  for (const std::vector<TAsset>* assets :
       {&workload.Scripts, &workload.Sounds, &workload.World, &workload.Patch})
    for (const TAsset& asset : *assets) {
      bool isKnown = RandomBelow(workload.Random, 10) < 3 || workload.AlwaysKnown.count(asset.Name);
      if (isKnown) known += asset.Name + "\r\n";
      truth += asset.Name + "\t" +
               (isKnown                   ? "known"
                : named.count(asset.Name) ? "named"
                                          : "other");
      if (!isKnown && workload.KindOf.count(asset.Name)) truth += "\t" + workload.KindOf[asset.Name];
      truth += "\n";
    }
  const std::pair<const char*, const std::vector<TAsset>*> archives[] = {
      {"SCRIPTS.PAK", &workload.Scripts},
      {"SOUND.PAK", &workload.Sounds},
      {"WORLD.PAK", &workload.World},
      {"ZPATCH.PAK", &workload.Patch}};
  for (const auto& [file, assets] : archives)
    if (!WriteFileBytes(directory + "/" + file, BuildPak(Entries(workload, *assets)))) {
      fprintf(stderr, "names_workload: cannot write %s/%s\n", directory.c_str(), file);
      return 1;
    }
  if (!WriteFileBytes(directory + "/known.txt", known) ||
      !WriteFileBytes(directory + "/truth.txt", truth)) {
    fprintf(stderr, "names_workload: cannot write into %s\n", directory.c_str());
    return 1;
  }
  return 0;
}

// A large name file over many small archives: what the generator spends on name-file lines
// that name nothing, archive after archive.
int MakeMany(const std::string& directory, bool smoke) {
  TRandom random{0x4D414E59ull};
  std::string lines;
  const size_t count = smoke ? 10000 : 1000000;
  for (size_t i = 0; i < count; ++i)
    lines += "levels\\" + Word(random) + "\\" + Word(random) + Word(random) + ".dat\r\n";
  if (!WriteFileBytes(directory + "/many.txt", lines)) {
    fprintf(stderr, "names_workload: cannot write into %s\n", directory.c_str());
    return 1;
  }
  for (int i = 0; i < 40; ++i) {
    std::string name = "unnamed\\" + Word(random) + Number(static_cast<unsigned>(i), 4) + ".dat";
    std::string file = directory + "/MANY" + Number(static_cast<unsigned>(i), 2) + ".PAK";
    if (!WriteFileBytes(file, BuildPak({PakEntry(name, MakeContent(random, ckBlob, 4096), true)}))) {
      fprintf(stderr, "names_workload: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int Score(const std::string& directory, const std::string& foundPath) {
  std::map<uint32_t, std::string> unknown;  // hash -> real name, of the entries not known
  std::map<uint32_t, std::string> all;
  std::vector<std::string> reachable;  // the names the generator can know of
  std::set<uint32_t> reached;
  std::map<uint32_t, std::string> kindOf;  // of the unknown entries hidden one of the nine ways
  for (const std::string& line : ReadLines(directory + "/truth.txt")) {
    size_t tab = line.find('\t'), kindTab = line.find('\t', tab + 1);
    std::string name = line.substr(0, tab), state = line.substr(tab + 1, kindTab - tab - 1);
    if (kindTab != std::string::npos) kindOf[PathHash(name)] = line.substr(kindTab + 1);
    uint32_t hash = PathHash(name);
    all[hash] = name;
    if (state != "known") unknown[hash] = name;
    if (state != "other") {
      reachable.push_back(name);
      reached.insert(hash);
    }
  }
  // The entries that derive from a known or reachable name, closed under derivation, with
  // the extensions of every name reached.
  std::vector<std::string> extensions;
  std::set<std::string> seenExtensions;
  for (size_t i = 0; i < reachable.size(); ++i) {
    const std::string name = reachable[i];  // the list grows below
    std::string extension = ExtensionOf(name);
    if (seenExtensions.insert(extension).second) extensions.push_back(extension);
    TTakeName take = [&](const std::string& candidate) {
      uint32_t hash = PathHash(candidate);
      if (all.count(hash) && reached.insert(hash).second) reachable.push_back(all[hash]);
      return true;
    };
    LanguageVariants(name, take);
    ExtensionVariants(name, extensions, take);
    NumberedSiblings(name, take);
  }
  size_t wanted = 0, found = 0, right = 0, rightWanted = 0;
  std::map<std::string, std::pair<size_t, size_t>> byKind;  // kind -> found, wanted
  for (const auto& [hash, name] : unknown) wanted += reached.count(hash);
  for (const auto& [hash, kind] : kindOf) ++byKind[kind].second;
  for (const std::string& line : ReadLines(foundPath)) {
    ++found;
    uint32_t hash = PathHash(line);
    // Right: the entry's real name, up to case and slashes, which the hash does not see.
    std::string real = unknown.count(hash) ? NormaliseName(unknown[hash]) : "";
    if (real == NormaliseName(line)) {
      ++right;
      rightWanted += reached.count(hash);
      if (kindOf.count(hash)) ++byKind[kindOf[hash]].first;
    }
  }
  printf("entries %zu, not in the name file %zu, of them named by content or derivable %zu\n",
         all.size(), unknown.size(), wanted);
  printf("found %zu names, %zu right\n", found, right);
  printf("recall %.2f %%\n",
         wanted ? 100.0 * static_cast<double>(rightWanted) / static_cast<double>(wanted) : 100.0);
  for (const auto& [kind, counts] : byKind)
    printf("kind %s: %zu of %zu\n", kind.c_str(), counts.first, counts.second);
  printf("precision %.2f %%\n",
         found ? 100.0 * static_cast<double>(right) / static_cast<double>(found) : 100.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "make") == 0)
    return Make(argv[2], argc >= 4 && strcmp(argv[3], "--smoke") == 0);
  if (argc >= 3 && strcmp(argv[1], "many") == 0)
    return MakeMany(argv[2], argc >= 4 && strcmp(argv[3], "--smoke") == 0);
  if (argc == 4 && strcmp(argv[1], "score") == 0) return Score(argv[2], argv[3]);
  fprintf(stderr, "usage: names_workload make|many DIR [--smoke] | names_workload score DIR FOUND\n");
  return 2;
}
