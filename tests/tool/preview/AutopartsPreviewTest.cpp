// The tool's --preview end to end: the built tool and module on small OBJ
// files, the picture read back from disk.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ToolProcess.h"
#include "tests/tool/preview/ColourMeasures.h"
#include "tool/preview/PartPalette.h"

namespace tool {

namespace {

namespace fs = std::filesystem;
using preview::PartPalette;
using preview::Rgb;

using testsupport::ToolRun;

// A decoded PNG file.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  Rgb at(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

bool load(const fs::path& path, Picture* picture) {
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &picture->width, &picture->height, &channels, 3);
  if (data == nullptr) return false;
  picture->rgb.assign(data, data + static_cast<size_t>(picture->width) * picture->height * 3);
  stbi_image_free(data);
  return true;
}

bool sameHue(Rgb a, Rgb b) {
  return colourmeasures::hueDistance(a, b) < 0.02;
}

// A fresh folder per test for inputs and outputs.
class AutopartsPreview : public testsupport::ToolFolderTest {
 protected:
  std::string quoted(const fs::path& path) const { return "'" + path.string() + "'"; }
  // Draws the three squares below at 300x200 from the front, with
  // `options` before --preview, to `name` in the folder, and reads the
  // picture back; a failure says the tool's status and output, or stb's.
  testing::AssertionResult drawSquares(const std::string& options, const std::string& name,
                                       Picture* picture) const;
};

// Two squares apart (two parts), then one named "lid" by the user:
//
//   1---2   5---6   9--10
//   | a |   | b |   |lid|
//   4---3   8---7  12--11
//  x: -5..-3 -1..1   3..5
const char kThreeSquares[] =
    "v -5 1 0\nv -3 1 0\nv -3 -1 0\nv -5 -1 0\n"
    "v -1 1 0\nv 1 1 0\nv 1 -1 0\nv -1 -1 0\n"
    "v 3 1 0\nv 5 1 0\nv 5 -1 0\nv 3 -1 0\n"
    "f 1 2 3 4\nf 5 6 7 8\ng lid\nf 9 10 11 12\n";

testing::AssertionResult AutopartsPreview::drawSquares(const std::string& options,
                                                       const std::string& name,
                                                       Picture* picture) const {
  const fs::path input = put("squares.obj", kThreeSquares);
  const fs::path png = folder_ / name;
  const ToolRun run = autoparts(quoted(input) + options + " --preview " + quoted(png) +
                                " --preview-size 300x200 --view front");
  if (run.status != 0) {
    return testing::AssertionFailure() << "status " << run.status << ": " << run.output;
  }
  if (!load(png, picture)) return testing::AssertionFailure() << stbi_failure_reason();
  return testing::AssertionSuccess();
}

}  // namespace

TEST_F(AutopartsPreview, DrawsEachPartInItsColourAndKeptNamesMuted) {
  Picture picture;
  ASSERT_TRUE(drawSquares("", "squares.png", &picture));
  EXPECT_EQ(picture.width, 300);
  EXPECT_EQ(picture.height, 200);
  // The squares sit on one row above the legend, left to right.
  const int y = 60;
  const Rgb a = picture.at(picture.width * 20 / 100, y);
  const Rgb b = picture.at(picture.width / 2, y);
  const Rgb lid = picture.at(picture.width * 80 / 100, y);
  EXPECT_TRUE(sameHue(a, PartPalette::partColour(1)))
      << int(a.r) << "," << int(a.g) << "," << int(a.b);
  EXPECT_TRUE(sameHue(b, PartPalette::partColour(2)))
      << int(b.r) << "," << int(b.g) << "," << int(b.b);
  EXPECT_TRUE(sameHue(lid, PartPalette::keptTagColour(0)))
      << int(lid.r) << "," << int(lid.g) << "," << int(lid.b);
}

// Faces outside the selection are not the run's: grey, whatever their part.
TEST_F(AutopartsPreview, FacesOutsideTheSelectionGreyed) {
  Picture picture;
  ASSERT_TRUE(drawSquares(" --select 1", "selected.png", &picture));
  const int y = 60;
  const Rgb a = picture.at(picture.width * 20 / 100, y);
  EXPECT_TRUE(sameHue(a, PartPalette::partColour(1)))
      << int(a.r) << "," << int(a.g) << "," << int(a.b);
  for (const int x : {picture.width / 2, picture.width * 80 / 100}) {
    SCOPED_TRACE(x);
    const Rgb grey = picture.at(x, y);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_NEAR(grey.g, grey.b, 8);
    EXPECT_GT(grey.r, 100);
  }
}

