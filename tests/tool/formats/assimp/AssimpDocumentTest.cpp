// Documents read through assimp: hand-made OFF, ASCII PLY and ASCII STL
// files keep their polygons as written and their points shared as the file
// shares them (joined by position where the format keeps no sharing), and
// are written as OBJ text that the tool's OBJ reader reads back the same.
#include "tool/formats/assimp/AssimpDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool/files/SystemDisk.h"
#include "tool/formats/obj/ObjDocument.h"

namespace tool {

namespace {

using Polygons = std::vector<std::vector<uint32_t>>;

Polygons polygonsOf(const standin::Mesh& mesh) {
  Polygons polygons;
  for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
    polygons.emplace_back(mesh.polygonPoints(p), mesh.polygonPoints(p) + mesh.polygonSize(p));
  }
  return polygons;
}

struct Case {
  const char* what;
  const char* extension;
  const char* text;
  uint32_t points;
  Polygons polygons;
  std::vector<PolygonStroke> strokes;  // empty: all surfaces
  uint64_t joinedCorners;
};

// The shapes, each in the format that shows the rule:
//
//   OFF cube: 8 points, 6 quads as written (no triangles).
//   OFF with a repeated position: points 0 and 3 lie together but the file
//   keeps them apart, so the triangle and the line are two parts; an OFF
//   square of two triangles with a point per corner stays so, as written.
//
//     2            4 (5,5,5)
//     | `.        /
//     0/3--1     3      and a dot on 4
//
//   PLY square as two triangles over shared points, and a point no face uses.
//   STL square as two triangles, every corner its own: joined by position
//   into 4 points, -0 meeting 0.
//
//     3----2
//     |  / |
//     | /  |
//     0----1
const Case cases[] = {
    {"OffCubeKeepsItsQuads",
     ".off",
     "OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
     "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n",
     8,
     {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}},
     {},
     0},
    {"OffKeepsPointsTheFileKeepsApart",
     ".off",
     "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n5 5 5\n3 0 1 2\n2 3 4\n1 4\n",
     5,
     {{0, 1, 2}, {3, 4}, {4}},
     {PolygonStroke::surface, PolygonStroke::line, PolygonStroke::dots},
     0},
    {"OffSoupKeepsTheFilesOwnPoints",
     ".off",
     "OFF\n6 2 0\n0 0 0\n1 0 0\n1 1 0\n0 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 3 4 5\n",
     6,
     {{0, 1, 2}, {3, 4, 5}},
     {},
     0},
    {"PlyKeepsSharedAndUnusedPoints",
     ".ply",
     "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\n"
     "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
     "0 0 0\n1 0 0\n1 1 0\n0 1 0\n9 9 9\n3 0 1 2\n3 0 2 3\n",
     5,
     {{0, 1, 2}, {0, 2, 3}},
     {},
     0},
    {"StlCornersAreJoinedByPosition",
     ".stl",
     "solid square\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
     "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex -0 0 0\nvertex 1 1 0\n"
     "vertex 0 1 0\nendloop\nendfacet\nendsolid square\n",
     4,
     {{0, 1, 2}, {0, 2, 3}},
     {},
     6},
};

// The document a read gave, or null with `*error` set to its failure's message.
std::unique_ptr<AssimpDocument> readOf(Outcome<std::unique_ptr<AssimpDocument>> read,
                                       std::string* error) {
  if (!read) {
    *error = read.failure().message;
    return nullptr;
  }
  return std::move(*read);
}

std::unique_ptr<AssimpDocument> read(const Case& c, std::string* error) {
  // The format's name, as the registry gives it: ".off" is OFF.
  std::string format = std::string(c.extension).substr(1);
  for (char& letter : format) letter = static_cast<char>(letter - 32);
  return readOf(
      AssimpDocument::readOwnedBytes(c.text, std::string("in") + c.extension, format, c.extension),
      error);
}

}  // namespace

TEST(AssimpDocument, ReadKeepsPolygonsAsWrittenAndPointsAsTheFileSharesThem) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto document = read(c, &error);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_EQ(document->mesh().pointCount(), c.points);
    EXPECT_EQ(polygonsOf(document->mesh()), c.polygons);
    const Outcome<std::vector<PolygonStroke>> strokes = document->polygonStrokes();
    ASSERT_TRUE(strokes.ok());
    EXPECT_EQ(*strokes, c.strokes);
    EXPECT_EQ(document->joinedCorners(), c.joinedCorners);
    EXPECT_EQ(document->readingNote().empty(), c.joinedCorners == 0) << document->readingNote();
    EXPECT_EQ(document->weldingCheckDistance() > 0, c.joinedCorners > 0);
  }
}

