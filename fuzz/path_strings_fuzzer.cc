// Any bytes as an entry's data: the runs of path strings and what is prepared from them.
//   - Every sweep the processor has finds the runs the plain one finds, which walks from
//     every dot and separator instead of reading the wide sweeps' masks; with and without
//     the name runs.
//   - Asked to end the name runs at the first folder, every sweep finds the same runs, or
//     the same with the name runs ended after the first folder IsWordyFolder takes, and
//     then the first path string is a bare name.
//   - Preparing the entry's strings from them holds no text that the runs do not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generator/entry_strings.h"
#include "generator/path_strings.h"

namespace {

// Whether `ended` is `full`, or `full` with the name runs ended after the first folder
// IsWordyFolder takes when the first path string is a bare name.
bool EndsAtFolder(const std::string& full, const std::string& ended) {
  if (ended == full) return true;
  bool firstBare = false;
  ForEachPathString(full, [&firstBare](std::string_view text) {
    firstBare = text.find_first_of("/\\") == std::string_view::npos;
    return false;
  });
  if (!firstBare) return false;
  for (size_t begin = NameRunsBegin(full); begin < full.size();) {
    const size_t end = full.find('\0', begin);
    const std::string_view run(full.data() + begin + 1, end - begin - 1);
    if ((run.back() == '/' || run.back() == '\\') && IsWordyFolder(run))
      return ended == full.substr(0, end + 1);
    begin = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const char* data = reinterpret_cast<const char*>(bytes);
  for (bool nameRuns : {true, false}) {
    const std::string plain = FindPathRunsWith(TSweep::Plain, data, size, nameRuns);
    for (TSweep sweep : {TSweep::Sse2, TSweep::Avx2}) {
      if (!HasSweep(sweep)) continue;
      if (FindPathRunsWith(sweep, data, size, nameRuns) != plain) {
        fprintf(stderr, "sweep %d finds other runs than the plain one (name runs %d)\n",
                static_cast<int>(sweep), nameRuns);
        abort();
      }
    }
  }
  for (TSweep sweep : {TSweep::Plain, TSweep::Sse2, TSweep::Avx2}) {
    if (!HasSweep(sweep)) continue;
    if (!EndsAtFolder(FindPathRunsWith(sweep, data, size, true),
                      FindPathRunsWith(sweep, data, size, true, true))) {
      fprintf(stderr, "sweep %d ends the name runs elsewhere than at the first folder\n",
              static_cast<int>(sweep));
      abort();
    }
  }
  const std::string name = "folder\\entry.bin";
  const TEntryStrings strings = ScanEntryStrings(data, size, &name, TEntryWants{});
  for (const TEntryStrings::TOccurrence& occurrence : strings.Strings)
    if (occurrence.String.Offset + occurrence.String.Length > strings.Text.size()) abort();
  return 0;
}
