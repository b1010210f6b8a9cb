// Why an activation left nothing to write, as the file's failure says it.
#include "tool/run/EditFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace tool {

// Fills in activation reports by hand, with no plug-in run, and checks the status and the exact
// message of the failure made from each. A begin value of -1, no done call, or a done call with an
// error each lead to a message of their own. The second test fixes the short error names that
// those messages quote, as in "error 2, bad layer".
TEST(EditFailure, SaysWhyTheHostKeptNoEdit) {
  struct Case {
    const char* what;
    int32_t beginSelm;
    uint32_t doneCalls;
    EDError doneError;
    const char* message;  // after "in.obj: "
  };
  // The never-begun case has no done call either, so the begin value must be looked at first, or
  // it would be told as an edit left open.
  const Case cases[] = {
      {"no memory in the plug-in", 0, 1, EDERR_NOMEMORY,
       "out of memory in the plug-in: the file needs more than the system gives; nothing was "
       "changed or written"},
      {"never begun", -1, 0, 0,
       "the plug-in began no edit (its activation returned 7); nothing was changed or written"},
      {"never ended", 0, 0, 0,
       "the plug-in returned with its edit still open (no done call the host took), so the "
       "host kept none of it; nothing was changed or written"},
      {"ended with an error", 0, 1, EDERR_BADLAYER,
       "the plug-in discarded its edit (error 2, bad layer); nothing was changed or written"},
      {"ended with an unknown error", 0, 1, 99,
       "the plug-in discarded its edit (error 99, unknown error); nothing was changed or "
       "written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::ActivationReport report;
    // Set in every case, though only the never-begun message quotes it; the exact comparison keeps
    // it out of the others.
    report.returned = 7;
    report.beginSelm = c.beginSelm;
    report.doneCalls = c.doneCalls;
    report.doneError = c.doneError;
    const Failure failure = EditFailure::of(report, "in.obj");
    EXPECT_EQ(failure.status, exitFailure);
    EXPECT_EQ(failure.message, std::string("in.obj: ") + c.message);
  }
}

// Compared by their characters, not by pointer. The fallback for a code without a name is covered
// by error 99 above.
TEST(EditFailure, NamesEveryErrorCodeOfTheHost) {
  EXPECT_STREQ(EditFailure::errorName(EDERR_NOMEMORY), "no memory");
  EXPECT_STREQ(EditFailure::errorName(EDERR_BADLAYER), "bad layer");
  EXPECT_STREQ(EditFailure::errorName(EDERR_BADSURFACE), "bad surface");
  EXPECT_STREQ(EditFailure::errorName(EDERR_USERABORT), "user abort");
  EXPECT_STREQ(EditFailure::errorName(EDERR_BADARGS), "bad arguments");
  EXPECT_STREQ(EditFailure::errorName(EDERR_BADVMAP), "bad vertex map");
}

}  // namespace tool
