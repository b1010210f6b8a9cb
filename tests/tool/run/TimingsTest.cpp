// The --timings line: the steps that ran, in the order a run takes them.
#include "tool/run/Timings.h"

#include <gtest/gtest.h>

namespace tool {

TEST(Timings, GivesTheStepsThatRanInTheOrderARunTakesThem) {
  Timings timings;
  // Noted in reverse of the expected order, so the text cannot simply follow the calls. Each pair
  // is seconds, then peak megabytes: {0.25, 12} comes back as "write 0.250 s" and "12 MB after
  // writing".
  timings.note(Timings::write, {0.25, 12});
  timings.note(Timings::split, {0.5, 11});
  timings.note(Timings::read, {1, 10});
  EXPECT_EQ(timings.line(false),
            "autoparts: read 1.000 s, split 0.500 s, write 0.250 s; peak memory 10 MB after "
            "reading, 11 MB after the split, 12 MB after writing\n");
}

TEST(Timings, NamesTheWeldingCheckAndSharedMemory) {
  Timings timings;
  timings.note(Timings::result, {0.125, 3});
  // Carries no figures of its own: it only widens the label of the result step, whose 0.125 s
  // stays as noted.
  timings.noteWeldingChecked();
  EXPECT_EQ(timings.line(true),
            "autoparts: result and welding check 0.125 s; the process's peak memory (files run "
            "at once share it) 3 MB after the result\n");
}

}  // namespace tool
