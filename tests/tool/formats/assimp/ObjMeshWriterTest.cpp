// The OBJ text a mesh in a format the tool does not write is written as.
#include "tool/formats/assimp/ObjMeshWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tool {

// Three polygons (a quad, a line, a dot) whose tags change twice, with the
// coordinates in their fewest digits.
TEST(ObjMeshWriter, WriteGivesPointsThenPolygonsUnderTheirGroups) {
  standin::Mesh mesh;
  mesh.addPoints(4);
  mesh.addPolygon({0, 1, 2, 3}, true, "AutoPart00001");
  mesh.addPolygon({1, 2}, true, "AutoPart00001");
  mesh.addPolygon({3u}, true);
  const std::vector<double> positions = {0, 0, 0, 0.1, -0.0, 4000000.3, 1e300, 1, 2, 1, 2, 3};
  std::ostringstream out;
  const Outcome<void> written = ObjMeshWriter::write(mesh, positions, "in.ply (PLY)", out);
  ASSERT_TRUE(written.ok()) << written.failure().message;
  EXPECT_EQ(out.str(),
            "# the parts of in.ply (PLY), written by autoparts\n"
            "v 0 0 0\nv 0.1 -0 4000000.3\nv 1e+300 1 2\nv 1 2 3\n"
            "g AutoPart00001\nf 1 2 3 4\nl 2 3\ng\np 4\n");
}

// A name ending in a backslash gets a space after it, as the document's
// writer puts it, so that the face's line is not joined to its group's.
TEST(ObjMeshWriter, WriteKeepsTheLineAfterANameEndingInABackslashApart) {
  standin::Mesh mesh;
  mesh.addPoints(1);
  mesh.addPolygon({0u}, true, std::string_view("rim\\"));
  std::ostringstream out;
  const Outcome<void> written = ObjMeshWriter::write(mesh, {0, 0, 0}, "in.ply", out);
  ASSERT_TRUE(written.ok()) << written.failure().message;
  EXPECT_EQ(out.str(), "# the parts of in.ply, written by autoparts\nv 0 0 0\ng rim\\ \np 1\n");
}

TEST(ObjMeshWriter, WriteRefusesAGroupNameWithALineBreak) {
  standin::Mesh mesh;
  mesh.addPoints(1);
  mesh.addPolygon({0u}, true, std::string_view("two\nlines"));
  std::ostringstream out;
  const Outcome<void> written = ObjMeshWriter::write(mesh, {0, 0, 0}, "in.ply", out);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().message,
            "part name of polygon 1 holds a line break, which an OBJ group name cannot");
}

}  // namespace tool
