// PartSplit: the parts of a run written as files of their own, driven
// through one file's run in the test process over a folder of its own:
// how the files are named, and that a refusal writes none of them.
#include "tool/run/PartSplit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandLine.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkingFolder.h"
#include "threads/ThreadPool.h"
#include "tool/formats/FormatRegistry.h"
#include "tool/run/FileRun.h"
#include "tool/run/Messages.h"
#include "tool/run/OutputPlan.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

// Seven parts, each a triangle of its own points but the last, a strip of
// three (`*`: a polygon the run does not select):
//
//   part:  1      2       3       4      5      6*      7
//   name:  -      pCube1  pCube1  a/b    CON    -       hatch hatch -
//
// The last is named after the name most of its polygons carry.
std::string sevenParts() {
  std::string text;
  for (int part = 0; part < 6; ++part) {
    const std::string x = std::to_string(part * 2);
    text += "v " + x + " 0 0\nv " + x + ".5 0 0\nv " + x + " 1 0\n";
  }
  text += "v 20 0 0\nv 21 0 0\nv 20 1 0\nv 21 1 0\nv 22 0 0\n";
  const char* groups[] = {"", "g pCube1\n", "g pCube1\n", "g a/b\n", "g CON\n", "g\n"};
  for (int part = 0; part < 6; ++part) {
    const int first = part * 3 + 1;
    text += std::string(groups[part]) + "f " + std::to_string(first) + " " +
            std::to_string(first + 1) + " " + std::to_string(first + 2) + "\n";
  }
  return text + "g hatch\nf 19 20 21\nf 20 22 21\ng\nf 20 23 22\n";
}

class PartSplitFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("autoparts-split");
    module_ = testsupport::loadBuiltModule();
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { folder_.reset(); }

  // The run of the command line `line`'s first input: its status, `*messages` what it said.
  int run(const std::string& line, std::string* messages = nullptr) const {
    const testsupport::CommandLine words(line);
    const Outcome<Options> parsed = parseOptions(words.argc(), words.argv());
    if (!parsed) {
      ADD_FAILURE() << parsed.failure().message;
      return -1;
    }
    const Options& options = *parsed;
    Outcome<OutputPlan> planned = OutputPlan::make(options);
    const Outcome<void> folders = planned ? planned->makeFolders() : planned.failure();
    if (!folders) {
      ADD_FAILURE() << folders.failure().message;
      return -1;
    }
    const OutputPlan& plan = *planned;
    std::ostringstream said;
    std::ostringstream data;
    threads::ThreadPool pool(FileRun::poolWorkersOf(options));
    FileRun file(options, plan, *module_, 0, said, data, pool);
    const Outcome<std::string> ran = file.run();
    // A failure is printed as the tool's caller prints it.
    const int status = ran ? int{exitSuccess} : fail(said, ran.failure());
    if (messages != nullptr) *messages = said.str();
    return status;
  }

  // The names in `folder`, sorted; none when it is not there.
  static std::vector<std::string> namesIn(const char* folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string contentOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::optional<testsupport::WorkingFolder> folder_;  // this case's own, entered while it runs
  std::unique_ptr<standin::Module> module_;           // the built plug-in
};

// The connected parts of `mesh`, by its polygons' shared points.
size_t partsOf(const standin::Mesh& mesh) {
  std::vector<uint32_t> root(mesh.pointCount());
  for (uint32_t point = 0; point < mesh.pointCount(); ++point) root[point] = point;
  const auto find = [&root](uint32_t point) {
    while (root[point] != point) point = root[point] = root[root[point]];
    return point;
  };
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const uint32_t* points = mesh.polygonPoints(polygon);
    for (uint32_t k = 1; k < mesh.polygonSize(polygon); ++k) {
      root[find(points[k])] = find(points[0]);
    }
  }
  std::vector<uint32_t> roots;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    roots.push_back(find(mesh.polygonPoints(polygon)[0]));
  }
  std::sort(roots.begin(), roots.end());
  return static_cast<size_t>(std::unique(roots.begin(), roots.end()) - roots.begin());
}

}  // namespace

