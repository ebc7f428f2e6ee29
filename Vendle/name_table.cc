// Two passes over the file: the first counts the lines so the index is sized once, the
// second hashes and stores them. The lines share one text block instead of one
// allocation each, which keeps a million-line name file small and quick to load.
#include "name_table.h"

#include <new>

#include "console.h"
#include "hash_name.h"
#include "name_file.h"
#include "platform.h"

static bool ReadNameTable(TFile& file, TNameTable& table) {
  TNameFileReader reader;
  std::string line;
  size_t lineCount = 0;
  StartNameFileReader(reader, file);
  while (ReadNameLine(reader, line)) ++lineCount;
  table.Index.reserve(lineCount);

  if (!SeekTo(file, 0)) return false;
  StartNameFileReader(reader, file);
  while (ReadNameLine(reader, line)) {
    TNameSpan span{table.Text.size(), line.size()};
    table.Text += line;
    table.Index.insert_or_assign(HashName(NormaliseName(line)), span);
  }
  return true;
}

bool LoadNameFile(const std::string& path, TNameTable& table) {
  table = TNameTable();
  TFile file;
  bool loaded = OpenInputFile(path, omRead, file);
  try {
    loaded = loaded && ReadNameTable(file, table);
  } catch (const std::bad_alloc&) {
    loaded = false;  // a table that memory cannot hold counts as a file that cannot be read
  }
  if (!loaded) {
    table = TNameTable();
    WriteLine("error: cannot read name file");
    return false;
  }
  CloseFile(file);
  return true;
}

std::string LookupName(const TNameTable& table, uint32_t hash) {
  auto found = table.Index.find(hash);
  if (found == table.Index.end()) return std::string();
  return table.Text.substr(found->second.Offset, found->second.Length);
}
