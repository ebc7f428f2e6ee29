// The order in which a tool's outputs must be written so that worker threads leave what the
// sequential run leaves: the outputs, in the sequential order, are cut into waves such that
// no two outputs of one wave touch the same file or folder. Every job of a wave can then run
// beside every other, and a wave starts once the waves before it are written
// (StartWave in ordered_pool.h).
//
// A later output starts a new wave when it has the identity of an output of the current
// wave (one file, the later must win), when it is a file where an output of the wave has a
// folder on its way, or when a folder on its way is a file of the wave. Outputs of earlier
// waves never hold a later one back: those waves are written first.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/output_identity.h"

struct TPlannedOutput {
  TOutputIdentity Identity;
  // The folders on its way, each as a name in the folder above it, outermost first. Shared
  // by the outputs of one folder, so that a run of them costs one look at the chain.
  std::shared_ptr<const std::vector<TOutputIdentity>> Folders;
};

// std::hash of an identity, in a form the tables keep beside each entry (a hash that may
// throw is kept by libstdc++), so that a lookup or a rehash never hashes a stored name
// again.
struct TKeptIdentityHash {
  size_t operator()(const TOutputIdentity& identity) const {
    return std::hash<TOutputIdentity>()(identity);
  }
};

typedef std::shared_ptr<const std::vector<TOutputIdentity>> TFolderChain;

struct TWritePlan {
  size_t Wave = 0;  // of the output planned last
  // Every file planned since ForgetWrittenOutputs, in any wave (what may not be written
  // yet), with the wave it was planned in last: those of Wave are the files of the wave.
  // One table for both, so that an output costs one look and one entry.
  std::unordered_map<TOutputIdentity, size_t, TKeptIdentityHash> Files;
  std::unordered_set<TOutputIdentity, TKeptIdentityHash> WaveFolders;
  // The chains of folders met in the wave, whose folders are in WaveFolders. Once a chain
  // is in the wave, no file of the wave can be one of its folders (that file would start a
  // new wave), so each chain is looked at once per wave, however many outputs share it.
  std::unordered_set<TFolderChain> WaveChains;
};

// Adds `output` to the plan; true when it starts a new wave.
bool PlanOutput(TWritePlan& plan, const TPlannedOutput& output);

// True when `folder` (a name in the folder above it) is a file that a planned output may
// not have written yet: a folder must not be made there before those writes are done.
bool IsUnwrittenFile(const TWritePlan& plan, const TOutputIdentity& folder);

// Every output planned so far is written (the caller waited for them): nothing planned
// holds a later output back any more.
void ForgetWrittenOutputs(TWritePlan& plan);

// The wave of each output of `outputs`, in their order, counted from 0.
std::vector<size_t> PlanWaves(const std::vector<TPlannedOutput>& outputs);
