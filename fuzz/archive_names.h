// The name file of the archive target and of its seeds: ordinary names and every kind of
// name that must not write outside the current directory or onto a file the run reads.
#pragma once

#include <string>
#include <vector>

// The archive the target writes its input to; the names below include it and the other
// files the target's run reads.
constexpr char kArchiveName[] = "IN.PAK";

inline std::vector<std::string> ArchiveTargetNames() {
  return {
      "plain.txt",
      "DIR\\SUB\\FILE.BIN",
      "dir/sub/other.bin",
      "mixed\\slash/name.bin",
      "DIR",                  // a file where another entry wants a directory
      "DIR\\SUB",
      "trailing\\",
      "..\\escape.bin",
      "../escape.bin",
      "a\\..\\b.bin",
      "a/b/..",
      "..",
      "...",
      ".",
      "dot\\.\\x.bin",
      "\\rooted.bin",
      "/abs/rooted.bin",
      "\\\\server\\share\\unc.bin",
      "C:drive.bin",
      "C:\\drive\\path.bin",
      "c:/lower/drive.bin",
      "C:..\\climb.bin",
      "IN.PAK",               // the archive being read
      "\\IN.PAK",
      "./IN.PAK",
      "LATER.PAK",            // an archive the walk has yet to reach
      "names.txt",            // the name file
      "gen.txt",              // the generated-names file
      "name with spaces .txt",
      "\xC9\xE9\xFF.bin",
      std::string(300, 'L'),  // longer than a file name may be
  };
}
