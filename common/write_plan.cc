/*
 * Each output is compared with the files and folders of the current wave, and a conflict raises
 * Wave before the output is recorded. Outputs must therefore be planned in their sequential order.
 * PlanWaves does this for a whole list, starting from an empty plan.
 */
#include "write_plan.h"

namespace {

bool IsFileOfWave(const TWritePlan& plan, const TOutputIdentity& identity) {
  auto file = plan.Files.find(identity);
  return file != plan.Files.end() && file->second == plan.Wave;
}

bool AnyFileOfWave(const TWritePlan& plan, const std::vector<TOutputIdentity>& identities) {
  if (plan.Files.empty()) return false;
  for (const TOutputIdentity& identity : identities)
    if (IsFileOfWave(plan, identity)) return true;
  return false;
}

}  // namespace

bool PlanOutput(TWritePlan& plan, const TPlannedOutput& output) {
  const TFolderChain& folders = output.Folders;
  auto known = plan.Files.find(output.Identity);
  bool newChain = folders != nullptr && !plan.WaveChains.count(folders);
  bool cut = (known != plan.Files.end() && known->second == plan.Wave) ||
             (!plan.WaveFolders.empty() && plan.WaveFolders.count(output.Identity)) ||
             (newChain && AnyFileOfWave(plan, *folders));
  if (cut) {
    // Raising Wave also retires the old wave's files: their entries stay in Files but no longer
    // equal Wave, so only the folder sets need clearing.
    ++plan.Wave;
    plan.WaveFolders.clear();
    plan.WaveChains.clear();
    // The sets are now empty, so even a chain met before must be inserted again.
    newChain = folders != nullptr;
  }
  if (known != plan.Files.end())
    known->second = plan.Wave;
  else
    plan.Files.emplace(output.Identity, plan.Wave);
  if (newChain) {
    plan.WaveFolders.insert(folders->begin(), folders->end());
    plan.WaveChains.insert(folders);
  }
  return cut;
}

bool IsUnwrittenFile(const TWritePlan& plan, const TOutputIdentity& folder) {
  return plan.Files.count(folder) != 0;
}

void ForgetWrittenOutputs(TWritePlan& plan) {
  // Wave survives the reset, so numbering continues instead of restarting at 0.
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
