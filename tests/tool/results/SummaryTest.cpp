// The summary's warnings about names: the user's names that stand on
// several parts, and a run they kept from naming anything.
#include "tool/results/Summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tool/results/RunResultFactory.h"

namespace tool {

// Four separate edges, each its own part, named as after a run:
//
//   P0 (0 1)   P1 (2 3)   P2 (4 5)   P3 (6 7)        parts 1, 2, 3, 4
//
// `tags` per polygon (empty: none); `selected` per polygon.
TEST(Summary, WarnsOfUserNamesOnSeveralPartsAndOfARunTheyKeptFromNaming) {
  // Held once because it is wanted text in some cases and forbidden text in others, so both sides
  // always test the same words.
  const std::string renameAll = "to give each part a name of its own, run again with --rename-all";
  struct Case {
    const char* what;
    std::vector<const char*> tags;
    std::vector<bool> selected;
    // Pieces of the output, not whole lines: one ending in "\n" also fixes where its line ends,
    // one without leaves the rest of the line open.
    std::vector<std::string> said;  // in this order
    // Searched for in the whole output, so a bare "warning" rules out every warning line.
    std::vector<std::string> notSaid;
  };
  // Part numbers in the messages are one above the polygon's index: "wheel" on polygons 0 and 2 is
  // told as parts (1, 3). The AutoPart names are set by hand like the others, in place of what a
  // run would have left. Both lists of a case need four entries, as the loop below reads them
  // without a bounds check.
  const Case cases[] = {
      {"one exporter's group on every part",
       {"pCube1", "pCube1", "pCube1", "pCube1"},
       {true, true, true, true},
       {"autoparts: warning: pCube1 stands on 4 parts (1, 2, 3, 4): the run keeps the user's "
        "names, so those parts share it\n",
        "autoparts: warning: no polygon was named: all 4 selected polygons keep a part name of the "
        "user's\n",
        "autoparts:   " + renameAll +
            " (it replaces the user's names of the selected polygons; with --select-group pCube1 "
            "only those of that name)\n"},
       {}},
      {"a name of its own on every part: nothing named, no part shares a name",
       {"a", "b", "c", "d"},
       {true, true, true, true},
       {"autoparts: warning: no polygon was named: all 4 selected polygons keep",
        "autoparts:   each name of the user's is on one part alone; to replace them with "
        "automatic names, run again with --rename-all (it replaces the user's names of the "
        "selected polygons)\n"},
       {"stands on", "to give each part a name of its own"}},
      {"one name on two parts, the others named",
       {"wheel", "AutoPart00002", "wheel", "AutoPart00004"},
       {true, true, true, true},
       {"autoparts: warning: wheel stands on 2 parts (1, 3):", renameAll},
       {"no polygon was named"}},
      {"a single selected polygon keeps its name",
       {"lid", "AutoPart00002", nullptr, nullptr},
       {true, false, false, false},
       {"autoparts: warning: no polygon was named: the selected polygon keeps a part name of the "
        "user's\n"},
       {"stands on"}},
      {"every part named by the run",
       {"AutoPart00001", "AutoPart00002", "AutoPart00003", "AutoPart00004"},
       {true, true, true, true},
       {},
       {"warning", renameAll}},
      {"the name only on polygons the run did not select: --rename-all alone renames none of them",
       {"AutoPart00001", "pCube1", "pCube1", "AutoPart00004"},
       {true, false, false, true},
       {"autoparts: warning: pCube1 stands on 2 parts (2, 3):",
        "autoparts:   only polygons the run did not select keep it: to rename them too, run again "
        "with them selected and --rename-all (with --select-group pCube1 and --rename-all, "
        "without --select)\n"},
       {renameAll, "no polygon was named"}},
      {"nothing selected: the shared name told, no claim that nothing was named",
       {nullptr, nullptr, "lid", "lid"},
       {false, false, false, false},
       {"autoparts: warning: lid stands on 2 parts (3, 4)"},
       {"no polygon was named"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new mesh for each case, so that no tag or selection carries over from the case before.
    standin::Mesh mesh = testsupport::meshFrom("0 1; 2 3; 4 5; 6 7");
    for (uint32_t q = 0; q < 4; ++q) {
      // A null entry leaves its polygon without a tag, which differs from giving it an empty name.
      if (c.tags[q] != nullptr) mesh.setTag(q, c.tags[q]);
      mesh.setSelected(q, c.selected[q]);
    }
    // The part numbers are given, one per polygon in order, so the summary is tested without
    // finding parts or naming anything.
    const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1, 2, 3, 4});
    std::ostringstream out;
    Summary(result).print(out, "in.obj", "OBJ");
    const std::string text = out.str();
    // Each search starts where the last piece was found, which is what checks the order. After a
    // miss it is npos, from which nothing more is found, so the later pieces of that case fail
    // too: read the first failure.
    size_t at = 0;
    for (const std::string& said : c.said) {
      at = text.find(said, at);
      EXPECT_NE(at, std::string::npos) << said << "\nin\n" << text;
    }
    // These are searched from the start of the text, not from `at`, since they may stand nowhere.
    for (const std::string& notSaid : c.notSaid) {
      EXPECT_EQ(text.find(notSaid), std::string::npos) << notSaid << "\nin\n" << text;
    }
  }
}

}  // namespace tool
