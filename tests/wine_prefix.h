// A wine prefix of one test's own, in which a write that reaches a DOS device can be seen:
// COM1 to COM9 and LPT1 to LPT3 are files in the test's temporary directory (wine sends
// AUX to COM1 and PRN to LPT1). It is made from the prefix the Windows stage runs in
// (WINEPREFIX), with that prefix's registry and its drive C:. POSIX test code for the
// end-to-end tests that drive the Windows build.
#pragma once

#include <string>
#include <vector>

#include "temp_dir.h"

struct TWinePrefix {
  TTempDir Dir;

  TWinePrefix();
  ~TWinePrefix();  // ends the prefix's wineserver
  TWinePrefix(const TWinePrefix&) = delete;
  TWinePrefix& operator=(const TWinePrefix&) = delete;

  // Shell text to put before the tool's command, so that it runs in this prefix.
  std::string ShellPrefix() const;

  // What has reached each device so far, as "com1=bytes" for every device that got any.
  std::vector<std::string> DeviceWrites() const;
};
