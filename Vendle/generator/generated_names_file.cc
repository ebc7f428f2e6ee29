#include "generator/generated_names_file.h"

#include "run_status.h"

// A write that fails prints nothing (the run's lines stay those of its archives), but the
// run ends with the status of a failure.
void AppendGeneratedNames(TFile& file, const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) lines += NameFileTextOfAnsi(name) + "\n";
  if (!lines.empty() && !WriteBytes(file, lines.data(), lines.size())) NoteFailure();
}
