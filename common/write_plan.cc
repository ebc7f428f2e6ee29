#include "write_plan.h"

namespace {

bool AnyIn(const std::unordered_set<TOutputIdentity>& set,
           const std::vector<TOutputIdentity>* identities) {
  if (identities == nullptr || set.empty()) return false;
  for (const TOutputIdentity& identity : *identities)
    if (set.count(identity)) return true;
  return false;
}

}  // namespace

bool PlanOutput(TWritePlan& plan, const TPlannedOutput& output) {
  const std::vector<TOutputIdentity>* folders = output.Folders.get();
  bool cut = plan.WaveFiles.count(output.Identity) || plan.WaveFolders.count(output.Identity) ||
             (folders != plan.LastFolders && AnyIn(plan.WaveFiles, folders));
  if (cut) {
    ++plan.Wave;
    plan.WaveFiles.clear();
    plan.WaveFolders.clear();
    plan.LastFolders = nullptr;
  }
  plan.WaveFiles.insert(output.Identity);
  plan.Unwritten.insert(output.Identity);
  if (folders != nullptr && folders != plan.LastFolders) {
    plan.WaveFolders.insert(folders->begin(), folders->end());
    plan.LastFolders = folders;
  }
  return cut;
}

bool IsUnwrittenFile(const TWritePlan& plan, const TOutputIdentity& folder) {
  return plan.Unwritten.count(folder) != 0;
}

void ForgetWrittenOutputs(TWritePlan& plan) {
  size_t wave = plan.Wave;
  plan = TWritePlan();
  plan.Wave = wave;
}

std::vector<size_t> PlanWaves(const std::vector<TPlannedOutput>& outputs) {
  TWritePlan plan;
  std::vector<size_t> waves;
  waves.reserve(outputs.size());
  for (const TPlannedOutput& output : outputs) {
    PlanOutput(plan, output);
    waves.push_back(plan.Wave);
  }
  return waves;
}
