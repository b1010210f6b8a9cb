// The autoparts tool on files read through assimp, end to end: listed,
// reported, drawn and written as OBJ; never written back in their own
// format; a triangle soup warned of the near misses its join leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ToolProcess.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

using testsupport::slurp;
using testsupport::ToolRun;

// Two quads that share the edge 1-4, and a triangle apart: two parts.
//
//   3----4----5    8
//   |    |    |    | `.
//   0----1----2    6--7
const char twoParts[] =
    "ply\nformat ascii 1.0\nelement vertex 9\nproperty float x\nproperty float y\n"
    "property float z\nelement face 3\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n2 0 0\n0 1 0\n1 1 0\n2 1 0\n3 0 0\n4 0 0\n3 1 0\n"
    "4 0 1 4 3\n4 1 2 5 4\n3 6 7 8\n";
const char twoPartsObj[] =
    "# the parts of in.ply (PLY), written by autoparts\n"
    "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 3 0 0\nv 4 0 0\nv 3 1 0\n"
    "g AutoPart00001\nf 1 2 5 4\nf 2 3 6 5\ng AutoPart00002\nf 7 8 9\n";

// An ASCII STL of two triangles that meet at one corner, (1, 1, 0), which
// the second triangle writes as `corner`:
//
//        .2,2
//       / |
//   1,1*--2,1
//    /|
//   0--1,0
std::string stlTwoTriangles(const std::string& corner) {
  return "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
         "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex " +
         corner + "\nvertex 2 1 0\nvertex 2 2 0\nendloop\nendfacet\nendsolid s\n";
}

class AutopartsAssimp : public testsupport::ToolFolderTest {};

}  // namespace

TEST_F(AutopartsAssimp, PlyIsListedAndWrittenAsObjWithItsPartsNamed) {
  put("in.ply", twoParts);
  const ToolRun run = autoparts("in.ply -o out.obj --parts");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("autoparts: in.ply (PLY): 9 points, 3 polygons, 3 selected"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("AutoPart00001   2\n  AutoPart00002   1\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(slurp(path("out.obj")), twoPartsObj);
  EXPECT_EQ(slurp(path("in.ply")), twoParts) << "the input is untouched";
  // The OBJ written reads back with the same parts, the names kept.
  const ToolRun again = autoparts("out.obj --parts");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("AutoPart00001   2\n  AutoPart00002   1\n"), std::string::npos)
      << again.output;
}

TEST_F(AutopartsAssimp, StreamsReportsPicturesAndOutDirWorkOnForeignFiles) {
  put("in.ply", twoParts);
  const ToolRun piped = shell("cat in.ply | " + tool() + " - -o - > piped.obj");
  ASSERT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(slurp(path("piped.obj")), std::string(twoPartsObj).replace(15, 6, "standard input"));
  const ToolRun report = autopartsOutput("in.ply --report -");
  ASSERT_EQ(report.status, 0) << report.output;
  EXPECT_NE(report.output.find("\"format\": \"PLY\""), std::string::npos) << report.output;
  const ToolRun picture = autoparts("in.ply --preview in.png");
  ASSERT_EQ(picture.status, 0) << picture.output;
  EXPECT_GT(fs::file_size(path("in.png")), 0u);
  const ToolRun folder = autoparts("in.ply --out-dir out/");
  ASSERT_EQ(folder.status, 0) << folder.output;
  EXPECT_EQ(slurp(path("out/in.obj")), twoPartsObj);
}

TEST_F(AutopartsAssimp, WritingBackInAForeignFormatIsRefused) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"in.ply -o out.ply",
       "out.ply: in.ply is PLY, which the tool does not write; its parts are written as OBJ: "
       "give an output name ending in .obj"},
      {"in.ply -o out.lwo", "out.lwo: in.ply is PLY, which the tool does not write"},
      {"in.ply -o out.txt", "out.txt: in.ply is PLY, which the tool does not write"},
      {"in.ply --in-place", "with -o instead of --in-place"},
  };
  put("in.ply", twoParts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(files(), std::vector<std::string>{"in.ply"});
    EXPECT_EQ(slurp(path("in.ply")), twoParts);
  }
}

// A PLY file under an OBJ name is not replaced in place by an OBJ file,
// which would lose the file's own format; -o to a new name writes it.
TEST_F(AutopartsAssimp, AForeignFileNamedObjIsNotReplacedInPlace) {
  put("scan.obj", twoParts);
  const ToolRun inPlace = autoparts("scan.obj --in-place");
  EXPECT_EQ(inPlace.status, 2);
  EXPECT_NE(inPlace.output.find("scan.obj: scan.obj is PLY, which the tool does not write; its "
                                "parts are written as OBJ: give an output name ending in .obj "
                                "with -o instead of --in-place"),
            std::string::npos)
      << inPlace.output;
  EXPECT_EQ(files(), std::vector<std::string>{"scan.obj"});
  EXPECT_EQ(slurp(path("scan.obj")), twoParts);
  const ToolRun written = autoparts("scan.obj -o out.obj");
  ASSERT_EQ(written.status, 0) << written.output;
  EXPECT_EQ(slurp(path("out.obj")), std::string(twoPartsObj).replace(15, 6, "scan.obj"));
}

