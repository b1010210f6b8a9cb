// OBJ documents: what the plug-in sees of a file (points, polygons, tags),
// the coordinates for pictures, and the file written from changed tags.
#include "tool/formats/obj/ObjDocument.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "threads/ThreadPool.h"
#include "tool/files/InputFile.h"
#include "tool/files/MemoryDisk.h"

namespace tool {

namespace {

// The workers of every read on several threads, as a call of the tool has one pool.
threads::ThreadPool& testPool() {
  static threads::ThreadPool pool(16);
  return pool;
}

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
    // A positive index may name a point defined later; a negative one
    // counts back from the points before its face.
    {"PositiveIndicesMayNameLaterPoints",
     "f 1 2 3\nv 0 0 0\nv 0 0 0\nf 3 -1 4/1 2//1\nv 0 0 0\nv 0 0 0\n",
     4,
     {"0 1 2:-", "2 1 3 1:-"}},
    {"FieldsReadAsTheNumberTheyBeginWith",
     "v 1e+2 2.e+1 3.1+e2\nv 3e 1.5.2 -.5x\nf 1 2\n",
     2,
     {"0 1:-"}},
};

class ObjDocumentRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ObjDocumentRead, PointsPolygonsAndTags) {
  const ReadCase& c = GetParam();
  auto documentRead = ObjDocument::readBytes(c.text, std::strlen(c.text), "t.obj");
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  EXPECT_EQ(document->mesh().pointCount(), c.points);
  EXPECT_EQ(polygonsOf(*document), c.polygons);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjDocumentRead, testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjDocument, PointPositionsReadTheFirstThreeNumbers) {
  const std::string text = "v 1 2 3\nvt 9 9\nv -1.5 2e1 0.25 1.0\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), "t.obj");
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  const Outcome<std::vector<double>> xyz = document->pointPositions();
  ASSERT_TRUE(xyz.ok()) << xyz.failure().message;
  EXPECT_EQ(*xyz, (std::vector<double>{1, 2, 3, -1.5, 20, 0.25}));

  // A point without three numbers is refused when the file is read.
  const std::string bad = "v 1 2 3\nv 1 x 3\n";
  const auto badDocument = ObjDocument::readBytes(bad.data(), bad.size(), "bad.obj");
  ASSERT_FALSE(badDocument.ok());
  EXPECT_EQ(badDocument.failure().status, exitBadInput);
  EXPECT_EQ(badDocument.failure().message,
            "bad.obj:2: 'v' needs three numbers (x y z), but \"x\" is not a number");
}

// Each coordinate as the common readers take it: the number the field
// begins with, in double precision; beyond its range an infinity, below it
// a zero, of the number's sign.
TEST(ObjDocument, PointPositionsAreTheNumbersTheFieldsBeginWith) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* field;
    double value;
  } cases[] = {
      {"1e+2", 100},
      {"2.e+1", 20},
      {"3.1+e2", 3.1},
      {"3e", 3},
      {"1.5.2", 1.5},
      {"-.5x", -0.5},
      {"+7", 7},
      {"0x10", 0},
      {"1e39", 1e39},
      {"-1e39", -1e39},
      {"3.5e38", 3.5e38},
      {"4000000.3", 4000000.3},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-46", 1e-46},
      {"1e-400", 0},
      {"-1e-400", -0.0},
      {"INF", inf},
      {"-Infinity", -inf},
      {"0.000000000000000000000000000000000000000000000001e400", inf},
      {"999999999999999999999999999999999999999", 999999999999999999999999999999999999999.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string text = std::string("v ") + c.field + " 0 0\n";
    auto documentRead = ObjDocument::readBytes(text.data(), text.size(), "t.obj");
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    const Outcome<std::vector<double>> read = document->pointPositions();
    ASSERT_TRUE(read.ok()) << read.failure().message;
    const std::vector<double>& xyz = *read;
    ASSERT_EQ(xyz.size(), 3u);
    EXPECT_EQ(xyz[0], c.value);
    EXPECT_EQ(std::signbit(xyz[0]), std::signbit(c.value));
  }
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
    // A line ended by a lone CR and a blank line after a dropped group would
    // read as one CR LF: a group line that changes no tag stays between them.
    {"GroupDroppedBetweenALoneCrAndABlankLine",
     "v 0 0 0\rg a\r\n\nf 1\n",
     {"b"},
     "v 0 0 0\rg\r\n\ng b\nf 1\n"},
    {"GroupDroppedInAGroupBetweenALoneCrAndABlankLine",
     "v 0 0 0\ng a\nf 1\rg c\n\nf 1\n",
     {"a", "a"},
     "v 0 0 0\ng a\nf 1\rg a\n\nf 1\n"},
    {"GroupDroppedAfterALoneCrBeforeAnotherLine",
     "v 0 0 0\rg a\r\nf 1\n",
     {"b"},
     "v 0 0 0\rg b\nf 1\n"},
    // A name read as ending in a backslash (one before a blank is no line
    // continuation), written anew: a space after it keeps the next line apart.
    {"GroupNameEndingInABackslashKeepsTheNextLineApart",
     "v 0 0 0\ng a\\ x\nf 1\nf 1\n",
     {"b", "a\\"},
     "v 0 0 0\ng b\nf 1\ng a\\ \nf 1\n"},
};

