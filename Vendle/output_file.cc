#include "output_file.h"

bool CreateOutputFile(const std::string& path, TFile& file,
                      const TProtectedFiles& protectedFiles, TAttemptedDirectories& attempted) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    std::string directory = path.substr(0, slash);
    // A chain that cannot be made is not reported here: creating the file then fails.
    bool known;
    {
      std::shared_lock<std::shared_mutex> lookup(attempted.Mutex);
      known = attempted.Chains.count(directory) != 0;
    }
    if (!known) {
      std::lock_guard<std::shared_mutex> lock(attempted.Mutex);
      if (attempted.Chains.insert(directory).second) CreateDirectoryChain(directory);
    }
  }
  return OpenOutputFile(path, file, &protectedFiles);
}
