// Progress: a one-line progress display on standard error.
//
// Large meshes take seconds to read and write; a user at a terminal should
// see that the tool is working, while logs and pipes should stay clean. The
// display appears only when standard error is a terminal and a step has
// taken longer than a moment, is redrawn a few times a second at most, and
// is erased when the step ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tool/files/ProgressCallback.h"

namespace tool {

class Progress {
 public:
  // Shows nothing unless `enabled` (normally: standard error is a terminal).
  explicit Progress(bool enabled);
  ~Progress();

  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Starts a step named `what`, such as "reading model.obj"; shown at once
  // when `now`, otherwise only once it has taken a moment.
  void start(const std::string& what, bool now = false);
  // The step has done `done` of `total` (bytes or items); total 0: unknown.
  void update(uint64_t done, uint64_t total);
  // Renames the running step (a new stage of it) without restarting its clock.
  void relabel(const std::string& what);
  // A callback that passes progress on to update(); valid while this lives.
  ProgressCallback callback() {
    return [this](uint64_t done, uint64_t total) { update(done, total); };
  }
  // Ends the step and erases the line if one was drawn.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;

  void draw(uint64_t done, uint64_t total);  // redraws the line now

  bool enabled_;               // drawing allowed at all
  std::string what_;           // the running step's name; empty between steps
  Clock::time_point started_;  // when the step started
  Clock::time_point drawn_;    // when the line was last drawn
  bool shown_ = false;         // a line is on the terminal now
};

}  // namespace tool