// Gives polygon q the tag tags[q] (null: none).
void setTags(standin::Mesh& mesh, const std::vector<const char*>& tags) {
  for (uint32_t q = 0; q < tags.size(); ++q) {
    if (tags[q] == nullptr) {
      mesh.setTag(q, std::nullopt);
    } else {
      mesh.setTag(q, std::string_view(tags[q]));
    }
  }
}

// A file of this test in the temporary folder, named per process so that
// suites of other build trees running at once do not share it.
std::string tempPath(const std::string& name) {
  return testing::TempDir() + "/autoparts-" + std::to_string(::getpid()) + "-" + name + ".obj";
}

// The text the document writes; a failed write fails the test.
std::string writtenText(const ObjDocument& document) {
  std::ostringstream out;
  const Outcome<void> wrote = document.write(out);
  EXPECT_TRUE(wrote.ok()) << wrote.failure().message;
  return out.str();
}

class ObjDocumentWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ObjDocumentWrite, GroupsFollowTheTags) {
  const WriteCase& c = GetParam();
  auto documentRead = ObjDocument::readBytes(c.text, std::strlen(c.text), "t.obj");
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  auto document = std::move(documentRead).value();
  ASSERT_EQ(document->mesh().polygonCount(), c.tags.size());
  setTags(document->mesh(), c.tags);
  EXPECT_EQ(writtenText(*document), c.expected);
}

// The same files read and written on several threads: pieces of a
// statement or two, so that every cut (and the FORM guard at the head)
// lies between pieces.
TEST_P(ObjDocumentWrite, GroupsFollowTheTagsOnSeveralThreads) {
  const WriteCase& c = GetParam();
  const std::string path = tempPath(std::string("write-") + c.name);
  std::ofstream(path, std::ios::binary) << c.text;
  auto documentRead = ObjDocument::readFile(path, {}, 16, false, &testPool());
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  auto document = std::move(documentRead).value();
  ASSERT_EQ(document->mesh().polygonCount(), c.tags.size());
  setTags(document->mesh(), c.tags);
  EXPECT_EQ(writtenText(*document), c.expected);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjDocumentWrite, testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A group name that ends in a backslash before another word is one the file
// itself holds: its statement is kept as written and the file writes back.
// The same name given by a run would need a statement of its own, where the
// backslash would join the face's line to it, and is refused.
//
//   g rim\ outer      face 1: "rim\"
//   f 1 2 3           face 2: "rim\"
//   f 1 2 3
TEST(ObjDocument, NameTheFileHoldsWritesBackWhereTheSameNameGivenByARunIsRefused) {
  const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng rim\\ outer\nf 1 2 3\nf 1 2 3\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), "t.obj");
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  auto document = std::move(documentRead).value();
  ASSERT_NE(document->mesh().tag(0), nullptr);
  EXPECT_EQ(*document->mesh().tag(0), "rim\\");
  const Outcome<void> holds = document->writable();
  EXPECT_TRUE(holds.ok()) << holds.failure().message;
  EXPECT_EQ(writtenText(*document), text);

  document->mesh().setTag(1, std::string_view("AutoPart\\"));
  const Outcome<void> refused = document->writable();
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.failure().message.find("polygon 2"), std::string::npos)
      << refused.failure().message;
}

