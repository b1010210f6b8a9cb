// The OBJ reader over bytes in memory: every shape of the shape table and
// a set of faulty files read on one thread and on several, with chunks of
// every size down to a byte (many boundaries, statements and continued
// lines across them, CR LF split by them, a byte-order mark), give the
// same mesh and the same message, the message the tool tells.
#include "tool/formats/obj/ObjReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "threads/ThreadPool.h"
#include "tool/files/MemorySource.h"
#include "tool/formats/obj/ObjStatementGrammar.h"

namespace tool {

namespace {

threads::ThreadPool& testPool() {
  static threads::ThreadPool pool(8);
  return pool;
}

// How a read is cut: threads, bytes a chunk takes, and whether the
// input's size is known.
struct Cut {
  unsigned threads;
  size_t chunkBytes;
  bool sized = true;
};

const Cut cuts[] = {{1, ObjReader::defaultChunkBytes},
                    {1, 1},
                    {1, 7},
                    {2, 3},
                    {3, 5},
                    {4, 13},
                    {8, 2},
                    {3, 64},
                    {1, 3, false},
                    {3, 2, false}};

// What a read gave: the mesh as text (points, then each polygon with its
// points, tag, surface and stroke), the positions and the line ending; or
// the message of its failure.
struct Read {
  std::string mesh;
  std::vector<double> positions;
  std::string lineEnding;
  std::string message;  // empty when the read succeeded
};

std::string meshText(const standin::Mesh& mesh, const std::vector<PolygonStroke>& strokes) {
  std::string text = std::to_string(mesh.pointCount()) + " points\n";
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      text += std::to_string(mesh.polygonPoints(q)[i]) + " ";
    }
    text += "tag " + (mesh.tag(q) != nullptr ? *mesh.tag(q) : std::string("-")) + " surface " +
            mesh.surface(q) + " stroke " +
            std::to_string(strokes.empty() ? 0 : static_cast<int>(strokes[q])) + "\n";
  }
  return text;
}

Read readWith(const std::string& bytes, const Cut& cut, uint64_t limit = ObjAssembler::countLimit) {
  standin::Mesh mesh;
  ObjReader::Options options;
  options.positions = true;
  options.threads = cut.threads;
  options.pool = cut.threads > 1 ? &testPool() : nullptr;
  options.chunkBytes = cut.chunkBytes;
  options.limit = limit;
  options.size = cut.sized ? bytes.size() : 0;
  ObjReader reader("t.obj", &mesh, options);
  MemorySource source(bytes);
  const Outcome<void> read = reader.read(source);
  if (!read) return {"", {}, "", read.failure().message};
  return {meshText(mesh, reader.strokes()), reader.positions(), reader.lineEnding(), ""};
}

// Reads `bytes` with every cut: each read must be the first one's.
Read readAlike(const std::string& bytes, uint64_t limit = ObjAssembler::countLimit) {
  const Read first = readWith(bytes, cuts[0], limit);
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(testing::Message() << cut.threads << " threads, chunks of " << cut.chunkBytes
                                    << (cut.sized ? "" : ", size unknown"));
    const Read read = readWith(bytes, cut, limit);
    EXPECT_EQ(read.message, first.message);
    EXPECT_EQ(read.mesh, first.mesh);
    EXPECT_EQ(read.positions, first.positions);
    EXPECT_EQ(read.lineEnding, first.lineEnding);
  }
  return first;
}

// A mesh written as OBJ text every way the format allows, and the mesh
// text and positions reading it must give.
struct Written {
  std::string text;
  std::string mesh;
  std::vector<double> positions;
};

// The point statement of point `p`; every third ends in CR LF, some others
// in a lone CR, every fifth continues on a second line.
std::string pointStatement(uint32_t p) {
  const std::string ending = p % 3 == 0 ? "\r\n" : p % 7 == 6 ? "\r" : "\n";
  const std::string x = std::to_string(p) + ".5";
  if (p % 5 == 4) return "v " + x + " \\" + ending + "-1 2e1" + ending;
  return "v " + x + " -1 2e1" + ending;
}