// STL keeps no shared points: corners at one position are joined and said
// so; a corner a rounding away from its twin is left apart and warned of.
TEST_F(AutopartsAssimp, StlIsJoinedByPositionAndNearMissesAreWarnedOf) {
  struct Case {
    const char* what;
    const char* corner;
    const char* parts;
    bool warned;
  };
  const Case cases[] = {
      {"Exact", "1 1 0", "parts found      1", false},
      {"RoundedAway", "1.0000001 1 0", "parts found      2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("in.stl", stlTwoTriangles(c.corner));
    const ToolRun run = autoparts("in.stl");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.parts), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("autoparts: in.stl: STL keeps no shared points: 6 face corners"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("would join the 2 parts into 1") != std::string::npos, c.warned)
        << run.output;
  }
}

// An OFF file is read as OFF, never as an OBJ of no polygons; a file whose
// name promises a signature it lacks is refused.
TEST_F(AutopartsAssimp, OffIsReadAsOffAndAFalseNameIsRefused) {
  put("cube.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n");
  const ToolRun off = autoparts("cube.off");
  ASSERT_EQ(off.status, 0) << off.output;
  EXPECT_NE(off.output.find("cube.off (OFF): 4 points, 1 polygon"), std::string::npos)
      << off.output;
  put("fake.glb", "v 0 0 0\nf 1\n");
  const ToolRun fake = autoparts("fake.glb -o out.obj");
  EXPECT_EQ(fake.status, 2);
  EXPECT_NE(fake.output.find("fake.glb: the name says glTF (.gltf), but the content is not glTF"),
            std::string::npos)
      << fake.output;
}

// A file's content names its format whatever its name's ending (one the name
// alone would tell): assimp reads it as that format, not as the one the
// ending gives. Two triangles apart, as OFF, and a square of two, as PLY.
TEST_F(AutopartsAssimp, ContentDecidesTheFormatUnderAnotherFormatsName) {
  const char off[] = "OFF\n6 2 0\n0 0 0\n1 0 0\n0 1 0\n5 0 0\n6 0 0\n5 1 0\n3 0 1 2\n3 3 4 5\n";
  const char ply[] =
      "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
      "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
      "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n";
  const struct {
    const char* name;
    const char* content;
    const char* summary;
    const char* parts;
  } cases[] = {
      {"off.obj", off, "off.obj (OFF): 6 points, 2 polygons",
       "AutoPart00001   1\n  AutoPart00002   1\n"},
      {"OFF.OBJ", off, "OFF.OBJ (OFF): 6 points, 2 polygons",
       "AutoPart00001   1\n  AutoPart00002   1\n"},
      {"off.stl", off, "off.stl (OFF): 6 points, 2 polygons",
       "AutoPart00001   1\n  AutoPart00002   1\n"},
      {"ply.stl", ply, "ply.stl (PLY): 4 points, 2 polygons", "AutoPart00001   2\n"},
      {"ply.off", ply, "ply.off (PLY): 4 points, 2 polygons", "AutoPart00001   2\n"},
      {"ply.obj", ply, "ply.obj (PLY): 4 points, 2 polygons", "AutoPart00001   2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.name, c.content);
    const ToolRun run = autoparts(std::string(c.name) + " --parts");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.summary), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.parts), std::string::npos) << run.output;
  }
}

// A text format's file that an editor saved with a UTF-8 byte-order mark is
// read as its format, under its own name or an OBJ one, not as an OBJ file
// of no polygons nor refused. The glTF holds one triangle in a data URI.
TEST_F(AutopartsAssimp, TextFormatsAfterAByteOrderMarkAreRead) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string gltf =
      "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}],\n"
      " \"nodes\": [{\"mesh\": 0}],\n"
      " \"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0}}]}],\n"
      " \"accessors\": [{\"bufferView\": 0, \"componentType\": 5126, \"count\": 3, "
      "\"type\": \"VEC3\",\n  \"min\": [0, 0, 0], \"max\": [1, 1, 0]}],\n"
      " \"bufferViews\": [{\"buffer\": 0, \"byteLength\": 36}],\n"
      " \"buffers\": [{\"byteLength\": 36, \"uri\": "
      "\"data:application/"
      "octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"}]}\n";
  const struct {
    const char* name;
    std::string content;
    const char* summary;
  } cases[] = {
      {"marked.ply", mark + twoParts, "marked.ply (PLY): 9 points, 3 polygons"},
      {"marked.obj", mark + twoParts, "marked.obj (PLY): 9 points, 3 polygons"},
      {"marked.gltf", mark + gltf, "marked.gltf (glTF): 3 points, 1 polygon"},
      {"unmarked.gltf", gltf, "unmarked.gltf (glTF): 3 points, 1 polygon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.name, c.content);
    const ToolRun run = autoparts(c.name);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.summary), std::string::npos) << run.output;
  }
}

}  // namespace tool