// Written as OBJ (with the tags a run would leave) and read back by the
// tool's own OBJ reader: the same points, polygons, positions and tags.
TEST(AssimpDocument, WriteGivesObjThatReadsBackTheSame) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto document = read(c, &error);
    ASSERT_NE(document, nullptr) << error;
    standin::Mesh& mesh = document->mesh();
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
      mesh.setTag(p, p == 0 ? "AutoPart00001" : "wheel");
    }
    std::ostringstream out;
    const Outcome<void> wrote = document->write(out);
    ASSERT_TRUE(wrote.ok()) << wrote.failure().message;
    auto objRead = ObjDocument::readOwnedBytes(out.str(), "out.obj");
    ASSERT_TRUE(objRead.ok()) << objRead.failure().message << "\n" << out.str();
    const auto obj = std::move(objRead).value();
    EXPECT_EQ(obj->mesh().pointCount(), mesh.pointCount());
    EXPECT_EQ(polygonsOf(obj->mesh()), polygonsOf(mesh));
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
      ASSERT_NE(obj->mesh().tag(p), nullptr);
      EXPECT_EQ(*obj->mesh().tag(p), *mesh.tag(p));
    }
    const Outcome<std::vector<double>> before = document->pointPositions();
    const Outcome<std::vector<double>> after = obj->pointPositions();
    ASSERT_TRUE(before.ok());
    ASSERT_TRUE(after.ok()) << after.failure().message;
    EXPECT_EQ(*after, *before);
  }
}

// A binary STL, which only its name tells: an 80-byte header, the count,
// then per triangle a normal, three corners (little-endian floats) and two
// bytes. The square of two triangles above, joined by position.
TEST(AssimpDocument, ReadsABinaryStlToldByItsName) {
  std::string bytes(80, ' ');
  const auto putWord = [&bytes](uint32_t word) {
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((word >> (8 * k)) & 0xff);
  };
  const auto putFloat = [&putWord](float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    putWord(word);
  };
  putWord(2);
  const float triangles[2][9] = {{0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}};
  for (const auto& triangle : triangles) {
    for (int k = 0; k < 3; ++k) putFloat(k == 2 ? 1.0f : 0.0f);
    for (const float c : triangle) putFloat(c);
    bytes += std::string(2, '\0');
  }
  std::string error;
  const auto document =
      readOf(AssimpDocument::readOwnedBytes(bytes, "in.stl", "STL", ".stl"), &error);
  ASSERT_NE(document, nullptr) << error;
  EXPECT_EQ(document->mesh().pointCount(), 4u);
  EXPECT_EQ(polygonsOf(document->mesh()), (Polygons{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_EQ(document->joinedCorners(), 6u);
}

// assimp's own message, after the file's name; a PLY header without its
// end, on which assimp's reader never returns, refused before it reads.
TEST(AssimpDocument, ReadRefusesAFileAssimpCannotReadNamingIt) {
  struct Bad {
    const char* what;
    const char* text;
    const char* message;
  };
  const Bad cases[] = {
      {"NoMeshData", "ply\nformat ascii 1.0\nend_header\n",
       "bad.ply: Invalid .ply file: Unable to extract mesh data"},
      {"HeaderWithoutItsEnd", "ply\nformat ascii 1.0\nelement vertex 3\n",
       "bad.ply: the PLY header has no end_header line"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto refused = AssimpDocument::readOwnedBytes(c.text, "bad.ply", "PLY", ".ply");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().status, exitBadInput);
    error = refused.failure().message;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

// Real files of Debian's assimp-testmodels, checked against what they hold:
// a cube of 12 triangles whose corners FBX gives one by one, nine such
// cubes in a 3DS file, a PLY cube that keeps its own sharing, and a glTF
// cube whose buffer is a file beside it, its faces' corners apart where
// their normals differ (24 points), as the file has them.
TEST(AssimpDocument, ReadsRealFilesOfOtherProgramsAsOneConnectedMeshEach) {
  struct RealFile {
    const char* path;
    uint32_t points;
    uint32_t polygons;
    bool joined;
  };
  const RealFile files[] = {
      {"/usr/share/assimp/models/FBX/box.fbx", 8, 12, true},
      {"/usr/share/assimp/models/3DS/test1.3ds", 72, 108, true},
      {"/usr/share/assimp/models/PLY/cube.ply", 8, 6, false},
      {"/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf", 24, 12, false},
  };
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.path);
    Outcome<std::shared_ptr<InputFile>> input = SystemDisk().open(f.path);
    if (!input) GTEST_SKIP() << "assimp-testmodels is not installed: " << input.failure().message;
    std::string error;
    const auto document = readOf(AssimpDocument::readOpened(*input, "REAL", ""), &error);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_EQ(document->mesh().pointCount(), f.points);
    EXPECT_EQ(document->mesh().polygonCount(), f.polygons);
    EXPECT_EQ(document->joinedCorners() > 0, f.joined);
  }
}

}  // namespace tool
