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
#include "runs_ended_at_folder.h"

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
    const std::string full = FindPathRunsWith(sweep, data, size, true);
    const std::string ended = FindPathRunsWith(sweep, data, size, true, true);
    if (ended != full && ended != RunsEndedAtFolder(full)) {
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