// The index that names point `p` from a polygon after `defined` points,
// in one of the forms of `form`.
std::string indexWord(uint32_t p, uint32_t defined, uint32_t form) {
  const std::string absolute = std::to_string(uint64_t{p} + 1);
  switch (form % 5) {
    case 0:
      return p < defined ? "-" + std::to_string(defined - p) : absolute;
    case 1:
      return absolute + "/1";
    case 2:
      return absolute + "//3";
    case 3:
      return absolute + "/2/3";
    default:
      return absolute;
  }
}

// The keyword of polygon `q`: now and then a line or dots.
char keywordOf(uint32_t q) {
  return q % 7 == 5 ? 'l' : q % 11 == 3 ? 'p' : 'f';
}

// The polygon statement of polygon `q` of `mesh` after `defined` points.
std::string polygonStatement(const standin::Mesh& mesh, uint32_t q, uint32_t defined) {
  std::string statement(1, keywordOf(q));
  for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
    statement += (i == 2 && q % 4 == 1 ? " \\\r\n" : " ") +
                 indexWord(mesh.polygonPoints(q)[i], defined, q + i);
  }
  return statement + (q % 6 == 2 ? " # a comment\r\n" : "\n");
}

Written written(const standin::Mesh& mesh, bool mark) {
  Written out;
  out.text = mark ? "\xEF\xBB\xBF# made for a test\n" : "# made for a test\n";
  const uint32_t half = mesh.pointCount() / 2;
  for (uint32_t p = 0; p < half; ++p) out.text += pointStatement(p);
  // Groups and materials change as the polygons go; the later half of the
  // points comes after them, named before they are defined.
  std::string expected;
  std::string group = "-";
  std::string surface = standin::Mesh::defaultSurface();
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    if (mesh.polygonSize(q) == 0) continue;  // OBJ has no polygon without points
    const std::string tag = q % 3 == 0 ? "-" : "part" + std::to_string(q % 4);
    if (tag != group) out.text += tag == "-" ? "g\n" : "g " + tag + " other\n";
    if (mesh.surface(q) != surface) out.text += "usemtl " + mesh.surface(q) + "\n";
    group = tag;
    surface = mesh.surface(q);
    out.text += polygonStatement(mesh, q, half);
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      expected += std::to_string(mesh.polygonPoints(q)[i]) + " ";
    }
    const int stroke = static_cast<int>(ObjStatementGrammar::strokeOf(keywordOf(q)));
    expected += "tag " + tag + " surface " + surface + " stroke " + std::to_string(stroke) + "\n";
  }
  for (uint32_t p = half; p < mesh.pointCount(); ++p) out.text += pointStatement(p);
  out.mesh = std::to_string(mesh.pointCount()) + " points\n" + expected;
  for (uint32_t p = 0; p < mesh.pointCount(); ++p)
    out.positions.insert(out.positions.end(), {p + 0.5, -1, 20});
  return out;
}

TEST(ObjReader, EveryShapeReadsAlikeOnAnyThreadsAndChunks) {
  for (const testsupport::MeshShape& shape : testsupport::meshShapes()) {
    for (const bool mark : {false, true}) {
      SCOPED_TRACE(shape.name + (mark ? ", after a byte-order mark" : ""));
      const Written file = written(shape.mesh, mark);
      const Read read = readAlike(file.text);
      ASSERT_EQ(read.message, "");
      EXPECT_EQ(read.mesh, file.mesh);
      EXPECT_EQ(read.positions, file.positions);
      EXPECT_EQ(read.lineEnding, "\n");
    }
  }
}