#if !defined(_WIN32)
// A file changed between reading and writing, with its size and time set
// back: changed in place (same file, new bytes) the write fails; replaced by
// a copy (a new file under the name) the bytes read are written, from the
// file that was opened.
TEST(ObjDocument, FileChangedWithItsSizeAndTimeRestoredIsNeverWrittenFromNewBytes) {
  const std::string path = tempPath("restored");
  const std::string was = "v 0 0 0\nv 1 0 0\ng keep\nf 1 2\n";
  const std::string now = "v 0 0 0\nv 1 0 0\ng lost\nf 1 2\n";  // the same size
  struct Case {
    const char* name;
    bool inPlace;  // rewritten in place, else renamed over
  };
  for (const Case& c : {Case{"ChangedInPlace", true}, Case{"ReplacedByACopy", false}}) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << was;
    struct stat read {};
    ASSERT_EQ(::stat(path.c_str(), &read), 0);
    auto documentRead = ObjDocument::readFile(path);
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    if (c.inPlace) {
      std::ofstream(path, std::ios::binary | std::ios::in) << now;
    } else {
      std::ofstream(path + ".new", std::ios::binary) << now;
      ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    }
    const struct timespec times[2] = {read.st_atim, read.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::ostringstream out;
    const Outcome<void> written = document->write(out);
    if (c.inPlace) {
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.failure().message,
                path + ": the file changed while it was being worked on");
    } else {
      ASSERT_TRUE(written.ok()) << written.failure().message;
      EXPECT_EQ(out.str(), was);
    }
  }
  std::remove(path.c_str());
}
#endif

TEST(ObjDocument, FileChangedAfterReadingIsNotWritten) {
  const std::string path = tempPath("changed");
  std::ofstream(path, std::ios::binary) << "v 0 0 0\nf 1\n";
  auto documentRead = ObjDocument::readFile(path);
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  std::ofstream(path, std::ios::binary) << "v 0 0 0\nf 1\nf 1\n";
  std::ostringstream out;
  const Outcome<void> written = document->write(out);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().message, path + ": the file changed while it was being worked on");
  std::remove(path.c_str());
}

// A file of many pieces for the readers on several threads: 600 blocks of
// 40 points and 30 faces. Blocks mix LF and CR LF endings and a lone CR
// inside a comment; faces use every index form, continuation lines (also
// before CR LF), trailing comments, negative indices reaching back across
// blocks, so across the pieces' cuts, and indices of points defined later; groups change, repeat
// and vanish (a bare g, g default), and some faces come before any group.
std::string manyPieces() {
  std::string text = "# many pieces\nv 0 0 0\nf 1\n";
  uint64_t points = 1;
  for (int block = 0; block < 600; ++block) {
    const char* eol = block % 3 == 1 ? "\r\n" : "\n";
    for (int v = 0; v < 40; ++v) {
      text += "v " + std::to_string(block) + " " + std::to_string(v) + " 0.5" + eol;
    }
    points += 40;
    if (block % 7 == 0) text += std::string("g panel") + std::to_string(block % 5) + " x" + eol;
    if (block % 7 == 3) text += std::string("g") + eol;
    if (block % 11 == 5) text += std::string("g default") + eol;
    text += std::string("# a comment with a lone \r inside") + eol;
    for (int f = 0; f < 30; ++f) {
      const uint64_t a = points - 40 + static_cast<uint64_t>(f);
      switch (f % 5) {
        case 0:
          text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                  std::to_string(a + 2) + eol;
          break;
        case 1:
          text += "f " + std::to_string(a) + "/1 " + std::to_string(a + 1) + "//2 -" +
                  std::to_string(block >= 2 ? 60 + f : 1) + "/1/2" + eol;
          break;
        case 2:
          text +=
              "f " + std::to_string(a) + " \\" + eol + "  " + std::to_string(a + 3) + " -1" + eol;
          break;
        case 3:
          text += "p -" + std::to_string(1 + block % 30) + " # a point" + eol;
          break;
        default:
          // Now and then a line to a point of the next block, defined later.
          text += "l " + std::to_string(a) + " " +
                  std::to_string(block % 13 == 4 && block < 599 ? a + 45 : a + 4) + eol;
          break;
      }
    }
  }
  return text;
}

// What a document holds: points, then every polygon with its tag.
std::vector<std::string> contentOf(const ObjDocument& document) {
  std::vector<std::string> content = polygonsOf(document);
  content.push_back("points " + std::to_string(document.mesh().pointCount()) + ", texts " +
                    std::to_string(document.mesh().tags().size()));
  return content;
}

