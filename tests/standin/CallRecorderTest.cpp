// The call recorder: calls counted where they were made, summed into the
// activation's totals once, refusals and unused members apart.
#include "standin/CallRecorder.h"

#include <gtest/gtest.h>

#include "host/ModuleDescriptor.h"

namespace standin {

TEST(CallRecorder, CountsCallsPerScanAndSumsThemOnce) {
  CallRecorder recorder;
  recorder.startActivation();
  // No scan is open here, so this call has only the activation's totals to go to, like `done`
  // further down.
  ++recorder.counts().begin;
  recorder.beginScan(true, EDLAYER_FOREGROUND);
  ++recorder.counts().pointInfo;
  ++recorder.counts().pointInfo;
  EXPECT_TRUE(recorder.scanning());
  recorder.endScan(5, EDERR_NONE);
  recorder.beginScan(false, EDLAYER_FOREGROUND);
  ++recorder.counts().polTag;
  recorder.unused("addPoint");
  // This scan ends in an error, yet its `polTag` and unused call must still reach the totals.
  recorder.endScan(3, EDERR_NOMEMORY);
  recorder.refused();
  ++recorder.counts().done;
  recorder.finishActivation(ACTIVATE_OK);

  const ActivationReport& report = recorder.report();
  // Fatal on failure, because the checks below index both entries.
  ASSERT_EQ(report.scans.size(), 2u);
  EXPECT_TRUE(report.scans[0].points);
  EXPECT_EQ(report.scans[0].visited, 5u);
  EXPECT_EQ(report.scans[0].during.pointInfo, 2u);
  EXPECT_EQ(report.scans[1].result, EDERR_NOMEMORY);
  EXPECT_EQ(report.scans[1].during.polTag, 1u);
  EXPECT_EQ(report.calls.begin, 1u);
  // Both calls fell in the first scan, which holds 2 itself: a total of 4 would mean it was summed
  // twice, 0 that it was left out.
  EXPECT_EQ(report.calls.pointInfo, 2u);
  EXPECT_EQ(report.calls.polTag, 1u);
  EXPECT_EQ(report.calls.done, 1u);
  EXPECT_EQ(report.calls.unused, 1u);
  EXPECT_STREQ(report.firstUnused, "addPoint");
  EXPECT_EQ(report.calls.refused, 1u);
  EXPECT_FALSE(recorder.scanning());

  // The next activation starts from nothing.
  recorder.startActivation();
  recorder.finishActivation(ACTIVATE_BAD_LOCAL);
  EXPECT_EQ(recorder.report().returned, ACTIVATE_BAD_LOCAL);
  EXPECT_TRUE(recorder.report().scans.empty());
  // The first activation ended with 2 here, so a count carried over would show.
  EXPECT_EQ(recorder.report().calls.pointInfo, 0u);
  EXPECT_EQ(recorder.report().firstUnused, nullptr);
}

}  // namespace standin
