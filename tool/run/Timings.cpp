/*
 * Walks the steps once, growing a list of times and a list of memory figures side by side, then
 * joins the two into a single line.
 */
#include "tool/run/Timings.h"

#include <cstdio>

namespace tool {

std::string Timings::line(bool shared) const {
  // Each step as its time is named, and as the memory after it is.
  const char* const names[stepCount] = {
      "read",    "weld",  "records", "run", weldingChecked_ ? "result and welding check" : "result",
      "preview", "split", "write"};
  // Both tables are indexed by Step, so their order has to follow the enum's, and a new step needs
  // an entry in each.
  const char* const after[stepCount] = {"reading",    "the weld",    "the records", "the run",
                                        "the result", "the preview", "the split",   "writing"};
  std::string times;
  std::string memory;
  char figure[96];
  for (size_t step = 0; step < stepCount; ++step) {
    if (!ran_[step]) continue;
    std::snprintf(figure, sizeof figure, "%s %.3f s", names[step], figures_[step].seconds);
    times += (times.empty() ? "" : ", ") + std::string(figure);
    std::snprintf(figure, sizeof figure, "%.0f MB after %s", figures_[step].peakMegabytes,
                  after[step]);
    memory += (memory.empty() ? "" : ", ") + std::string(figure);
  }
  const char* peak =
      shared ? "the process's peak memory (files run at once share it)" : "peak memory";
  // With only the read step noted, at 1.25 s and 300 MB, and `shared` false: "autoparts: read
  // 1.250 s; peak memory 300 MB after reading".
  return "autoparts: " + times + "; " + peak + " " + memory + "\n";
}

}  // namespace tool
