// Timings: how long each step of one file's run took and the peak memory
// after it, as --timings prints them.
//
// One line, the steps in the order they run, each only when it ran (the
// weld, the preview and the split only when asked for): its times as
// "NAME SECONDS s" before the ';' for scripts, then the memory after each.
#pragma once

#include <cstddef>
#include <string>

#include "tool/run/StepTimer.h"

namespace tool {

class Timings {
 public:
  // The steps, in the order a run takes them.
  enum Step : size_t { read, weld, records, run, result, preview, split, write, stepCount };

  // Notes what step `step` took; a step never noted is left out of the line.
  void note(Step step, const StepFigures& figures) {
    figures_[step] = figures;
    ran_[step] = true;
  }
  // The result step included the welding check.
  void noteWeldingChecked() { weldingChecked_ = true; }

  // The line, ending in a line break. `shared` says the memory is the
  // process's, shared by files run at once, rather than this file's own.
  std::string line(bool shared) const;

 private:
  StepFigures figures_[stepCount];  // per step, what it took once noted
  bool ran_[stepCount] = {};        // per step, whether it was noted
  bool weldingChecked_ = false;     // the result step checked the parts for welding
};

}  // namespace tool
