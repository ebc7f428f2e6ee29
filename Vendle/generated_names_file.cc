/*
 * Gathers the names' lines into one text, written in one call unless empty.
 */
#include "generated_names_file.h"

void AppendGeneratedNames(TFile& file, const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) lines += NameFileTextOfAnsi(name) + "\n";
  if (!lines.empty()) WriteBytes(file, lines.data(), lines.size());
}
