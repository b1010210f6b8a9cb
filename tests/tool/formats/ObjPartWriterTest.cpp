// ObjPartWriter: chosen polygons of small OBJ and LWO2 documents written as
// OBJ files of their own, compared whole with the file each should give.
#include "tool/formats/ObjPartWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/formats/lwo2/Lwo2Bytes.h"
#include "tool/formats/FormatRegistry.h"

namespace tool {

namespace {

// The document of `text`, its polygons tagged `tags` ("" for none) as a run
// would leave them.
std::unique_ptr<MeshDocument> documentOf(const std::string& text,
                                         const std::vector<std::string>& tags) {
  Outcome<std::unique_ptr<MeshDocument>> read = readDocument(text.data(), text.size(), "in.obj");
  EXPECT_TRUE(read.ok()) << read.failure().message;
  if (!read) return nullptr;
  std::unique_ptr<MeshDocument> document = std::move(*read);
  for (uint32_t polygon = 0; polygon < tags.size(); ++polygon) {
    document->mesh().setTag(polygon, tags[polygon].empty()
                                         ? std::nullopt
                                         : std::optional<std::string_view>(tags[polygon]));
  }
  return document;
}

// The file the polygons `polygons` of `document` make.
std::string partFile(const MeshDocument& document, const std::vector<uint32_t>& polygons) {
  ObjPartWriter writer(document);
  const Outcome<void> prepared = writer.prepare(nullptr);
  EXPECT_TRUE(prepared.ok()) << prepared.failure().message;
  std::ostringstream out;
  writer.write(polygons.data(), polygons.size(), out);
  return out.str();
}

struct PartCase {
  const char* what;
  const char* input;
  std::vector<std::string> tags;   // per polygon after the run
  std::vector<uint32_t> polygons;  // the part's, in file order
  const char* file;                // what the part's file holds, whole
};

// Two triangles apart, sharing the texture points and the normal of the file:
//
//   3          6
//   | `.       | `.
//   1---2      4---5
const char twoTriangles[] =
    "mtllib in.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 5 0 0\nv 6 0 0 1.0 0.5 0.5\nv 6 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
    "o pair\n# the first\nusemtl red\ns 1\nf 1/1/1 2/2/1 3/3/1\n"
    "usemtl blue\nf 4/1/1 5/2/1 6/3/1\n";

const PartCase partCases[] = {
    {"TheFirstOfTwoPartsHoldsItsOwnElements",
     twoTriangles,
     {"AutoPart00001", "AutoPart00002"},
     {0},
     "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
     "g AutoPart00001\nusemtl red\ns 1\nf 1/1/1 2/2/1 3/3/1\n"},
    {"TheSecondIsRenumberedFromOneAndKeepsItsPointsAsWritten",
     twoTriangles,
     {"AutoPart00001", "AutoPart00002"},
     {1},
     "mtllib in.mtl\nv 5 0 0\nv 6 0 0 1.0 0.5 0.5\nv 6 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
     "g AutoPart00002\nusemtl blue\ns 1\nf 1/1/1 2/2/1 3/3/1\n"},
    // Elements in the order the part first uses them, whatever the file's.
    //   2---1
    //   |  /
    //   3
    {"ElementsAreNumberedInTheOrderOfFirstUse",
     "v 0 1 0\nv 1 1 0\nv 0 0 0\nvt 0 0\nvt 1 1\nvn 1 0 0\nvn 0 0 1\nf 3/2/2 1/1/1 2/2/2\n",
     {"wheel"},
     {0},
     "v 0 0 0\nv 0 1 0\nv 1 1 0\nvt 1 1\nvt 0 0\nvn 0 0 1\nvn 1 0 0\ng wheel\n"
     "f 1/1/1 2/2/2 3/1/1\n"},
    // Negative numbers count back from the statement; a texture point may
    // be defined after the face that names it.
    {"RelativeAndForwardNumbersNameTheRightElements",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf -3/1/-1 -2/2/-1 -1/3/-1\n"
     "vt 0.1 0\nvt 0.2 0\nvt 0.3 0\n",
     {"a"},
     {0},
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.1 0\nvt 0.2 0\nvt 0.3 0\nvn 0 0 1\ng a\n"
     "f 1/1/1 2/2/1 3/3/1\n"},
    // Each corner keeps its own form; lines and points keep their keywords.
    {"CornerFormsAndKeywordsAreKept",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1 2//1 3/1\nl 1 2\np 3\n",
     {"a", "a", "a"},
     {0, 1, 2},
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\ng a\nf 1 2//1 3/1\nl 1 2\np 3\n"},
    // A part of several names changes group where they change; a name no
    // group statement holds is a bare g, and so is a polygon without one.
    {"GroupsFollowTheNamesAfterTheRun",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 3\nf 1 2 3\nf 1 2 3\nf 1 2 3\n",
     {"door", "door", "front wheel", "", "door"},
     {0, 1, 2, 3, 4},
     "v 0 0 0\nv 1 0 0\nv 0 1 0\ng door\nf 1 2 3\nf 1 2 3\ng\nf 1 2 3\nf 1 2 3\ng door\n"
     "f 1 2 3\n"},
    // Polygons 1 and 3 of a file whose material changes at 2 and back at 3,
    // its smoothing group set at 2: what is in force at 3 and not yet written.
    {"StatesAreWrittenWhereTheyChangeWithinThePart",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\nusemtl blue\ns off\nf 1 2 3\n"
     "usemtl red\nf 1 2 3\n",
     {"a", "b", "a"},
     {0, 2},
     "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nusemtl red\nf 1 2 3\ns off\nf 1 2 3\n"},
    // The file's own line ending, CR LF, ends every line.
    {"LinesEndAsTheFilesDo",
     "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n",
     {""},
     {0},
     "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n"},
};

}  // namespace

TEST(ObjPartWriter, WritesEachPartWithTheElementsItUsesRenumbered) {
  for (const PartCase& c : partCases) {
    SCOPED_TRACE(c.what);
    const auto document = documentOf(c.input, c.tags);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(partFile(*document, c.polygons), c.file);
  }
}

// One writer for every part of a file: numbers of one part never leak into
// the next.
TEST(ObjPartWriter, OneWriterWritesEveryPartAfterTheOther) {
  const auto document = documentOf(twoTriangles, {"AutoPart00001", "AutoPart00002"});
  ASSERT_NE(document, nullptr);
  ObjPartWriter writer(*document);
  const Outcome<void> prepared = writer.prepare(nullptr);
  ASSERT_TRUE(prepared.ok()) << prepared.failure().message;
  for (const PartCase& c : {partCases[1], partCases[0], partCases[1]}) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    writer.write(c.polygons.data(), c.polygons.size(), out);
    EXPECT_EQ(out.str(), c.file);
  }
}

// An LWO2 object's part: its points at their positions (point i of a layer
// at i, 2i, 3i), each polygon's points; a face of two points is a line, a
// curve a line, a metaball a dot.
//
//   layer 1: face 0-1-3, face 1-2        layer 2: curve 0-1, metaball 2
TEST(ObjPartWriter, LwoPartsHoldPointsAndPolygonsAlone) {
  using namespace lwo2bytes;
  const std::string bytes = form({layr(0), pnts(4), pols({{0, 1, 3}, {1, 2}}), layr(1), pnts(3),
                                  pols({{0, 1}}, "CURV"), pols({{2}}, "MBAL")});
  const auto read = readDocument(bytes.data(), bytes.size(), "in.lwo");
  ASSERT_TRUE(read.ok()) << read.failure().message;
  const std::unique_ptr<MeshDocument>& document = *read;
  EXPECT_EQ(partFile(*document, {0, 1}), "v 0 0 0\nv 1 2 3\nv 3 6 9\nv 2 4 6\nf 1 2 3\nl 2 4\n");
  EXPECT_EQ(partFile(*document, {2, 3}), "v 0 0 0\nv 1 2 3\nv 2 4 6\nl 1 2\np 3\n");
}

}  // namespace tool