// The text written after every tenth polygon got a new name, as a run would leave it.
std::string writtenAfterRenaming(ObjDocument& document) {
  standin::Mesh& mesh = document.mesh();
  for (uint32_t q = 0; q < mesh.polygonCount(); q += 10)
    mesh.setTag(q, "AutoPart" + std::to_string(q / 1000));
  return writtenText(document);
}

TEST(ObjDocument, ReadOnSeveralThreadsIsTheOneThreadRead) {
  const std::string path = tempPath("pieces");
  std::ofstream(path, std::ios::binary) << manyPieces();
  auto oneRead = ObjDocument::readFile(path, {}, 1);
  ASSERT_TRUE(oneRead.ok()) << oneRead.failure().message;
  const auto one = std::move(oneRead).value();
  ASSERT_GT(one->mesh().polygonCount(), 18000u);
  const std::vector<std::string> expected = contentOf(*one);
  const std::string written = writtenAfterRenaming(*one);
  for (const unsigned threads : {2u, 5u, 16u, 64u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto severalRead = ObjDocument::readFile(path, {}, threads, false, &testPool());
    ASSERT_TRUE(severalRead.ok()) << severalRead.failure().message;
    const auto several = std::move(severalRead).value();
    EXPECT_EQ(contentOf(*several), expected);
    EXPECT_EQ(writtenAfterRenaming(*several), written);
  }
  std::remove(path.c_str());
}

// A file of several runs of pieces (each run as many 4 MiB pieces as there
// are threads): read in pieces, it is written as the one thread's reading
// writes it, every run in its place.
TEST(ObjDocument, WrittenInSeveralRunsOfPiecesAsByOneThread) {
  const std::string path = tempPath("runs");
  const std::string block = manyPieces();
  std::string text;
  while (text.size() <= 2 * 3 * (size_t{4} << 20)) text += block;
  std::ofstream(path, std::ios::binary) << text;
  auto oneRead = ObjDocument::readFile(path, {}, 1);
  ASSERT_TRUE(oneRead.ok()) << oneRead.failure().message;
  const auto one = std::move(oneRead).value();
  const std::string written = writtenAfterRenaming(*one);
  for (const unsigned threads : {2u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto severalRead = ObjDocument::readFile(path, {}, threads, false, &testPool());
    ASSERT_TRUE(severalRead.ok()) << severalRead.failure().message;
    const auto several = std::move(severalRead).value();
    EXPECT_EQ(writtenAfterRenaming(*several), written);
  }
  std::remove(path.c_str());
}

#if !defined(_WIN32)
// A byte changed in place in the last run of pieces, the file's size and
// time set back: the pieces read again for writing tell it, on one thread
// or several, and nothing is written from the new bytes.
TEST(ObjDocument, FileChangedInALaterRunOfPiecesIsNotWritten) {
  const std::string path = tempPath("later");
  const std::string block = manyPieces();
  std::string text;
  while (text.size() <= 2 * 3 * (size_t{4} << 20)) text += block;
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::ofstream(path, std::ios::binary) << text;
    struct stat read {};
    ASSERT_EQ(::stat(path.c_str(), &read), 0);
    auto documentRead = ObjDocument::readFile(path, {}, threads, false, &testPool());
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    // A coordinate of the last block, 0.5 made 0.6: still a point, the same size.
    std::string changed = text;
    changed[changed.rfind("0.5") + 2] = '6';
    std::ofstream(path, std::ios::binary | std::ios::in) << changed;
    const struct timespec times[2] = {read.st_atim, read.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::ostringstream out;
    const Outcome<void> written = document->write(out);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().message, path + ": the file changed while it was being worked on");
  }
  std::remove(path.c_str());
}
#endif

// A read that fails when the file is read again for writing is told as the
// system's reason, not as a change of the file: the file's reads failing
// once it was read, its size and time the same.
// Read in pieces or not, the file is written in one pass, which says the same.
TEST(ObjDocument, FileThatCannotBeReadAgainIsToldByTheReason) {
  const std::string path = "unreadable.obj";
  const struct {
    unsigned threads;
    const char* message;  // after the path
  } cases[] = {
      {1, ":1: cannot read: Bad file descriptor"},
      {3, ":1: cannot read: Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads");
    MemoryDisk disk;
    disk.put(path, manyPieces());
    Outcome<std::shared_ptr<InputFile>> input = disk.open(path);
    ASSERT_TRUE(input.ok());
    auto documentRead = ObjDocument::readOpened(*input, {}, c.threads, false, &testPool());
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    disk.failReads(path, "Bad file descriptor");
    std::ostringstream out;
    const Outcome<void> written = document->write(out);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().message, path + c.message);
  }
}