// Four points at the corners of a square, in one statement:
//
//   4 . . 3     p: a dot at each corner    l: three sides, the fourth open
//   .     .     f: the square filled
//   1 . . 2
// Only the face covers the square's middle.
TEST_F(AutopartsPreview, PointAndLineStatementsDrawnAsDotsAndLines) {
  struct Case {
    const char* statement;
    bool filled;
  };
  const Case cases[] = {{"p 1 2 3 4", false}, {"l 1 2 3 4", false}, {"f 1 2 3 4", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const fs::path input =
        put("corners.obj",
            std::string("v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n") + c.statement + "\n");
    const fs::path png = folder_ / "corners.png";
    const ToolRun run = autoparts(quoted(input) + " --preview " + quoted(png) +
                                  " --preview-size 200x200 --view front");
    ASSERT_EQ(run.status, 0) << run.output;
    Picture picture;
    ASSERT_TRUE(load(png, &picture));
    // The middle of the square: halfway across, halfway down the area above the legend.
    int top = picture.height;
    while (top > 0 && !(picture.at(0, top - 1) == PartPalette::background())) --top;
    const Rgb middle = picture.at(picture.width / 2, top / 2);
    EXPECT_EQ(!(middle == PartPalette::background()), c.filled)
        << int(middle.r) << "," << int(middle.g) << "," << int(middle.b);
  }
}

TEST_F(AutopartsPreview, DefaultSizeAndNoPictureUnlessAsked) {
  const fs::path input = put("squares.obj", kThreeSquares);
  const fs::path png = folder_ / "default.png";
  ASSERT_EQ(autoparts(quoted(input) + " --preview=" + quoted(png)).status, 0);
  Picture picture;
  ASSERT_TRUE(load(png, &picture));
  EXPECT_EQ(picture.width, 1024);
  EXPECT_EQ(picture.height, 768);

  fs::remove(png);
  ASSERT_EQ(autoparts(quoted(input)).status, 0);
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(AutopartsPreview, BadValuesAreUsageErrors) {
  struct Case {
    const char* arguments;
    const char* said;  // part of the message
  };
  const Case cases[] = {
      {"--preview-size 10x10", "out of range"},      {"--preview-size 9000x100", "out of range"},
      {"--preview-size 100", "WIDTHxHEIGHT"},        {"--preview-size 100x", "WIDTHxHEIGHT"},
      {"--preview-size -100x100", "WIDTHxHEIGHT"},   {"--preview-size 1e3x100", "WIDTHxHEIGHT"},
      {"--view back", "front, side, top, iso"},      {"--view", "needs a value"},
      {"--preview=", "--preview needs a file name"},
  };
  const fs::path input = put("squares.obj", kThreeSquares);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(quoted(input) + " " + c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// A picture written over the mesh would lose it: the input, or the output
// (which does not exist yet when the run starts).
TEST_F(AutopartsPreview, PictureOverTheInputOrOutputIsRefused) {
  const fs::path input = put("squares.obj", kThreeSquares);
  const fs::path output = folder_ / "named.obj";
  struct Case {
    std::string arguments;
    const char* said;
  };
  const Case cases[] = {
      {"--preview " + quoted(input), "is the input file"},
      {"--in-place --preview " + quoted(input), "is the input file"},
      {"-o " + quoted(output) + " --preview " + quoted(output), "is the output file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(quoted(input) + " " + c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(testsupport::slurp(input), kThreeSquares);
    EXPECT_FALSE(fs::exists(output));
  }
}

// A quad standing up along Z, 1 wide and 4 tall, facing -Y:
//
//   z 4  4---3
//        |   |
//     0  1---2
//        x 0  1
// With --up z the front view sees it face on, taller than wide; with the
// default Y up the same view sees only its edge, which covers no pixel.
TEST_F(AutopartsPreview, UpZDrawsAZUpMeshStanding) {
  const fs::path input = put("standing.obj", "v 0 0 0\nv 1 0 0\nv 1 0 4\nv 0 0 4\nf 1 2 3 4\n");
  struct Case {
    const char* up;
    bool standing;  // drawn taller than wide
  };
  const Case cases[] = {{" --up z", true}, {" --up y", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up[0] == '\0' ? "(default)" : c.up);
    const fs::path png = folder_ / "standing.png";
    const ToolRun run = autoparts(quoted(input) + " --preview " + quoted(png) +
                                  " --preview-size 200x300 --view front" + c.up);
    ASSERT_EQ(run.status, 0) << run.output;
    Picture picture;
    ASSERT_TRUE(load(png, &picture));
    // The box of the pixels that are not background, above the legend.
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height * 2 / 3; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const Rgb p = picture.at(x, y);
        const Rgb ground = PartPalette::background();
        if (p.r == ground.r && p.g == ground.g && p.b == ground.b) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    const bool standing = right >= left && bottom - top > 2 * (right - left);
    EXPECT_EQ(standing, c.standing)
        << "drawn " << right - left + 1 << " wide and " << bottom - top + 1 << " tall";
  }
}

// The picture reads the points' positions from the input again: before
// --in-place replaces it, not from the replaced file (which failed as "the
// file changed while it was being worked on", exit status 1).
TEST_F(AutopartsPreview, InPlaceWithAPictureReplacesTheInputAndDrawsIt) {
  const fs::path input = put("squares.obj", kThreeSquares);
  const fs::path png = folder_ / "squares.png";
  const ToolRun run = autoparts("--in-place " + quoted(input) + " --preview " + quoted(png));
  ASSERT_EQ(run.status, 0) << run.output;
  Picture picture;
  EXPECT_TRUE(load(png, &picture));
  EXPECT_NE(testsupport::slurp(input).find("g AutoPart00001\n"), std::string::npos);
}

TEST_F(AutopartsPreview, UnwritablePictureFailsNamingTheFile) {
  const fs::path input = put("squares.obj", kThreeSquares);
  const fs::path png = folder_ / "no-such-folder" / "out.png";
  const ToolRun run = autoparts(quoted(input) + " --preview " + quoted(png));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(png.string()), std::string::npos) << run.output;
}

// --preview with a folder draws a picture per input, named after it, with
// -j too; each is the picture that file alone gives. The folder is made
// when missing. A single triangle beside the three squares:
//
//   3
//   | `.
//   1--2
TEST_F(AutopartsPreview, AFolderTakesAPictureOfEveryInput) {
  const fs::path squares = put("squares.obj", kThreeSquares);
  fs::create_directories(folder_ / "sub");
  const fs::path triangle = put("sub/triangle.mesh.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string inputs = quoted(squares) + " " + quoted(triangle);
  const std::string size = " --preview-size 64x48";
  ASSERT_EQ(
      autoparts(quoted(squares) + size + " --preview " + quoted(folder_ / "alone-s.png")).status,
      0);
  ASSERT_EQ(
      autoparts(quoted(triangle) + size + " --preview " + quoted(folder_ / "alone-t.png")).status,
      0);
  for (const char* jobs : {"", " -j 2"}) {
    SCOPED_TRACE(jobs[0] == '\0' ? "(one at a time)" : jobs);
    fs::remove_all(folder_ / "pics");
    const ToolRun run =
        autoparts(inputs + jobs + size + " --preview " + quoted(folder_ / "pics") + "/");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* drawn : {"pics/squares.png", "pics/triangle.mesh.png"}) {
      EXPECT_NE(run.output.find("preview drawn to " + (folder_ / drawn).string() + "\n"),
                std::string::npos)
          << run.output;
    }
    EXPECT_EQ(testsupport::slurp(folder_ / "pics" / "squares.png"),
              testsupport::slurp(folder_ / "alone-s.png"));
    EXPECT_EQ(testsupport::slurp(folder_ / "pics" / "triangle.mesh.png"),
              testsupport::slurp(folder_ / "alone-t.png"));
  }
  // A folder that is needs no trailing separator.
  const ToolRun existing = autoparts(inputs + size + " --preview " + quoted(folder_ / "sub"));
  ASSERT_EQ(existing.status, 0) << existing.output;
  EXPECT_EQ(testsupport::slurp(folder_ / "sub" / "squares.png"),
            testsupport::slurp(folder_ / "alone-s.png"));
}

// Two inputs of one name would draw one picture twice: refused before any
// file is read, and the folder is not made.
TEST_F(AutopartsPreview, TwoInputsOfOneNameInAFolderAreRefused) {
  const fs::path first = put("squares.obj", kThreeSquares);
  fs::create_directories(folder_ / "sub");
  const fs::path second = put("sub/squares.obj", kThreeSquares);
  const ToolRun run = autoparts(quoted(first) + " " + quoted(second) + " -j 2 --preview " +
                                quoted(folder_ / "pics") + "/");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(
      run.output.find("would both be drawn to " + (folder_ / "pics").string() + "/squares.png"),
      std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(folder_ / "pics"));
}

}  // namespace tool
