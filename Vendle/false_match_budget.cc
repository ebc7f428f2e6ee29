#include "false_match_budget.h"

void SpendAlways(TFalseMatchBudget& budget, uint64_t candidates, uint64_t unnamed) {
  // Both are below 2^32, so the product fits; the sum saturates instead of wrapping.
  uint64_t cost = candidates * unnamed;
  budget.Spent = cost > UINT64_MAX - budget.Spent ? UINT64_MAX : budget.Spent + cost;
}

bool TrySpend(TFalseMatchBudget& budget, uint64_t unnamed) {
  if (budget.Spent >= kFalseMatchLimit || unnamed >= kFalseMatchLimit - budget.Spent) return false;
  budget.Spent += unnamed;
  return true;
}

double ExpectedFalseMatches(const TFalseMatchBudget& budget) {
  return static_cast<double>(budget.Spent) / 4294967296.0;
}