// Positions kept while reading, on one thread or in pieces, are those the
// file gives when read again for them, and need no second read: they are
// there once the input is let go. How polygons are drawn is kept too.
TEST(ObjDocument, PositionsAndStrokesKeptWhileReadingAreThoseOfTheFile) {
  const std::string path = tempPath("kept");
  std::ofstream(path, std::ios::binary) << manyPieces();
  auto rereadRead = ObjDocument::readFile(path, {}, 1);
  ASSERT_TRUE(rereadRead.ok()) << rereadRead.failure().message;
  const auto reread = std::move(rereadRead).value();
  const Outcome<std::vector<double>> positionsRead = reread->pointPositions();
  ASSERT_TRUE(positionsRead.ok()) << positionsRead.failure().message;
  const std::vector<double>& expected = *positionsRead;
  ASSERT_EQ(expected.size(), size_t{3} * reread->mesh().pointCount());
  const Outcome<std::vector<PolygonStroke>> strokesRead = reread->polygonStrokes();
  ASSERT_TRUE(strokesRead.ok()) << strokesRead.failure().message;
  const std::vector<PolygonStroke>& strokes = *strokesRead;
  ASSERT_EQ(strokes.size(), reread->mesh().polygonCount());
  EXPECT_EQ(std::count(strokes.begin(), strokes.end(), PolygonStroke::dots), 3600);
  EXPECT_EQ(std::count(strokes.begin(), strokes.end(), PolygonStroke::line), 3600);
  for (const unsigned threads : {1u, 5u, 16u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto keptRead = ObjDocument::readFile(path, {}, threads, true, &testPool());
    ASSERT_TRUE(keptRead.ok()) << keptRead.failure().message;
    const auto kept = std::move(keptRead).value();
    kept->releaseInput();
    const Outcome<std::vector<double>> positions = kept->takePointPositions();
    ASSERT_TRUE(positions.ok()) << positions.failure().message;
    EXPECT_EQ(*positions, expected);
    const Outcome<std::vector<PolygonStroke>> keptStrokes = kept->polygonStrokes();
    ASSERT_TRUE(keptStrokes.ok()) << keptStrokes.failure().message;
    EXPECT_EQ(*keptStrokes, strokes);
  }
  std::remove(path.c_str());
}

// Positions read again after a read that kept none, on one thread or in
// pieces on several, over several stretches of the file (statements
// running across their ends, CRLF among them): those reading keeps.
TEST(ObjDocument, PositionsReadAgainOnSeveralThreadsAreThoseKeptWhileReading) {
  const std::string path = tempPath("reread");
  const std::string block = manyPieces();
  std::string text;
  while (text.size() <= 2 * 3 * (size_t{4} << 20)) text += block;
  std::ofstream(path, std::ios::binary) << text;
  auto keptRead = ObjDocument::readFile(path, {}, 1, true);
  ASSERT_TRUE(keptRead.ok()) << keptRead.failure().message;
  const auto kept = std::move(keptRead).value();
  const Outcome<std::vector<double>> expected = kept->takePointPositions();
  ASSERT_TRUE(expected.ok()) << expected.failure().message;
  ASSERT_EQ(expected->size(), size_t{3} * kept->mesh().pointCount());
  for (const unsigned threads : {1u, 2u, 3u, 16u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto rereadRead = ObjDocument::readFile(path, {}, threads, false, &testPool());
    ASSERT_TRUE(rereadRead.ok()) << rereadRead.failure().message;
    const auto reread = std::move(rereadRead).value();
    const Outcome<std::vector<double>> positions = reread->pointPositions();
    ASSERT_TRUE(positions.ok()) << positions.failure().message;
    EXPECT_EQ(*positions, *expected);
  }
  std::remove(path.c_str());
}

// Each polygon is on the surface of the material in force, "Default"
// before any; the file writes back byte for byte, its usemtl statements as
// they stand. How polygons are drawn is kept even when positions are not,
// and needs no second read.
TEST(ObjDocument, MaterialsGiveThePolygonsTheirSurfacesAndWriteBackAsTheyStand) {
  const std::string text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl steel\nf 1 2 3\n"
      "usemtl glass clear\r\nl 1 2\n  usemtl\nf 1 2 3\nusemtl steel\np 1\n"
      "usemtl Default\nf 3 2 1\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), "t.obj");
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  auto document = std::move(documentRead).value();
  const standin::Mesh& mesh = document->mesh();
  std::vector<std::string> surfaces;
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) surfaces.push_back(mesh.surface(q));
  EXPECT_EQ(surfaces,
            (std::vector<std::string>{"Default", "steel", "glass", "Default", "steel", "Default"}));
  document->releaseInput();
  const Outcome<std::vector<PolygonStroke>> strokes = document->polygonStrokes();
  ASSERT_TRUE(strokes.ok()) << strokes.failure().message;
  EXPECT_EQ(*strokes, (std::vector<PolygonStroke>{PolygonStroke::surface, PolygonStroke::surface,
                                                  PolygonStroke::line, PolygonStroke::surface,
                                                  PolygonStroke::dots, PolygonStroke::surface}));
  EXPECT_EQ(writtenText(*document), text);
}

// The names a run adds reach the mesh as the stand-in host's `done` hands
// them over: appended to the table whole, not yet indexed for lookups. The
// writer then looks them up, for a document read on one thread or in pieces
// alike (a writer on several threads that indexed the table on each of them
// crashed, double free, writing a large OBJ file on 8 threads).
std::string writtenAfterAppendingNames(ObjDocument& document) {
  standin::Mesh& mesh = document.mesh();
  standin::TagTable added;
  const int32_t base = mesh.tags().size();
  std::vector<std::pair<uint32_t, int32_t>> named;  // polygon, its new tag id
  for (uint32_t q = 0; q < mesh.polygonCount(); q += 3) {
    named.emplace_back(q, base + added.add("AutoPart" + std::to_string(q)));
  }
  // The ids are the table's once the names are in it.
  mesh.tags().append(std::move(added));
  for (const auto& [q, id] : named) mesh.setTagId(q, id);
  return writtenText(document);
}

TEST(ObjDocument, NamesAppendedByARunAreWrittenOnSeveralThreadsAsByOne) {
  const std::string path = tempPath("appended");
  std::ofstream(path, std::ios::binary) << manyPieces();
  auto oneRead = ObjDocument::readFile(path, {}, 1);
  ASSERT_TRUE(oneRead.ok()) << oneRead.failure().message;
  const auto one = std::move(oneRead).value();
  const std::string written = writtenAfterAppendingNames(*one);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto severalRead = ObjDocument::readFile(path, {}, 16, false, &testPool());
    ASSERT_TRUE(severalRead.ok()) << severalRead.failure().message;
    const auto several = std::move(severalRead).value();
    EXPECT_EQ(writtenAfterAppendingNames(*several), written);
  }
  std::remove(path.c_str());
}

