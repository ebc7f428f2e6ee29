/*
 * Holds the process's one run record, built on first call.
 */
#include "run_state.h"

TRunState& CurrentRun() {
  static TRunState run;
  return run;
}
