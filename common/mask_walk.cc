#include "mask_walk.h"

#include "console.h"
#include "run_status.h"

TMaskMatches FindMaskMatches(TFileSystem& fileSystem, const std::string& mask) {
  return {mask, FindFiles(fileSystem, mask)};
}

void ProtectMatches(const TMaskMatches& matches, TProtectedFiles& protectedFiles) {
  for (const TFoundFile& found : matches.Files) {
    TFileIdentity identity;
    if (GetFoundFileIdentity(found, identity)) AddProtectedFile(protectedFiles, identity);
  }
}

void WalkFileMask(const TConsole& console, const TMaskMatches& matches, TOpenMode openMode,
                  TPassedName passedName, const TFileHandler& handler) {
  if (matches.Files.empty()) {
    WriteFailure(console, "No matches for \"" + matches.Mask + "\"");
    return;
  }
  // The prefix is printed exactly as typed, so the header lines name the directory the
  // search looked in; what is opened is the exact path the search found.
  std::string prefix = matches.Mask.substr(0, DirectoryPrefixLength(matches.Mask));
  for (const TFoundFile& found : matches.Files) {
    std::string fullPath = prefix + found.Name;
    WriteLine(console, fullPath);
    TFile file;
    if (!OpenFoundFile(found, openMode, file)) {
      WriteFailure(console, "  not accessible");
      continue;
    }
    handler(file, passedName == pnFoundName ? found.Name : fullPath);
  }
}
