// The autoparts tool on LWO2 objects, end to end: the built tool and
// module on hand-made objects, and on the real objects of Debian's
// assimp-testmodels checked with Debian's own `assimp info`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolProcess.h"
#include "tests/tool/formats/lwo2/Lwo2Bytes.h"
#include "tool/formats/lwo2/Lwo2Document.h"

namespace tool {

namespace {

using namespace lwo2bytes;
namespace fs = std::filesystem;

using testsupport::runShell;
using testsupport::slurp;
using testsupport::ToolRun;

// A fresh folder per test for inputs and outputs.
class AutopartsLwo2 : public testsupport::ToolFolderTest {
 protected:
  std::vector<std::string> tagsIn(const std::string& file) {
    auto read = Lwo2Document::readFile(file);
    EXPECT_TRUE(read.ok()) << read.failure().message;
    std::vector<std::string> texts;
    if (!read) return texts;
    const std::unique_ptr<Lwo2Document>& document = *read;
    for (uint32_t p = 0; p < document->mesh().polygonCount(); ++p) {
      const std::string* tag = document->mesh().tag(p);
      texts.push_back(tag ? *tag : "-");
    }
    return texts;
  }
};

}  // namespace

// The two-layer object of Lwo2Bytes.h: A "wheel" and B "AutoPart00009"
// share a point (part 1), C is a lone point (part 2), D is on layer 2.
TEST_F(AutopartsLwo2, NamesPartsAndKeepsUserNames) {
  const std::string in = put("in.lwo", twoLayers());
  const ToolRun run = autoparts("'" + in + "' -o '" + path("out.lwo") + "' --parts");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("(LWO2): 8 points, 4 polygons"), std::string::npos) << run.output;
  EXPECT_EQ(tagsIn(path("out.lwo")),
            (std::vector<std::string>{"wheel", "AutoPart00001", "AutoPart00002", "AutoPart00003"}));
  EXPECT_EQ(slurp(in), twoLayers()) << "the input is untouched";
}

// Layers and selection narrow the run as they do for OBJ; layer numbers
// are the LAYR numbers plus 1.
TEST_F(AutopartsLwo2, LayersAndSelectionNarrowTheRun) {
  const struct {
    const char* options;
    std::vector<std::string> tags;
  } cases[] = {
      {"--layers 2", {"wheel", "AutoPart00009", "-", "AutoPart00001"}},
      {"--layers 1", {"wheel", "AutoPart00001", "AutoPart00002", "-"}},
      {"--layers 1-2", {"wheel", "AutoPart00001", "AutoPart00002", "AutoPart00003"}},
      {"--select 3-4", {"wheel", "AutoPart00009", "AutoPart00002", "AutoPart00003"}},
      {"--select-group AutoPart00009", {"wheel", "AutoPart00001", "-", "-"}},
  };
  const std::string in = put("in.lwo", twoLayers());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts("'" + in + "' -o '" + path("out.lwo") + "' " + c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(tagsIn(path("out.lwo")), c.tags);
  }
}

