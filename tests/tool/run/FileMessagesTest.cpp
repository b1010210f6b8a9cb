// The message lines of one file among several: each names its file once.
#include "tool/run/FileMessages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tool {

TEST(FileMessages, NamesEveryLineThatDoesNotNameItsFile) {
  const struct {
    const char* line;
    const char* named;  // as passed on, for the file "a.obj"
  } cases[] = {
      // Named already: the summary's first line, an error at a line, a warning of the file.
      {"autoparts: a.obj (OBJ): 9 points, 3 polygons, 3 selected",
       "autoparts: a.obj (OBJ): 9 points, 3 polygons, 3 selected"},
      {"autoparts: a.obj:2: point 2 is out of range",
       "autoparts: a.obj:2: point 2 is out of range"},
      {"autoparts: warning: a.obj: the object needs more than 65536 tag names",
       "autoparts: warning: a.obj: the object needs more than 65536 tag names"},
      // Not named: warnings, errors of the options, the outcome, timings, indented lines.
      {"autoparts: warning: --select-group x: no face has that part name",
       "autoparts: a.obj: warning: --select-group x: no face has that part name"},
      {"autoparts: --select: face 5 does not exist (the mesh has 2 faces)",
       "autoparts: a.obj: --select: face 5 does not exist (the mesh has 2 faces)"},
      {"autoparts: nothing written (give -o FILE, --out-dir DIR or --in-place)",
       "autoparts: a.obj: nothing written (give -o FILE, --out-dir DIR or --in-place)"},
      {"autoparts:   to rename them all, run again",
       "autoparts: a.obj:   to rename them all, run again"},
      {"  parts found      3", "autoparts: a.obj:  parts found      3"},
      {"", "autoparts: a.obj:"},
      // Another file's name that begins with this one's is not this one's.
      {"autoparts: a.obj.bak: not read", "autoparts: a.obj: a.obj.bak: not read"},
      {"autoparts: written to out/a.obj", "autoparts: a.obj: written to out/a.obj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FileMessages::named(c.line, "a.obj"), c.named);
  }
}

// Lines written in any pieces come out whole and named, the last one too
// when it has no end.
TEST(FileMessages, PassesLinesWrittenInPiecesWhole) {
  std::ostringstream out;
  {
    FileMessages named(out, "b.lwo");
    std::ostream messages(&named);
    messages << "autoparts: warn"
             << "ing: x\n  parts" << ' ' << "found " << 2 << "\nautoparts: "
             << "b.lwo (LWO2): 1 point\nautoparts: last";
    EXPECT_EQ(out.str(),
              "autoparts: b.lwo: warning: x\nautoparts: b.lwo:  parts found 2\n"
              "autoparts: b.lwo (LWO2): 1 point\n");
  }
  EXPECT_EQ(out.str(),
            "autoparts: b.lwo: warning: x\nautoparts: b.lwo:  parts found 2\n"
            "autoparts: b.lwo (LWO2): 1 point\nautoparts: b.lwo: last");
}

}  // namespace tool