// The bundled sample's parts read back each as one part whose points are
// all used, and together they hold every polygon of the sample, with the
// names the run gave.
TEST_F(PartSplitFolder, EveryFileOfTheSampleIsOneWholePart) {
  fs::copy_file(std::string(AUTOPARTS_SOURCE_DIR) + "/samples/workshop.obj", "in.obj");
  ASSERT_EQ(run("in.obj --split parts -o named.obj"), exitSuccess);
  const auto namedRead = readDocument("named.obj");
  ASSERT_TRUE(namedRead.ok()) << namedRead.failure().message;
  const std::unique_ptr<MeshDocument>& named = *namedRead;
  std::vector<std::string> namesBefore;
  for (uint32_t p = 0; p < named->mesh().polygonCount(); ++p) {
    namesBefore.push_back(named->mesh().tag(p) ? *named->mesh().tag(p) : "");
  }
  std::vector<std::string> namesAfter;
  for (const std::string& file : namesIn("parts/in")) {
    SCOPED_TRACE(file);
    const auto partRead = readDocument("parts/in/" + file);
    ASSERT_TRUE(partRead.ok()) << partRead.failure().message;
    const std::unique_ptr<MeshDocument>& part = *partRead;
    const standin::Mesh& mesh = part->mesh();
    EXPECT_EQ(partsOf(mesh), 1u);
    std::vector<bool> used(mesh.pointCount(), false);
    for (uint64_t k = 0; k < mesh.positionCount(); ++k) used[mesh.allPolygonPoints()[k]] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
      namesAfter.push_back(mesh.tag(p) ? *mesh.tag(p) : "");
    }
  }
  EXPECT_EQ(namesIn("parts/in").size(), 27u);
  std::sort(namesBefore.begin(), namesBefore.end());
  std::sort(namesAfter.begin(), namesAfter.end());
  EXPECT_EQ(namesAfter, namesBefore);
}

TEST_F(PartSplitFolder, NamesEachFileAfterItsPartFitAndUnique) {
  std::ofstream("in.obj", std::ios::binary) << sevenParts();
  std::string messages;
  ASSERT_EQ(run("in.obj --select 1-5,7-9 --split parts", &messages), exitSuccess) << messages;
  EXPECT_NE(messages.find("autoparts: 7 parts written to parts/in/, a file each\n"),
            std::string::npos)
      << messages;
  EXPECT_EQ(namesIn("parts/in"),
            (std::vector<std::string>{"AutoPart00001.obj", "_CON.obj", "a_b.obj", "hatch.obj",
                                      "pCube1-2.obj", "pCube1.obj", "part00006.obj"}));
  // The part of three polygons keeps them in file order, each under its name.
  EXPECT_EQ(contentOf("parts/in/hatch.obj"),
            "v 20 0 0\nv 21 0 0\nv 20 1 0\nv 21 1 0\nv 22 0 0\ng hatch\nf 1 2 3\nf 2 4 3\n"
            "g AutoPart00007\nf 2 5 4\n");
}

