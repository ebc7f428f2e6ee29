// Two passes over the file: the first counts the lines so the index is sized once, the
// second hashes and stores them. The lines share one text block instead of one
// allocation each, which keeps a million-line name file small and quick to load.
#include "name_table.h"

#include "console.h"
#include "hash_name.h"
#include "name_file.h"
#include "platform.h"

bool LoadNameFile(const std::string& path, TNameTable& table) {
  table = TNameTable();
  TFile file;
  if (!OpenInputFile(path, omRead, file)) {
    WriteLine("error: cannot read name file");
    return false;
  }
  TNameFileReader reader;
  std::string line;
  size_t lineCount = 0;
  StartNameFileReader(reader, file);
  while (ReadNameLine(reader, line)) ++lineCount;
  table.Index.reserve(lineCount);

  if (!SeekTo(file, 0)) {
    WriteLine("error: cannot read name file");
    return false;
  }
  StartNameFileReader(reader, file);
  while (ReadNameLine(reader, line)) {
    TNameSpan span{table.Text.size(), line.size()};
    table.Text += line;
    table.Index.insert_or_assign(HashName(NormaliseName(line)), span);
  }
  CloseFile(file);
  return true;
}

std::string LookupName(const TNameTable& table, uint32_t hash) {
  auto found = table.Index.find(hash);
  if (found == table.Index.end()) return std::string();
  return table.Text.substr(found->second.Offset, found->second.Length);
}
