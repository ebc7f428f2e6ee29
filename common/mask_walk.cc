#include "mask_walk.h"

#include "console.h"

void WalkFileMask(const std::string& mask, TOpenMode openMode, TPassedName passedName,
                  const TFileHandler& handler) {
  // The prefix is printed exactly as typed, so the header lines name the directory the
  // search looked in; only the path that is opened is put in the system's own form.
  std::string prefix = mask.substr(0, DirectoryPrefixLength(mask));
  std::string nativePrefix = NativePath(prefix);
  std::vector<std::string> foundNames = FindFiles(mask);
  if (foundNames.empty()) {
    WriteLine("No matches for \"" + mask + "\"");
    return;
  }
  for (const std::string& foundName : foundNames) {
    std::string fullPath = prefix + foundName;
    WriteLine(fullPath);
    TFile file;
    if (!OpenInputFile(nativePrefix + foundName, openMode, file)) {
      WriteLine("  not accessible");
      continue;
    }
    handler(file, passedName == pnFoundName ? foundName : fullPath);
  }
}