TEST(PartSplit, FileNamesAreUniqueInAnyLetterCase) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> files;
  };
  const std::string longName(300, 'x');
  const Case cases[] = {
      {"NamesApart", {"wheel", "door"}, {"wheel.obj", "door.obj"}},
      {"OneNameOnTwoParts", {"pCube1", "pCube1"}, {"pCube1.obj", "pCube1-2.obj"}},
      {"NamesOfTwoCases", {"wheel", "Wheel", "WHEEL"}, {"wheel.obj", "Wheel-2.obj", "WHEEL-3.obj"}},
      {"NamesMadeOneByBeingMadeFit", {"a/b", "a:b", "a_b"}, {"a_b.obj", "a_b-2.obj", "a_b-3.obj"}},
      {"ANameLikeATakenOnesNumber", {"x", "x-2", "x"}, {"x.obj", "x-2.obj", "x-3.obj"}},
      {"ANumberedNameTakenFirst", {"x", "x", "x-2"}, {"x.obj", "x-2.obj", "x-2-2.obj"}},
      {"LongNamesCutToFitTheirNumber",
       {longName, longName},
       {std::string(196, 'x') + ".obj", std::string(194, 'x') + "-2.obj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PartSplit::fileNames(c.names), c.files);
  }
}

// What would make a part's file replace what it must not is refused once
// the names are known, before any part is written: the folder is left as
// it was, and the input too.
TEST_F(PartSplitFolder, RefusedTargetsWriteNoPart) {
  std::ofstream("in.obj", std::ios::binary) << sevenParts();
  struct Case {
    const char* what;
    bool (*prepare)();  // false: the system made no symbolic link
    int status;
    const char* says;  // part of the message
  };
  const Case cases[] = {
      {"AFolderWhereAPartGoes", [] { return fs::create_directories("parts/in/hatch.obj"); },
       exitBadInput, "parts/in/hatch.obj"},
      {"ALinkToTheInput",
       [] {
         fs::create_directories("parts/in");
         std::error_code failed;
         fs::create_symlink("../../in.obj", "parts/in/pCube1.obj", failed);
         return !failed;
       },
       exitBadInput, "parts/in/pCube1.obj: is a file this call reads or writes, through a link"},
      {"TwoPartsThroughALink",
       [] {
         fs::create_directories("parts/in");
         std::ofstream("parts/in/a_b.obj", std::ios::binary) << "old\n";
         std::error_code failed;
         fs::create_symlink("a_b.obj", "parts/in/_CON.obj", failed);
         return !failed;
       },
       exitBadInput, "parts/in/_CON.obj: is the file of another part, through a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("parts");
    if (!c.prepare()) continue;
    const std::vector<std::string> before = namesIn("parts/in");
    std::string messages;
    EXPECT_EQ(run("in.obj --split parts/", &messages), c.status);
    EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
    EXPECT_EQ(namesIn("parts/in"), before);
    EXPECT_EQ(contentOf("in.obj"), sevenParts());
  }
}

// A texture point the file lacks refuses the split with its line before
// any folder is made.
TEST_F(PartSplitFolder, ElementsTheFileLacksWriteNothing) {
  std::ofstream("in.obj", std::ios::binary)
      << "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\nf 1/9 2/1 3/1\n";
  std::string messages;
  EXPECT_EQ(run("in.obj --split parts -o out.obj", &messages), exitBadInput);
  EXPECT_NE(messages.find("autoparts: in.obj:6: texture point 9 is out of range: the file has 1 "
                          "texture point\n"),
            std::string::npos)
      << messages;
  EXPECT_EQ(namesIn("parts"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists("out.obj"));
}

// A second split replaces the files it names, whole, and leaves the others.
TEST_F(PartSplitFolder, ASecondSplitReplacesItsOwnFilesOnly) {
  std::ofstream("in.obj", std::ios::binary) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  fs::create_directories("parts/in");
  std::ofstream("parts/in/AutoPart00001.obj", std::ios::binary)
      << "an older part, longer than the new one\n";
  std::ofstream("parts/in/AutoPart00002.obj", std::ios::binary) << "stale\n";
  ASSERT_EQ(run("in.obj --split parts"), exitSuccess);
  EXPECT_EQ(contentOf("parts/in/AutoPart00001.obj"),
            "v 0 0 0\nv 1 0 0\nv 0 1 0\ng AutoPart00001\nf 1 2 3\n");
  EXPECT_EQ(contentOf("parts/in/AutoPart00002.obj"), "stale\n");
  EXPECT_EQ(namesIn("parts/in").size(), 2u);
}

// A part's file lies in another folder than its input: the material
// libraries the input names by a relative path are named from there, so
// that the part keeps its materials; absolute paths and a comment stay.
TEST_F(PartSplitFolder, LibrariesAreNamedFromThePartsFolder) {
  fs::create_directories("models");
  std::ofstream("models/in.obj", std::ios::binary)
      << "mtllib a.mtl  /abs/b.mtl sub/c.mtl C:\\d.mtl # e.mtl\r\nv 0 0 0\r\nv 1 0 0\r\n"
         "v 0 1 0\r\nf 1 2 3\r\n";
  const struct {
    const char* line;
    const char* file;
    const char* library;
  } cases[] = {
      {"models/in.obj --split parts", "parts/in/AutoPart00001.obj",
       "mtllib ../../models/a.mtl  /abs/b.mtl ../../models/sub/c.mtl C:\\d.mtl # e.mtl\r\n"},
      {"models/in.obj --split models/parts/", "models/parts/in/AutoPart00001.obj",
       "mtllib ../../a.mtl  /abs/b.mtl ../../sub/c.mtl C:\\d.mtl # e.mtl\r\n"},
      {"./models/../models/in.obj --split deep/er/", "deep/er/in/AutoPart00001.obj",
       "mtllib ../../../models/a.mtl  /abs/b.mtl ../../../models/sub/c.mtl C:\\d.mtl # e.mtl\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(run(c.line), exitSuccess);
    const std::string written = contentOf(c.file);
    EXPECT_EQ(written.substr(0, written.find('\n') + 1), c.library);
  }
}

}  // namespace tool