// Faulty files: each read with every cut tells the one message, that of
// the first fault in file order, as the tool words it.
TEST(ObjReader, FirstFaultIsToldAlikeOnAnyThreadsAndChunks) {
  std::string longFile;
  for (int i = 0; i < 200; ++i) longFile += "v 0 0 0\nf 1 2 3\n";
  std::string loneCrFile;
  for (int i = 0; i < 200; ++i) loneCrFile += "v 0 0 0\rf 1 2 3\r";
  std::string tenFaces;
  for (int i = 0; i < 10; ++i) tenFaces += "f 1 2 3\n";
  const struct {
    const char* what;
    std::string text;
    std::string message;
    uint64_t limit = ObjAssembler::countLimit;
  } cases[] = {
      {"malformed index", "v 0 0 0\r\nv 1 \\\r\n0 0\r\nf 1 2 x\r\n",
       "t.obj:4: malformed point reference \"x\" in 'f' (expected i, i/t, i//n or i/t/n)"},
      {"index past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n",
       "t.obj:4: point 9 is out of range: the file has 3 points"},
      {"forward reference past the end, the first of two",
       "f 1 2 3\nv 0 0 0\nf 1 2 3 4\nv 0 0 0\nf 5\nv 0 0 0\n",
       "t.obj:3: point 4 is out of range: the file has 3 points"},
      {"negative index before the first point", "v 0 0 0\nf -2 1\n",
       "t.obj:2: point -2 is out of range: 1 point is defined before this line"},
      {"index beyond 32 bits", "v 0 0 0\nv 1 0 0\nf 1 2 4294967295\n",
       "t.obj:3: point 4294967295 is out of range: the file has 2 points"},
      {"negative index beyond 32 bits", "v 0 0 0\nv 1 0 0\nf 1 -4294967295\n",
       "t.obj:3: point -4294967295 is out of range: 2 points are defined before this line"},
      {"zero byte", std::string("v 0 0 0\nv 0 0\0 0\n", 17),
       "t.obj:2: not a text file (a zero byte at offset 13)"},
      {"fault in the last line, without an ending", "v 0 0 0\nf 1 2 3\nv 0 0 0\nf 1 x",
       "t.obj:4: malformed point reference \"x\" in 'f' (expected i, i/t, i//n or i/t/n)"},
      {"fault in two chunks: the first wins", "v 1 2\n" + longFile + "f 0\n",
       "t.obj:1: 'v' needs three numbers (x y z), but has 2"},
      {"a fault of the file before a reference past its end",
       longFile + "f 1 2 999\n" + longFile + "v 1\n",
       "t.obj:802: 'v' needs three numbers (x y z), but has 1"},
      {"a negative index before a later fault", longFile + "f -9999\n" + longFile + "f x\n",
       "t.obj:401: point -9999 is out of range: 200 points are defined before this line"},
      {"a fault after lines ended by a lone CR", loneCrFile + "v 0 0 \\\r0\rf 1 x\r",
       "t.obj:403: malformed point reference \"x\" in 'f' (expected i, i/t, i//n or i/t/n)"},
      {"too many points", longFile, "t.obj:11: too many points (the limit is 5)", 5},
      {"too many polygons", "v 0 0 0\nv 0 0 0\nv 0 0 0\n" + std::string(80, ' ') + "\n" + tenFaces,
       "t.obj:9: too many polygons", 4},
      {"a negative index before the limit", "v 0 0 0\nf -3\n" + longFile,
       "t.obj:2: point -3 is out of range: 1 point is defined before this line", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readAlike(c.text, c.limit).message, c.message);
  }
}

// A read holds a stretch of the input at a time, not the whole of it,
// whichever line endings the input has: a lone CR ends a statement as an
// LF does, and the stretches are cut there.
TEST(ObjReader, LinesEndedByALoneCrAreReadAStretchAtATime) {
  const Cut small[] = {{1, 16}, {3, 16}};
  for (const char* ending : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (int i = 0; i < 64; ++i) text += std::string("v 0 0 0") + ending;
    for (const Cut& cut : small) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(ending)) << ", "
                                      << cut.threads << " threads");
      standin::Mesh mesh;
      ObjReader::Options options;
      options.threads = cut.threads;
      options.pool = cut.threads > 1 ? &testPool() : nullptr;
      options.chunkBytes = cut.chunkBytes;
      options.size = text.size();
      ObjReader reader("t.obj", &mesh, options);
      MemorySource source(text);
      ASSERT_TRUE(reader.read(source).ok());
      EXPECT_EQ(mesh.pointCount(), 64u);
      // Sixteen bytes a chunk hold one or two lines of eight or nine.
      EXPECT_GE(reader.chunkStarts().size(), 32u);
    }
  }
}

// The first line ending is the input's, wherever the chunks fall.
TEST(ObjReader, FirstLineEndingIsTheInputsOwn) {
  EXPECT_EQ(readAlike("v 0 0 0\r\nv 0 0 0\n").lineEnding, "\r\n");
  EXPECT_EQ(readAlike("v 0 0 0\rv 0 0 0\n").lineEnding, "\r");
  EXPECT_EQ(readAlike("v 0 0 0").lineEnding, "\n");
}

}  // namespace

}  // namespace tool
