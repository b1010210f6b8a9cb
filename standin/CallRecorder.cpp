/*
 * Sorts one activation's calls by where they were made, through one pointer, counting_: it aims at
 * outside_, and from beginScan to endScan at the running scan's own counts. Totals other than
 * refusals stay zero until finishActivation adds the two kinds up.
 */
#include "standin/CallRecorder.h"

#include <cassert>

namespace standin {

namespace {

// Leaves out refused, which goes straight to the totals; a new counter missing here would lose its
// calls inside scans.
void addCounts(CallCounts* to, const CallCounts& from) {
  to->begin += from.begin;
  to->done += from.done;
  to->pointScan += from.pointScan;
  to->polyScan += from.polyScan;
  to->pointInfo += from.pointInfo;
  to->polyInfo += from.polyInfo;
  to->polyTag += from.polyTag;
  to->polTag += from.polTag;
  to->pointCount += from.pointCount;
  to->polyCount += from.polyCount;
  to->unused += from.unused;
}

}  // namespace

void CallRecorder::startActivation() {
  assert(scan_ == nullptr && "no scan runs between activations");
  report_ = ActivationReport{};
  outside_ = CallCounts{};
  counting_ = &outside_;
}

void CallRecorder::finishActivation(int returned) {
  report_.returned = returned;
  // Refusals are counted in the totals directly; the rest is summed here.
  const uint64_t refusedCalls = report_.calls.refused;
  report_.calls = outside_;
  report_.calls.refused = refusedCalls;
  // With 2 polyInfo calls outside and scans making 5 and 7, the total is 14.
  for (const ScanReport& scan : report_.scans) addCounts(&report_.calls, scan.during);
}

void CallRecorder::unused(const char* name) {
  ++counting_->unused;
  if (report_.firstUnused == nullptr) report_.firstUnused = name;
}

void CallRecorder::beginScan(bool points, EltOpLayer layer) {
  assert(scan_ == nullptr && "scans do not nest");
  report_.scans.emplace_back();
  // Stays valid because no other scan is appended before endScan clears it.
  scan_ = &report_.scans.back();
  scan_->points = points;
  scan_->layers = layer;
  counting_ = &scan_->during;
  // Read last, so that growing the vector is not timed.
  scanStart_ = Clock::now();
}

void CallRecorder::endScan(uint64_t visited, EDError result) {
  assert(scan_ != nullptr && "a scan is running");
  scan_->visited = visited;
  scan_->result = result;
  scan_->nanoseconds = since(scanStart_);
  scan_ = nullptr;
  counting_ = &outside_;
}

uint64_t CallRecorder::since(Clock::time_point start) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

}  // namespace standin
