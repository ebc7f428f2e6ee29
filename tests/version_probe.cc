// The version record of Vendle's unit-test program where executables carry none, the same
// as version_probe.rc gives the Windows build: two translations, and the first one's
// string table holds a file version but no internal name.
#include "platform/platform.h"

const TVersionRecord* CompiledVersionRecord() {
  static const TVersionRecord record = {
      {{0x0407, 0x04E4}, {0x0409, 0x04E4}},
      {{{0x0409, 0x04E4}, {{"InternalName", "Second"}, {"FileVersion", "9.9.9.9 (second)"}}},
       {{0x0407, 0x04E4}, {{"FileVersion", " 2.0.0.0 (first)\t"}}}},
  };
  return &record;
}
