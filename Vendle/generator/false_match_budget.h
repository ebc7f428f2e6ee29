// The false-match budget of the name generator. A candidate that is not an entry's real
// name still hashes to one of U unnamed entries with probability U / 2^32, so a run that
// tries C candidates against U unnamed entries expects C * U / 2^32 wrong names. The
// derived candidates, the least trusted, are spent only while the run's expected wrong
// names stay below one half.
#pragma once

#include <cstdint>

// The expected false matches of the run, in units of 2^-32: the sum of U over every
// candidate tried.
struct TFalseMatchBudget {
  uint64_t Spent = 0;
  // Where the guesses stop for now, at most kFalseMatchLimit: a share of what is left, so
  // that one archive does not spend what the next ones need.
  uint64_t Limit = UINT64_MAX;
};

// One half, in units of 2^-32.
const uint64_t kFalseMatchLimit = uint64_t{1} << 31;

// Where the guesses stop now: Limit, but never past one half.
inline uint64_t GuessLimit(const TFalseMatchBudget& budget) {
  return budget.Limit < kFalseMatchLimit ? budget.Limit : kFalseMatchLimit;
}

// Counts `candidates` tried against `unnamed` entries, whatever the budget says (the
// strings found in the data always count and are always tried).
void SpendAlways(TFalseMatchBudget& budget, uint64_t candidates, uint64_t unnamed);

// Counts one candidate against `unnamed` entries when that keeps the expected false
// matches below the limit; false, and nothing counted, when it would not. Inline: the
// search asks it for every candidate.
inline bool TrySpend(TFalseMatchBudget& budget, uint64_t unnamed) {
  const uint64_t limit = GuessLimit(budget);
  if (budget.Spent >= limit || unnamed >= limit - budget.Spent) return false;
  budget.Spent += unnamed;
  return true;
}

// Counts as many of `candidates` tried one by one against `unnamed` entries as
// TrySpend would allow, and returns that many.
uint64_t SpendUpTo(TFalseMatchBudget& budget, uint64_t candidates, uint64_t unnamed);

// The expected false matches so far.
double ExpectedFalseMatches(const TFalseMatchBudget& budget);
