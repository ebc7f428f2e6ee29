// Any bytes as an entry's data: the runs of path strings and what is prepared from them.
//   - Every sweep the processor has finds the runs the plain one finds, which walks from
//     every dot and separator instead of reading the wide sweeps' masks; with and without
//     the name runs.
//   - Preparing the entry's strings from them holds no text that the runs do not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generator/entry_strings.h"
#include "generator/path_strings.h"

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
  const std::string name = "folder\\entry.bin";
  const TEntryStrings strings = ScanEntryStrings(data, size, &name, TEntryWants{});
  for (const TEntryStrings::TOccurrence& occurrence : strings.Strings)
    if (occurrence.String.Offset + occurrence.String.Length > strings.Text.size()) abort();
  return 0;
}
