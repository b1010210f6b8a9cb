// The tool's selection against the host's rule: a selection that would
// leave the host's edit with no selected polygon is refused, since the host
// would then count every polygon as selected.
#include "tool/cli/Selection.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"

namespace tool {

namespace {

// P0 (layer 1, "wheel")   P1 (layer 1, no tag)   P2 (layer 2, "rim")
standin::Mesh twoLayers() {
  standin::Mesh mesh;
  mesh.addPoints(2);
  mesh.addPoint(2);
  mesh.addPolygon({0}, true, std::string_view("wheel"));
  mesh.addPolygon({1});
  mesh.addPolygon({2}, true, std::string_view("rim"), 2);
  return mesh;
}

}  // namespace

TEST(Selection, SelectionWithNoFaceOnTheForegroundLayersIsRefused) {
  struct Case {
    const char* name;
    const char* faces;
    std::vector<std::string> groups;
    std::vector<int32_t> layers;
    bool covered;
  };
  const Case cases[] = {
      {"group on layer 2 only, layer 1 in the foreground", "", {"rim"}, {1}, false},
      {"face 3 on layer 2, layer 1 in the foreground", "3", {}, {1}, false},
      {"group on layer 2, layer 2 in the foreground", "", {"rim"}, {2}, true},
      {"faces on both layers", "1,3", {}, {1}, true},
      {"no face on the foreground layers at all", "3", {}, {5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = twoLayers();
    RangeList faces;
    if (*c.faces != '\0') {
      const Outcome<void> parsed = faces.parse(c.faces, 100);
      ASSERT_TRUE(parsed.ok()) << parsed.failure().message;
    }
    const Outcome<void> applied = Selection::apply(mesh, faces, c.groups);
    ASSERT_TRUE(applied.ok()) << applied.failure().message;
    standin::Host host(mesh);
    host.setForegroundLayers(c.layers);
    const Outcome<void> covered = Selection::covered(mesh, host);
    EXPECT_EQ(covered.ok(), c.covered);
    if (!c.covered) {
      ASSERT_FALSE(covered.ok());
      EXPECT_EQ(covered.failure().status, exitBadInput);
      EXPECT_EQ(covered.failure().message,
                "--layers: none of the faces chosen by --select or --select-group is on these "
                "layers");
    }
  }
}

TEST(Selection, GroupsMatchingNoFaceAreRefused) {
  standin::Mesh mesh = twoLayers();
  const Outcome<void> none = Selection::apply(mesh, RangeList(), {"tyre"});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.failure().status, exitBadInput);
  EXPECT_EQ(none.failure().message, "--select-group tyre: no face has that part name");
  // A group that exists, one that does not: the faces of the first.
  EXPECT_TRUE(Selection::apply(mesh, RangeList(), {"tyre", "wheel"}).ok());
  EXPECT_TRUE(mesh.selected(0));
  EXPECT_FALSE(mesh.selected(1));
}

}  // namespace tool