// A fault deep inside the file: several threads find it and say the same as one.
TEST(ObjDocument, FaultsReadOnSeveralThreadsAreReportedAsByOne) {
  const struct {
    const char* name;
    std::string bad;  // replaces one face line in the middle of the file
  } cases[] = {
      {"IndexBeyondThePoints", "f 1 2 999999\n"},
      {"NegativeIndexBeforeTheFirstPoint", "f -999999\n"},
      {"MalformedReference", "f 1 2x\n"},
      {"PointWithTwoNumbers", "v 1 2\n"},
      {"ZeroByte", std::string("f 1\0 2\n", 7)},
      {"FaceWithoutPoints", "f # none\n"},
      // Pieces keep indices in 32 bits: 4294967295 is no -1 there.
      {"IndexBeyondThirtyOneBits", "f 1 2 4294967295\n"},
      {"NegativeIndexBeyondThirtyOneBits", "f 1 -4294967295\n"},
  };
  const std::string good = manyPieces();
  const size_t middle = good.find("\nf ", good.size() / 2) + 1;
  const size_t lineEnd = good.find('\n', middle) + 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tempPath("fault");
    std::ofstream(path, std::ios::binary) << good.substr(0, middle) + c.bad + good.substr(lineEnd);
    const auto one = ObjDocument::readFile(path, {}, 1);
    const auto several = ObjDocument::readFile(path, {}, 8, false, &testPool());
    ASSERT_FALSE(one.ok());
    ASSERT_FALSE(several.ok());
    EXPECT_FALSE(one.failure().message.empty());
    EXPECT_EQ(several.failure().message, one.failure().message);
    EXPECT_EQ(several.failure().status, one.failure().status);
    std::remove(path.c_str());
  }
}

}  // namespace

}  // namespace tool