// A pipe or a FIFO is read once: the format is told from the bytes read,
// not by reading its head apart (which would use it up).
TEST_F(AutopartsLwo2, ReadsFromAPipeAndAFifo) {
  const std::string in = put("in.lwo", twoLayers());
  ASSERT_EQ(autoparts("in.lwo -o file.lwo").status, 0);
  const std::string expected = slurp(path("file.lwo"));
  ASSERT_EQ(::mkfifo(path("fifo.lwo").c_str(), 0644), 0);
  const std::string tool = ToolFolderTest::tool();
  const struct {
    const char* name;
    std::string command;
  } cases[] = {
      {"StandardInputFromAPipe", "cat in.lwo | " + tool + " - -o out.lwo"},
      {"Fifo", "{ cat in.lwo > fifo.lwo & } ; " + tool + " fifo.lwo -o out.lwo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path("out.lwo"));
    const ToolRun run = runShell("cd '" + folder_.string() + "' && { " + c.command + "; }");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(LWO2): 8 points, 4 polygons"), std::string::npos) << run.output;
    EXPECT_EQ(slurp(path("out.lwo")), expected);
  }
}

// Many layer chunks, one point and one polygon each, and layer lists given
// in any order: exactly the listed layers run.
TEST_F(AutopartsLwo2, ManyLayersAndListsInAnyOrder) {
  constexpr uint32_t layerCount = 3000;
  std::vector<std::string> chunks = {tags({"Default"})};
  for (uint32_t layer = 0; layer < layerCount; ++layer) {
    chunks.push_back(layr(layer));
    chunks.push_back(pnts(1));
    chunks.push_back(pols({{0}}));
  }
  put("layers.lwo", form(chunks));
  const struct {
    const char* layers;
    uint32_t named;
  } cases[] = {
      {"1-65536", layerCount},
      {"2999-3000,1-2", 4},
      {"10,5-6,5", 3},
      {"3001-65536", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layers);
    fs::remove(path("out.lwo"));
    const ToolRun run = autoparts(std::string("layers.lwo -o out.lwo --layers ") + c.layers);
    if (c.named == 0) {
      EXPECT_EQ(run.status, 2) << run.output;
      EXPECT_EQ(run.output, std::string("autoparts: layers.lwo: --layers ") + c.layers +
                                ": no polygon is on these layers; its polygons are on layers "
                                "1-3000\n");
      EXPECT_FALSE(fs::exists(path("out.lwo")));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("polygons named   " + std::to_string(c.named) + "\n"),
              std::string::npos)
        << run.output;
  }
}

// A --layers list that holds no polygon is refused with the layers that
// do, by number and name; the summary lists the layers of such a file.
TEST_F(AutopartsLwo2, LayersWithoutPolygonsAreRefusedAndTheSummaryListsTheLayers) {
  // Layer 1 "body" (polygons A, B, C), layer 3 "guides" of points only,
  // layer 2 (D) without a name.
  const std::string named =
      form({tags({"Default", "wheel", "AutoPart00009"}),
            chunk("LAYR", u2(0) + u2(0) + f4(0) + f4(0) + f4(0) + s0("body")), pnts(5),
            pols({{0, 1, 2}, {2, 3}, {4}}), layr(1), pnts(3), pols({{0, 1, 2}}),
            chunk("LAYR", u2(2) + u2(0) + f4(0) + f4(0) + f4(0) + s0("guides")), pnts(2)});
  put("in.lwo", named);
  for (const char* layers : {"3", "4-9", "3,65536"}) {
    SCOPED_TRACE(layers);
    const ToolRun run = autoparts(std::string("in.lwo --select 1 -o out.lwo --layers ") + layers);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, std::string("autoparts: in.lwo: --layers ") + layers +
                              ": no polygon is on these layers; its polygons are on layers 1 "
                              "(body) and 2\n");
    EXPECT_FALSE(fs::exists(path("out.lwo")));
  }
  const ToolRun run = autoparts("in.lwo --layers 2-3");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("  user tags kept   0 polygons in 0 names\n"
                            "  layer 1          body, 3 polygons\n"
                            "  layer 2          (no name), 1 polygon\n"
                            "  layer 3          guides, 0 polygons\n"),
            std::string::npos)
      << run.output;

  // Debian's model of four layers, stored as LAYR 0-3 and shown as 1-4 + 1.
  const std::string hierarchy = "/usr/share/assimp/models/LWO/LWO2/hierarchy.lwo";
  if (!fs::exists(hierarchy)) GTEST_SKIP() << hierarchy << " is not installed";
  const ToolRun real = autoparts("--layers 1 --select 1 " + hierarchy + " -o l1.lwo");
  EXPECT_EQ(real.status, 2);
  EXPECT_NE(real.output.find(": --layers 1: no polygon is on these layers; its polygons are on "
                             "layers 2 (ChildOfRoot1), 3 (GrandChildOfRoot0), 4 (ChildOfRoot0) "
                             "and 5 (RootOfHierarchy)\n"),
            std::string::npos)
      << real.output;
  EXPECT_FALSE(fs::exists(path("l1.lwo")));
}

