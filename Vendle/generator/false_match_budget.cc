#include "generator/false_match_budget.h"

#include <algorithm>

void SpendAlways(TFalseMatchBudget& budget, uint64_t candidates, uint64_t unnamed) {
  // Both are below 2^32, so the product fits; the sum saturates instead of wrapping.
  uint64_t cost = candidates * unnamed;
  budget.Spent = cost > UINT64_MAX - budget.Spent ? UINT64_MAX : budget.Spent + cost;
}

uint64_t SpendUpTo(TFalseMatchBudget& budget, uint64_t candidates, uint64_t unnamed) {
  const uint64_t limit = GuessLimit(budget);
  if (budget.Spent >= limit) return 0;
  // Each of n candidates keeps the sum below the limit: Spent + n * unnamed < limit.
  uint64_t room = limit - budget.Spent - 1;
  uint64_t allowed = unnamed == 0 ? candidates : std::min(candidates, room / unnamed);
  budget.Spent += allowed * unnamed;
  return allowed;
}

double ExpectedFalseMatches(const TFalseMatchBudget& budget) {
  return static_cast<double>(budget.Spent) / 4294967296.0;
}
