/*
 * Keeps at most one status line on standard error, redrawn in place. A step runs from start()
 * through update() calls to finish(), which start() also calls, so a forgotten finish() leaves no
 * stale line.
 */
#include "tool/terminal/Progress.h"

#include <cstdio>

namespace tool {

namespace {

constexpr auto moment = std::chrono::milliseconds(700);  // steps quicker than this show nothing
constexpr auto redraw = std::chrono::milliseconds(100);  // at most ten redraws a second

}  // namespace

Progress::Progress(bool enabled) : enabled_(enabled) {}

Progress::~Progress() {
  finish();
}

void Progress::start(const std::string& what, bool now) {
  finish();
  what_ = what;
  started_ = Clock::now();
  drawn_ = started_;
  if (now && enabled_) {
    draw(0, 0);
  }
}

void Progress::update(uint64_t done, uint64_t total) {
  if (!enabled_ || what_.empty()) return;
  const Clock::time_point now = Clock::now();
  // The redraw limit counts only once a line is shown. A line drawn at once by start() still waits
  // until 700 ms for its first update.
  if (now - started_ < moment || (shown_ && now - drawn_ < redraw)) return;
  draw(done, total);
}

void Progress::relabel(const std::string& what) {
  if (!what_.empty()) what_ = what;
}

void Progress::draw(uint64_t done, uint64_t total) {
  drawn_ = Clock::now();
  shown_ = true;
  if (total > 0) {
    std::fprintf(stderr, "\r\033[Kautoparts: %s: %3u%%", what_.c_str(),
                 static_cast<unsigned>(done >= total ? 100 : done * 100 / total));
  } else {
    std::fprintf(stderr, "\r\033[Kautoparts: %s ...", what_.c_str());
  }
  std::fflush(stderr);
}

void Progress::finish() {
  if (shown_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  shown_ = false;
  what_.clear();
}

}  // namespace tool