// The same welded strip of two quads on layers 1 and 2, its six points at
// one place in both:
//
//   3---4---5
//   |   |   |      on each layer
//   0---1---2
//
// A polygon uses only points of its own layer: the check counts no point
// coincident and --weld merges none across the layers, so two parts stay.
TEST_F(AutopartsLwo2, LayersHoldingOneStripNeitherWarnNorWeld) {
  std::string points;
  for (const float y : {0.0f, 1.0f}) {
    for (const float x : {0.0f, 1.0f, 2.0f}) points += f4(x) + f4(y) + f4(0.0f);
  }
  const std::string strip = chunk("PNTS", points) + pols({{0, 1, 4, 3}, {1, 2, 5, 4}});
  put("in.lwo", form({tags({"Default"}), layr(0), strip, layr(1), strip}));
  for (const char* options : {"", "--weld", "--weld 0.5", "--weld 1"}) {
    SCOPED_TRACE(options[0] == '\0' ? "(no option)" : options);
    const ToolRun run = autoparts(std::string("in.lwo ") + options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("  parts found      2\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    const ToolRun report = autopartsOutput(std::string("in.lwo --report - ") + options);
    EXPECT_NE(report.output.find("\"coincidentPoints\": 0, \"partsIfWelded\": 2"),
              std::string::npos)
        << report.output;
  }
  // Within each layer --weld 1 merges every point: 6 into 1 on each.
  EXPECT_NE(autoparts("in.lwo --weld 1").output.find("12 points merged into 2 for the run"),
            std::string::npos);
}

// 65536 lone points, each a polygon and so a part: with "Default" the run
// needs 65537 names, one more than PTAG's 16-bit tag index reaches. Writing fails
// (status 1, nothing written); a dry run says so instead of nothing.
TEST_F(AutopartsLwo2, TooManyNamesFailWritingAndADryRunSaysSo) {
  std::vector<std::vector<uint32_t>> polygons;
  for (uint32_t point = 0; point <= 0xFFFF; ++point) polygons.push_back({point});
  put("many.lwo", form({tags({"Default"}), pnts(0x10000), pols(polygons)}));
  const std::string reason =
      "many.lwo: the object needs more than 65536 tag names, more than LWO2 can index";
  const ToolRun written = autoparts("many.lwo -o out.lwo");
  EXPECT_EQ(written.status, 1);
  EXPECT_NE(written.output.find("autoparts: " + reason + "; nothing was written\n"),
            std::string::npos)
      << written.output;
  EXPECT_FALSE(fs::exists(path("out.lwo")));

  const ToolRun dry = autoparts("many.lwo");
  EXPECT_EQ(dry.status, 0) << dry.output;
  EXPECT_NE(dry.output.find("autoparts: warning: " + reason +
                            "; writing the result would fail\n"
                            "autoparts: nothing written (give -o FILE, --out-dir DIR or "
                            "--in-place)\n"),
            std::string::npos)
      << dry.output;

  // One name fewer fits: no warning.
  polygons.pop_back();
  put("fits.lwo", form({tags({"Default"}), pnts(0xFFFF), pols(polygons)}));
  const ToolRun fits = autoparts("fits.lwo");
  EXPECT_EQ(fits.status, 0) << fits.output;
  EXPECT_EQ(fits.output.find("warning"), std::string::npos) << fits.output;
}

TEST_F(AutopartsLwo2, BadObjectsExitWithStatus2AndWriteNothing) {
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"LWOB", form({}, "LWOB"), ": offset 8 (0x8): a LightWave object in the older LWOB format"},
      // Another kind of IFF object, told by its kind rather than as a file that is no text.
      {"LXOB", form({}, "LXOB"), ": offset 8 (0x8): a modo object (LXOB), not a LightWave LWO2"},
      {"truncated", twoLayers().substr(0, 100),
       ": offset 4 (0x4): FORM size 314 runs past the end"},
      {"index out of range", form({pnts(2), pols({{0, 2}})}),
       ": offset 60 (0x3c): polygon 0 uses point 2, but its layer has 2 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = put("bad.lwo", c.bytes);
    const ToolRun run = autoparts("'" + in + "' -o '" + path("out.lwo") + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("autoparts: " + in + c.says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(path("out.lwo")));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
      << "no temporary file left behind";
}

// Debian's assimp reads what the tool writes, with the same meshes: the
// same points and faces per surface, so every surface reference held.
TEST_F(AutopartsLwo2, AssimpReadsWrittenRealObjectsAlike) {
  const fs::path models = "/usr/share/assimp/models/LWO/LWO2";
  if (!fs::is_directory(models)) {
    GTEST_SKIP() << "Debian's assimp-testmodels is not installed (" << models.string() << ")";
  }
  if (runShell("command -v assimp").status != 0) {
    GTEST_SKIP() << "Debian's assimp-utils (the assimp command) is not installed";
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(models)) {
    if (entry.path().extension() == ".lwo") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 20u);

  // The counts of `assimp info`, and its table of meshes.
  auto counts = [](const std::string& file) {
    const ToolRun run = runShell("assimp info '" + file + "'");
    std::istringstream lines(run.output);
    std::string line, kept;
    bool meshes = false;
    while (std::getline(lines, line)) {
      if (line.rfind("Vertices:", 0) == 0 || line.rfind("Faces:", 0) == 0 ||
          line.rfind("Materials:", 0) == 0) {
        kept += line + "\n";
      }
      if (line.rfind("Meshes:  (name)", 0) == 0) meshes = true;
      if (meshes && line.empty()) meshes = false;
      if (meshes) kept += line + "\n";
    }
    return std::make_pair(run.status, kept);
  };
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const ToolRun run = autoparts("'" + file.string() + "' -o '" + path("out.lwo") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto before = counts(file.string());
    const auto after = counts(path("out.lwo"));
    ASSERT_EQ(before.first, 0);
    EXPECT_EQ(after.first, 0);
    EXPECT_NE(before.second.find("Vertices:"), std::string::npos) << before.second;
    EXPECT_EQ(after.second, before.second);
  }
}

}  // namespace tool

namespace tool {

// The tool does not convert: an output named for the other format, and an
// input named .lwo that is no IFF object, are refused with nothing written.
TEST_F(AutopartsLwo2, NameAndContentThatDisagreeAreRefused) {
  put("object.lwo", twoLayers());
  put("mesh.obj", "v 0 0 0\nf 1\n");
  put("empty.lwo", "");
  put("short.lwo", "v 0");
  put("text.lwo", "v 0 0 0\nf 1\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"object.lwo -o out.obj",
       "out.obj: the name says OBJ (.obj), but object.lwo is LWO2 and the tool does not convert"},
      {"mesh.obj -o out.lwo",
       "out.lwo: the name says LWO2 (.lwo), but mesh.obj is OBJ and the tool does not convert"},
      {"mesh.obj -o OUT.LWO", "OUT.LWO: the name says LWO2 (.lwo), but mesh.obj is OBJ"},
      {"empty.lwo -o out.lwo", "empty.lwo: the name says LWO2 (.lwo), but the file is empty"},
      {"short.lwo -o out.lwo", "short.lwo: the name says LWO2 (.lwo), but the content is not LWO2"},
      {"text.lwo", "text.lwo: the name says LWO2 (.lwo), but the content is not LWO2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(std::string("autoparts: ") + c.message), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(path("out.obj")));
    EXPECT_FALSE(fs::exists(path("out.lwo")));
    EXPECT_FALSE(fs::exists(path("OUT.LWO")));
  }
  // An IFF object under another name is still read by its content.
  put("object.mesh", twoLayers());
  EXPECT_EQ(autoparts("object.mesh -o out.mesh").status, 0);
}

}  // namespace tool

namespace tool {

// The report's "selected" counts the polygons the run could name: those on
// the foreground layers, as the summary does (D is on layer 2).
TEST_F(AutopartsLwo2, ReportCountsTheSelectionOnTheForegroundLayers) {
  put("object.lwo", twoLayers());
  const ToolRun run = autopartsOutput("object.lwo --layers 1 --report -");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\"points\": 8, \"polygons\": 4, \"selected\": 3,"), std::string::npos)
      << run.output;
}

// Each part of the report gives its layer as Modeler numbers it, in both
// forms: parts 1 and 2 (A with B, C) on layer 1, part 3 (D) on layer 2.
TEST_F(AutopartsLwo2, ReportGivesEachPartItsLayer) {
  put("object.lwo", twoLayers());
  const ToolRun json = autopartsOutput("object.lwo --report -");
  ASSERT_EQ(json.status, 0) << json.output;
  for (const char* part : {"{\"number\": 1, ", "{\"number\": 2, ", "{\"number\": 3, "}) {
    EXPECT_NE(json.output.find(part), std::string::npos) << json.output;
  }
  const size_t third = json.output.find("{\"number\": 3, ");
  EXPECT_EQ(json.output.find("\"layer\": 2", third), json.output.find("\"layer\": 2"));
  EXPECT_NE(json.output.find("\"layer\": 2", third), std::string::npos) << json.output;
  EXPECT_LT(json.output.find("\"layer\": 1"), third) << json.output;

  // The layer is the 13th field of the CSV's row.
  const ToolRun csv = autopartsOutput("object.lwo --report - --report-format csv");
  ASSERT_EQ(csv.status, 0) << csv.output;
  std::istringstream rows(csv.output);
  std::string row;
  std::vector<std::string> layers;
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    std::string field;
    for (int k = 0; k < 13; ++k) std::getline(fields, field, ',');
    layers.push_back(field);
  }
  EXPECT_EQ(layers, (std::vector<std::string>{"layer", "1", "1", "2"})) << csv.output;
}

}  // namespace tool
