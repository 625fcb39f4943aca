/*
 * Keeps a list of pending injected failures for file steps. Each time the file layer performs a
 * step, every pending fault for that step counts down once, and the step fails when one of them
 * reaches zero.
 */
#include "file_faults.h"

#include <vector>

namespace corvina::platform {
namespace {

struct Pending {
  FileStep step;
  int remaining;
};

std::vector<Pending>& pending() {
  static std::vector<Pending> faults;
  return faults;
}

}  // namespace

// A count below 1 is raised to 1, so 0 or a negative count fails the very next step.
void injectFileFault(FileStep step, int nth) { pending().push_back({step, nth < 1 ? 1 : nth}); }

void clearFileFaults() { pending().clear(); }

bool fileStepFails(FileStep step) {
  bool fails = false;
  auto& faults = pending();
  for (auto it = faults.begin(); it != faults.end();) {
    // Every fault for this step counts down on the same call, so faults set for the 2nd and 3rd
    // copy each advance here. Two faults that reach zero together still give a single failure and
    // are both removed.
    if (it->step == step && --it->remaining == 0) {
      fails = true;
      it = faults.erase(it);
    } else {
      ++it;
    }
  }
  return fails;
}

}  // namespace corvina::platform
