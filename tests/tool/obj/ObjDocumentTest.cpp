// OBJ documents: what the plug-in sees of a file (points, polygons, tags),
// the coordinates for pictures, and the file written from changed tags.
#include "tool/obj/ObjDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tool {

namespace {

// The document's polygons as "a b c:TAG" (point numbers from 0, "-" for no tag).
std::vector<std::string> polygonsOf(const ObjDocument& document) {
  std::vector<std::string> out;
  const standin::Mesh& mesh = document.mesh();
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    std::string text;
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      text += (i > 0 ? " " : "") + std::to_string(mesh.polygonPoints(q)[i]);
    }
    out.push_back(text + ":" + (mesh.tag(q) != nullptr ? *mesh.tag(q) : "-"));
  }
  return out;
}

struct ReadCase {
  const char* name;
  const char* text;
  uint32_t points;
  std::vector<std::string> polygons;
};

const ReadCase readCases[] = {
    {"EveryPointReferenceForm",
     "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf 1 2/1 3//1 4/1/1\nf 1/-1 2/1/-1\n",
     4,
     {"0 1 2 3:-", "0 1:-"}},
    {"RelativeIndicesCountFromThePointsReadSoFar",
     "v 0 0 0\nv 0 0 0\nf -1 -2\nv 0 0 0\nf -1 +1\n",
     3,
     {"1 0:-", "2 0:-"}},
    {"RepeatedPointsKept", "v 0 0 0\nv 0 0 0\nf 1 2 1 1\n", 2, {"0 1 0 0:-"}},
    {"TrailingCommentEndsTheFace", "v 0 0 0\nv 0 0 0\nf 1 2 # 3 4\n", 2, {"0 1:-"}},
    {"LeadingBlanksAndTabs", "  v 0 0 0\n\tv 0 0 0\n \tf\t1 2\t\n", 2, {"0 1:-"}},
    {"ContinuedFace", "v 0 0 0\nv 0 0 0\nv 0 0 0\nf 1 \\\n2 \\\r\n 3\r\n", 3, {"0 1 2:-"}},
    // Only v is a point: vt, vn, vp and the rest are other statements.
    {"OnlyVIsAPoint", "vt 0 0\nvn 0 0 1\nvp 0\nv 1 2 3\nfo 1\nf 1\n", 1, {"0:-"}},
    //  g wheel rim -> wheel;  g -> none;  g default -> none
    {"GroupsGiveTags",
     "v 0 0 0\ng wheel rim\nf 1\ng\nf 1\ng body\nf 1\ng default\np 1\nl 1 1\n",
     1,
     {"0:wheel", "0:-", "0:body", "0:-", "0 0:-"}},
    {"GroupsBeforeAndBetweenPoints", "g a\nv 0 0 0\ng b\nv 0 0 0\nf 1 2\n", 2, {"0 1:b"}},
    // Coordinates as writers print them; a weight or colours may follow.
    {"PointsInEveryNumberForm",
     "v 1e5 -2.5E-3 +.5 1\nv nan INF -Infinity\nv 1. 2 3 # c\nv 0 0 0 0.5 0.5 0.5\nf 1 2 3 4\n",
     4,
     {"0 1 2 3:-"}},
    {"NoPolygons", "v 0 0 0\nv 0 0 0\n# only points\n", 2, {}},
};

class ObjDocumentRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ObjDocumentRead, PointsPolygonsAndTags) {
  const ReadCase& c = GetParam();
  std::string error;
  const auto document = ObjDocument::readBytes(c.text, std::strlen(c.text), "t.obj", &error);
  ASSERT_NE(document, nullptr) << error;
  EXPECT_EQ(document->mesh().pointCount(), c.points);
  EXPECT_EQ(polygonsOf(*document), c.polygons);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjDocumentRead, testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjDocument, PointPositionsReadTheFirstThreeNumbers) {
  const std::string text = "v 1 2 3\nvt 9 9\nv -1.5 2e1 0.25 1.0\n";
  std::string error;
  const auto document = ObjDocument::readBytes(text.data(), text.size(), "t.obj", &error);
  ASSERT_NE(document, nullptr) << error;
  std::vector<float> xyz;
  ASSERT_TRUE(document->pointPositions(&xyz, &error)) << error;
  EXPECT_EQ(xyz, (std::vector<float>{1, 2, 3, -1.5f, 20, 0.25f}));

  // A point without three numbers is refused when the file is read.
  const std::string bad = "v 1 2 3\nv 1 x 3\n";
  const auto badDocument = ObjDocument::readBytes(bad.data(), bad.size(), "bad.obj", &error);
  EXPECT_EQ(badDocument, nullptr);
  EXPECT_EQ(error, "bad.obj:2: 'v' needs three numbers (x y z), but \"x\" is not a number");
}

// Tags changed in the mesh, and the file written from them.
struct WriteCase {
  const char* name;
  const char* text;
  std::vector<const char*> tags;  // per polygon; null: no tag
  const char* expected;
};

const WriteCase writeCases[] = {
    // A face left without a tag after a group: a bare g ends the group.
    {"UntaggedAfterAGroupGetsABareG",
     "v 0 0 0\ng a\nf 1\nf 1\n",
     {"a", nullptr},
     "v 0 0 0\ng a\nf 1\ng\nf 1\n"},
    {"SameTagRunsShareOneStatement",
     "v 0 0 0\nf 1\nf 1\nf 1\n",
     {"x", "x", "y"},
     "v 0 0 0\ng x\nf 1\nf 1\ng y\nf 1\n"},
    // The first original statement naming the next face's tag is kept; a
    // repeat of the group in force is not.
    {"OriginalStatementsKeptWhereRight",
     "v 0 0 0\ng a  # A\nf 1\ng a\nf 1\ng b\ng c\nf 1\n",
     {"a", "a", "c"},
     "v 0 0 0\ng a  # A\nf 1\nf 1\ng c\nf 1\n"},
    {"NoTagsNoGroups", "v 0 0 0\ng a\nf 1\ng b\nf 1\n", {nullptr, nullptr}, "v 0 0 0\nf 1\nf 1\n"},
};

class ObjDocumentWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ObjDocumentWrite, GroupsFollowTheTags) {
  const WriteCase& c = GetParam();
  std::string error;
  auto document = ObjDocument::readBytes(c.text, std::strlen(c.text), "t.obj", &error);
  ASSERT_NE(document, nullptr) << error;
  ASSERT_EQ(document->mesh().polygonCount(), c.tags.size());
  for (uint32_t q = 0; q < c.tags.size(); ++q) {
    if (c.tags[q] == nullptr) {
      document->mesh().setTag(q, std::nullopt);
    } else {
      document->mesh().setTag(q, std::string_view(c.tags[q]));
    }
  }
  std::ostringstream out;
  ASSERT_TRUE(document->write(out, &error)) << error;
  EXPECT_EQ(out.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjDocumentWrite, testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjDocument, FileChangedAfterReadingIsNotWritten) {
  const std::string path = testing::TempDir() + "/autoparts-changed.obj";
  std::ofstream(path, std::ios::binary) << "v 0 0 0\nf 1\n";
  std::string error;
  const auto document = ObjDocument::readFile(path, &error);
  ASSERT_NE(document, nullptr) << error;
  std::ofstream(path, std::ios::binary) << "v 0 0 0\nf 1\nf 1\n";
  std::ostringstream out;
  EXPECT_FALSE(document->write(out, &error));
  EXPECT_EQ(error, path + ": the file changed while it was being worked on");
  std::remove(path.c_str());
}

}  // namespace

}  // namespace tool
