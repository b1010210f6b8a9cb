// CallRecorder: what a plug-in did during one activation on the stand-in host.
//
// It counts every operation the plug-in calls, where it was called (inside
// which scan, or outside any), times begin, done and each scan, and keeps
// begin's and done's arguments, so that tests and benchmarks can see the
// plug-in's side of the interface afterwards. Counting a call is one
// increment into the counts that apply now; the totals are summed once, when
// the activation ends. One recorder serves one Host and one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/MeshEdit.h"

namespace standin {

// How often the plug-in called each operation.
struct CallCounts {
  uint64_t begin = 0;
  uint64_t done = 0;
  uint64_t pointScan = 0;
  uint64_t polyScan = 0;
  uint64_t pointInfo = 0;
  uint64_t polyInfo = 0;
  uint64_t polyTag = 0;
  uint64_t polTag = 0;
  uint64_t pointCount = 0;
  uint64_t polyCount = 0;
  uint64_t unused = 0;   // calls of the members this plug-in has no use for (see firstUnused)
  uint64_t refused = 0;  // calls with a foreign identity, outside an open edit, or nested begins
};

// One scan of an activation.
struct ScanReport {
  bool points = false;       // a point scan, else a polygon scan
  EltOpLayer layers = 0;     // its layer argument
  uint64_t visited = 0;      // callback calls made
  EDError result = 0;        // what the scan returned
  CallCounts during;         // the operations called from inside its callbacks
  uint64_t nanoseconds = 0;  // wall time from the scan's start to its return
};

// What one activation did.
struct ActivationReport {
  int32_t returned = 0;           // the activation function's result
  uint32_t doneCalls = 0;         // number of `done` calls
  EDError doneError = 0;          // error code of the last `done`
  int32_t doneSelm = 0;           // EDDONE_* flags of the last `done`
  int32_t pointBufferBytes = -1;  // begin's arguments; -1 when begin was not called
  int32_t polygonBufferBytes = -1;
  int32_t beginSelm = -1;             // begin's EltOpSelect
  bool committed = false;             // the edit's changes reached the mesh
  CallCounts calls;                   // every operation over the whole activation
  const char* firstUnused = nullptr;  // name of the first unused member called, or null
  bool outOfMemory = false;           // a host call failed for want of memory (its result says so)
  uint64_t beginNanoseconds = 0;      // wall time spent in begin calls
  uint64_t doneNanoseconds = 0;       // wall time spent in done calls
  std::vector<ScanReport> scans;      // in call order
};

class CallRecorder {
 public:
  using Clock = std::chrono::steady_clock;

  // Forgets the last activation; calls are counted outside any scan.
  void startActivation();
  // Sums the totals (the calls outside scans and those inside each) and
  // records what the activation returned.
  void finishActivation(int returned);

  // The counts a call is added to now: the running scan's, or those outside scans.
  CallCounts& counts() { return *counting_; }
  // One call refused (a foreign identity, a closed edit, bad arguments).
  void refused() { ++report_.calls.refused; }
  // One call of the unused member `name` (a constant text), counted where calls are.
  void unused(const char* name);

  // A scan starts: its report opens and calls are counted in it until endScan.
  void beginScan(bool points, EltOpLayer layer);
  void endScan(uint64_t visited, EDError result);
  bool scanning() const { return scan_ != nullptr; }

  // Wall time since `start`, added to the begin (done) time.
  void addBeginTime(Clock::time_point start) { report_.beginNanoseconds += since(start); }
  void addDoneTime(Clock::time_point start) { report_.doneNanoseconds += since(start); }

  // The report of the running or last activation; the Host fills begin's and done's fields.
  ActivationReport& report() { return report_; }
  const ActivationReport& report() const { return report_; }

 private:
  static uint64_t since(Clock::time_point start);

  ActivationReport report_;           // of the running or last activation
  ScanReport* scan_ = nullptr;        // the scan running now (in report_.scans), or null
  Clock::time_point scanStart_{};     // when the running scan started
  CallCounts outside_;                // calls made outside any scan
  CallCounts* counting_ = &outside_;  // where calls are counted now: outside_ or scan_->during
};

}  // namespace standin
