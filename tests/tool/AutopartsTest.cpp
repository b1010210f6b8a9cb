// The autoparts tool end to end: the built executable and module run on
// small hand-made OBJ files; what it writes, what it says, its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ToolProcess.h"
#include "threads/Cores.h"
#include "tool/formats/obj/ObjDocument.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

using testsupport::slurp;
using testsupport::ToolRun;

// A fresh folder per test for inputs and outputs; the tool runs in it.
class Autoparts : public testsupport::ToolFolderTest {};

// A case of the mapping: the input, the options, and the whole output.
struct MappingCase {
  const char* name;
  const char* input;
  const char* options;
  const char* expected;
  // The options select no face of the written file (its untagged faces
  // have names now), so the second run is refused.
  bool againSelectsNothing = false;
};

// Three triangles that share nothing, one part each:
//
//   3         6         9
//   | `.      | `.      | `.
//   1--2      4--5      7--8
//   wheel     AutoPart  default
//             00042
#define AUTOPARTS_THREE_TRIANGLES                                                     \
  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\nv 4 0 0\nv 5 0 0\nv 4 1 0\n" \
  "g wheel\nf 1 2 3\ng AutoPart00042\nf 4 5 6\ng default\nf 7 8 9\n"
#define AUTOPARTS_THREE_POINTS_OUT \
  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\nv 4 0 0\nv 5 0 0\nv 4 1 0\n"

// Three quads in a row; the middle one (lid, unselected) joins the outer two:
//
//   5---6---7---8
//   | A | B | C |
//   1---2---3---4
#define AUTOPARTS_THREE_QUADS                                                \
  "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 3 1 0\n" \
  "f 1 2 6 5\ng lid\nf 2 3 7 6\ng\nf 3 4 8 7\n"
#define AUTOPARTS_THREE_QUADS_POINTS \
  "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 3 1 0\n"

const MappingCase mappingCases[] = {
    {"UserGroupKeptOthersNamed", AUTOPARTS_THREE_TRIANGLES, "",
     AUTOPARTS_THREE_POINTS_OUT
     "g wheel\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng AutoPart00003\nf 7 8 9\n"},
    {"UnselectedFacesKeepTheirGroups", AUTOPARTS_THREE_TRIANGLES, "--select 2",
     AUTOPARTS_THREE_POINTS_OUT "g wheel\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng default\nf 7 8 9\n"},
    {"SelectGroupDefaultNamesUntaggedOnly", AUTOPARTS_THREE_TRIANGLES, "--select-group default",
     AUTOPARTS_THREE_POINTS_OUT
     "g wheel\nf 1 2 3\ng AutoPart00042\nf 4 5 6\ng AutoPart00003\nf 7 8 9\n",
     true},
    // Face 2 is in the range but tagged, face 3 both: only face 3 is named.
    {"SelectAndSelectGroupMustBothMatch", AUTOPARTS_THREE_TRIANGLES,
     "--select 2-3 --select-group default",
     AUTOPARTS_THREE_POINTS_OUT
     "g wheel\nf 1 2 3\ng AutoPart00042\nf 4 5 6\ng AutoPart00003\nf 7 8 9\n",
     true},
    {"UnselectedFaceStillConnects", AUTOPARTS_THREE_QUADS, "--select 1,3",
     AUTOPARTS_THREE_QUADS_POINTS
     "g AutoPart00001\nf 1 2 6 5\ng lid\nf 2 3 7 6\ng AutoPart00001\nf 3 4 8 7\n"},
    // 1   2---3   4       f 1; l 2 3; p 4; f 3 4 joins the line and the point.
    {"FacesOfOneAndTwoPointsAndPointAndLineStatements",
     "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf 1\nl 2 3\np 4\nf 3 4\n", "",
     "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\ng AutoPart00001\nf 1\ng AutoPart00002\nl 2 3\np 4\n"
     "f 3 4\n"},
    // Points 2 and 4 belong to no face; they stay where they are.
    {"UnusedPointsStay", "v 0 0 0\nv 9 9 9\nv 1 0 0\nv 8 8 8\nv 0 1 0\nf 1 3 5\nv 7 7 7\n", "",
     "v 0 0 0\nv 9 9 9\nv 1 0 0\nv 8 8 8\nv 0 1 0\ng AutoPart00001\nf 1 3 5\nv 7 7 7\n"},
    // 3         6          -1 counts back from the last point read:
    // | \       | \        f -3 -2 -1 is 1 2 3, f -1 -2 -3 is 6 5 4,
    // 1--2      4--5       f 3 -4 (3 and 4) joins them; f 7 stands alone.
    {"RelativeIndices",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 2 0 0\nv 3 0 0\nv 2 1 0\nf -1 -2 -3\n"
     "v 9 9 9\nf 7\nf 3 -4\n",
     "",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\ng AutoPart00001\nf -3 -2 -1\nv 2 0 0\nv 3 0 0\nv 2 1 0\n"
     "f -1 -2 -3\nv 9 9 9\ng AutoPart00002\nf 7\ng AutoPart00001\nf 3 -4\n"},
    {"LineContinuationsKept", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\nf 1 2 \\\n 3\nf 4\n", "",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\ng AutoPart00001\nf 1 2 \\\n 3\ng AutoPart00002\n"
     "f 4\n"},
    {"CrlfEndingsKeptAndUsedForNewGroups",
     "# by hand\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\ng AutoPart00009 old\r\nf 1 2 3\r\n", "",
     "# by hand\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\ng AutoPart00001\r\nf 1 2 3\r\n"},
    {"EveryOtherLineByteForByte",
     "# exported by hand   \t\nmtllib shop.mtl\no Bench\nv 0 0 0 1.0\nv 1 0 0\nv 1 1 0\n"
     "vt 0 0\nvt 1 0\nvn 0 0 1\nusemtl wood\ns 1\n  weird  statement \t\ncurv2 1 2\n"
     "\n#\nf 1/1/1 2/2/1 3//1\ns off",
     "",
     "# exported by hand   \t\nmtllib shop.mtl\no Bench\nv 0 0 0 1.0\nv 1 0 0\nv 1 1 0\n"
     "vt 0 0\nvt 1 0\nvn 0 0 1\nusemtl wood\ns 1\n  weird  statement \t\ncurv2 1 2\n"
     "\n#\ng AutoPart00001\nf 1/1/1 2/2/1 3//1\ns off"},
    {"LastFaceWithoutLineEnding", "v 0 0 0\r\nf 1", "", "v 0 0 0\r\ng AutoPart00001\r\nf 1"},
    // Every selected face keeps a name of the user's: the file comes back
    // unchanged, group statements before the points included.
    {"NothingToRenameWritesTheInputAgain",
     "g  body  shell \nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng lid\nf 3 2 1\ng\nf 1\n",
     "--select 1-2",
     "g  body  shell \nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng lid\nf 3 2 1\ng\nf 1\n"},
    {"GroupOfSeveralNamesGivesTheFirst", "v 0 0 0\ng AutoPart00007 wheel\nf 1\n", "",
     "v 0 0 0\ng AutoPart00001\nf 1\n"},
    // Group statements with no face after them go.
    // 4   f 1 2 3 names points defined after it, f 3 -1 4 a relative
    // |\  index to the points before it and a later point: one part.
    // 1-2 3
    {"FacesUsingPointsDefinedLater", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 3 -1 4\nv 0 2 0\n", "",
     "g AutoPart00001\nf 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 3 -1 4\nv 0 2 0\n"},
    // Numbers as the common readers take them (number_formats.obj of the
    // public test models): each field is the number it begins with.
    {"NumbersAsTheCommonReadersTakeThem", "v 1e+2 2.e+1 3.1+e2\nv 1x 0 0\nv 0 1 0\nf 1 2 3\n", "",
     "v 1e+2 2.e+1 3.1+e2\nv 1x 0 0\nv 0 1 0\ng AutoPart00001\nf 1 2 3\n"},
    // Regressions: a group dropped between a line ended by a lone CR and a
    // blank line joined them into one CR LF (a line lost); a group line that
    // changes no tag now stands between them.
    {"GroupDroppedBetweenALoneCrAndABlankLine",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\rg AutoPart00009\r\n\nf 1 2 3\n", "",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\rg\r\n\ng AutoPart00001\nf 1 2 3\n"},
    {"GroupDroppedBetweenAFaceEndedByALoneCrAndABlankLine",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\rg AutoPart00004\r\n\nf 1 2 3\n", "",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\ng AutoPart00001\rf 1 2 3\rg AutoPart00001\r\n\nf 1 2 3\n"},
    {"TrailingGroupStatementsDropped", "v 0 0 0\nf 1\ng AutoPart00001\ng tail\n", "",
     "v 0 0 0\ng AutoPart00001\nf 1\n"},
    // Regressions from the reader fuzzer: a text that begins with "FORM" is told
    // from an IFF object by its first bytes, which dropping a group statement
    // would have changed, so that the written file read back as a broken LWO2.
    {"GroupBeforeAFirstLineBeginningWithFormKept", "g\nFORMkkkkLWkk\n", "", "g\nFORMkkkkLWkk\n"},
    {"GroupsInTheHeadOfAFormTextKept", "FORMabc\ng AutoPart00009\nLWzz\nv 0 0 0\nf 1\n", "",
     "FORMabc\ng AutoPart00009\nLWzz\nv 0 0 0\ng AutoPart00001\nf 1\n"},
    // Other formats' words: without the group before it, the text would begin
    // with "solid" (an STL), or, past a blank line, with "ply".
    {"GroupBeforeAFirstLineOfAnotherFormatsWordKept", "g\nsolid x\nv 0 0 0\nf 1\n", "",
     "g\nsolid x\nv 0 0 0\ng AutoPart00001\nf 1\n"},
    {"GroupsInTheHeadOfABlankTextKept", "\ng AutoPart00009\nply\nv 0 0 0\nf 1\n", "",
     "\ng AutoPart00009\nply\nv 0 0 0\ng AutoPart00001\nf 1\n"},
    // The same after a byte-order mark, which the formats' tests skip too.
    {"GroupAfterAByteOrderMarkBeforeAnotherFormatsWordKept",
     "\xEF\xBB\xBFg AutoPart00009\nsolid x\nv 0 0 0\nf 1\n", "",
     "\xEF\xBB\xBFg AutoPart00009\nsolid x\nv 0 0 0\ng AutoPart00001\nf 1\n"},
    {"GroupsAfterAByteOrderMarkAndABlankLineKept",
     "\xEF\xBB\xBF\ng AutoPart00009\nply\nv 0 0 0\nf 1\n", "",
     "\xEF\xBB\xBF\ng AutoPart00009\nply\nv 0 0 0\ng AutoPart00001\nf 1\n"},
};

class AutopartsMapping : public Autoparts, public testing::WithParamInterface<MappingCase> {};

TEST_P(AutopartsMapping, WritesGroupsFromTags) {
  const MappingCase& c = GetParam();
  const std::string input = put("in.obj", c.input);
  const ToolRun run = autoparts(std::string(c.options) + " in.obj -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(slurp(path("out.obj")), c.expected);
  EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", "out.obj"}));

  // The output reads back to the input's points and polygons, with the tags
  // that the run gave; and a second run on it changes nothing more.
  auto beforeRead = ObjDocument::readFile(input);
  ASSERT_TRUE(beforeRead.ok()) << beforeRead.failure().message;
  const auto before = std::move(beforeRead).value();
  auto afterRead = ObjDocument::readFile(path("out.obj"));
  ASSERT_TRUE(afterRead.ok()) << afterRead.failure().message;
  const auto after = std::move(afterRead).value();
  ASSERT_EQ(after->mesh().pointCount(), before->mesh().pointCount());
  ASSERT_EQ(after->mesh().polygonCount(), before->mesh().polygonCount());
  for (uint32_t q = 0; q < before->mesh().polygonCount(); ++q) {
    const std::vector<uint32_t> was(
        before->mesh().polygonPoints(q),
        before->mesh().polygonPoints(q) + before->mesh().polygonSize(q));
    const std::vector<uint32_t> is(after->mesh().polygonPoints(q),
                                   after->mesh().polygonPoints(q) + after->mesh().polygonSize(q));
    EXPECT_EQ(is, was) << "polygon " << q;
  }
  const ToolRun again = autoparts(std::string(c.options) + " out.obj -o again.obj");
  if (c.againSelectsNothing) {
    EXPECT_EQ(again.status, 2) << again.output;
    EXPECT_NE(again.output.find("--select-group default: "), std::string::npos) << again.output;
    EXPECT_FALSE(fs::exists(path("again.obj")));
    return;
  }
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(slurp(path("again.obj")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Obj, AutopartsMapping, testing::ValuesIn(mappingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad input: the file's bytes (or none: no such file), the message the
// tool must print, and always exit status 2 with nothing written.
struct BadInputCase {
  const char* name;
  const char* input;  // null: the input does not exist
  size_t size;        // bytes of `input`, for inputs holding zero bytes
  const char* message;
};

#define AUTOPARTS_TEXT(s) s, sizeof(s) - 1
const BadInputCase badInputCases[] = {
    {"IndexBeyondThePoints", AUTOPARTS_TEXT("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 5\n"),
     "in.obj:4: point 5 is out of range: the file has 3 points"},
    // A face may name a point defined after it, but not one past the last.
    {"IndexBeyondThePointsDefinedLater", AUTOPARTS_TEXT("v 0 0 0\nf 1 2\nf 1 3\nv 1 0 0\nf 1 4\n"),
     "in.obj:3: point 3 is out of range: the file has 2 points"},
    {"RelativeIndexOfAPointDefinedLater", AUTOPARTS_TEXT("v 0 0 0\nf 1 -2\nv 1 0 0\n"),
     "in.obj:2: point -2 is out of range: 1 point is defined before this line"},
    {"IndexZero", AUTOPARTS_TEXT("v 0 0 0\n\n\nf 0\n"), "in.obj:4: point 0 does not exist"},
    {"RelativeIndexBeforeTheFirstPoint", AUTOPARTS_TEXT("v 0 0 0\nv 0 0 0\nf -1 -3\n"),
     "in.obj:3: point -3 is out of range"},
    {"HugeIndex", AUTOPARTS_TEXT("v 0 0 0\nf 1 99999999999999999999999\n"),
     "in.obj:2: point 99999999999999999999999 is out of range"},
    {"NotANumber", AUTOPARTS_TEXT("v 0 0 0\nf 1 a\n"),
     "in.obj:2: malformed point reference \"a\" in 'f'"},
    {"BadTextureReference", AUTOPARTS_TEXT("v 0 0 0\nf 1/x\n"),
     "in.obj:2: malformed point reference \"1/x\""},
    {"SlashWithoutIndex", AUTOPARTS_TEXT("v 0 0 0\nl 1/\n"),
     "in.obj:2: malformed point reference \"1/\""},
    {"FaceWithoutPoints", AUTOPARTS_TEXT("v 0 0 0\nf\n"), "in.obj:2: 'f' without points"},
    {"LineNumberCountsContinuations", AUTOPARTS_TEXT("v 0 0 0\nf 1 \\\n1\nf 2\n"),
     "in.obj:4: point 2 is out of range"},
    {"ZeroByte", AUTOPARTS_TEXT("v 0 0 0\nv 1\0 0 0\n"), "in.obj:2: not a text file"},
    {"PngImage", AUTOPARTS_TEXT("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), "in.obj:3: not a text file"},
    {"NoSuchFile", nullptr, 0, "in.obj: cannot open: No such file or directory"},
    // A point is three numbers; words or a missing coordinate are not one.
    {"PointOfWords", AUTOPARTS_TEXT("v 0 0 0\nv foo bar baz\nf 1 2\n"),
     "in.obj:2: 'v' needs three numbers (x y z), but \"foo\" is not a number"},
    {"PointOfTwoNumbers", AUTOPARTS_TEXT("v 0 0 0\nv 1 2\nf 1 2\n"),
     "in.obj:2: 'v' needs three numbers (x y z), but has 2"},
    {"PointWithACommentForItsLastNumber", AUTOPARTS_TEXT("v 1 2 # 3\n"),
     "in.obj:1: 'v' needs three numbers (x y z), but has 2"},
    // A field is read as the number it begins with; one that begins with none is refused.
    {"PointWithAFieldBeginningWithoutANumber", AUTOPARTS_TEXT("v 1 2 e3\n"),
     "in.obj:1: 'v' needs three numbers (x y z), but \"e3\" is not a number"},
    {"PointWithASignAlone", AUTOPARTS_TEXT("v 1 - 3\n"),
     "in.obj:1: 'v' needs three numbers (x y z), but \"-\" is not a number"},
};

class AutopartsBadInput : public Autoparts, public testing::WithParamInterface<BadInputCase> {};

TEST_P(AutopartsBadInput, SaysWhereExitsTwoWritesNothing) {
  const BadInputCase& c = GetParam();
  if (c.input != nullptr) put("in.obj", std::string(c.input, c.size));
  const ToolRun run = autoparts("in.obj -o out.obj");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find(std::string("autoparts: ") + c.message), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(path("out.obj")));
  EXPECT_EQ(files().size(), c.input != nullptr ? 1u : 0u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Obj, AutopartsBadInput, testing::ValuesIn(badInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Command lines that are wrong: exit status 2, the input untouched, no output.
struct UsageCase {
  const char* name;
  const char* arguments;
  const char* message;
  int status;
};

const UsageCase usageCases[] = {
    {"UnknownOption", "--colour in.obj", "unknown option \"--colour\"", 2},
    {"NoInput", "-o out.obj", "no input file given", 2},
    {"TwoInputsOneOutput", "in.obj other.obj -o out.obj",
     "-o names one output file; for several inputs give --out-dir DIR or --in-place", 2},
    {"OutputWithoutName", "in.obj -o", "-o needs a value", 2},
    {"OutputFolderEmpty", "in.obj --out-dir=", "--out-dir needs a folder name", 2},
    {"MalformedRanges", "in.obj --select 1-x -o out.obj", "--select: \"1-x\" is not a list", 2},
    {"RangeBackwards", "in.obj --select 3-1 -o out.obj", "--select: \"3-1\" runs backwards", 2},
    {"FaceZero", "in.obj --select 0 -o out.obj", "--select: \"0\": numbers run from 1", 2},
    {"FaceBeyondTheMesh", "in.obj --select 1,4 -o out.obj",
     "--select: face 4 does not exist (the mesh has 3 faces)", 2},
    {"OutputIsTheInput", "in.obj -o ./in.obj",
     "./in.obj: is the input file in.obj; give --in-place", 2},
    {"OutputAndInPlace", "in.obj -o out.obj --in-place", "either -o FILE or --in-place", 2},
    // An option of one value given twice would keep only the last.
    {"OutputTwice", "in.obj -o a.obj -o b.obj", "-o is given twice; give it once", 2},
    {"OutputTwiceInBothSpellings", "in.obj -o a.obj --output=b.obj", "-o is given twice", 2},
    {"LayersTwice", "in.obj --layers 1 --layers=2 -o out.obj", "--layers is given twice", 2},
    {"PreviewTwice", "in.obj --preview a.png --preview b.png", "--preview is given twice", 2},
    {"ViewTwice", "in.obj --preview a.png --view top --view side", "--view is given twice", 2},
    // The picture's settings without the picture would be ignored.
    {"ViewWithoutPreview", "in.obj --view top -o out.obj", "--view needs --preview FILE.png", 2},
    {"PreviewSizeWithoutPreview", "in.obj --preview-size 64x64 -o out.obj",
     "--preview-size needs --preview FILE.png", 2},
    {"UpWithoutPreview", "in.obj --up z -o out.obj", "--up needs --preview FILE.png", 2},
    // Standard output takes the mesh or a listing, not both.
    {"MeshAndPartsToStandardOutput", "in.obj -o - --parts",
     "-o - writes the mesh to standard output; --parts cannot go there too", 2},
    {"MeshAndReportToStandardOutput", "in.obj -o - --report -",
     "-o - writes the mesh to standard output; --report - cannot go there too", 2},
    {"PartsAndReportToStandardOutput", "in.obj --parts --report -",
     "--report - writes the report to standard output; --parts cannot go there too", 2},
    {"StandardInputTwice", "- -", "standard input (\"-\") can be read once only", 2},
    {"StandardInputIntoAFolder", "- --out-dir .", "standard input has none (give -o)", 2},
    {"ModuleMissing", "--module ./none.so in.obj -o out.obj", "./none.so", 3},
    {"NoThreads", "in.obj --threads 0 -o out.obj",
     "--threads: \"0\" is not a number of threads from 1 to 1024", 2},
    {"ThreadsTwice", "in.obj --threads 2 --threads 3 -o out.obj", "--threads is given twice", 2},
};

class AutopartsUsage : public Autoparts, public testing::WithParamInterface<UsageCase> {};

TEST_P(AutopartsUsage, RefusesAndWritesNothing) {
  const UsageCase& c = GetParam();
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  const ToolRun run = autoparts(c.arguments);
  EXPECT_EQ(run.status, c.status);
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  EXPECT_EQ(slurp(path("in.obj")), AUTOPARTS_THREE_TRIANGLES);
  EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
}

INSTANTIATE_TEST_SUITE_P(Obj, AutopartsUsage, testing::ValuesIn(usageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Autoparts, InputThatIsNoFileIsRefused) {
  fs::create_directories(path("folder.obj"));
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {"folder.obj", "autoparts: folder.obj: cannot read: Is a directory"},
      {"/dev/null", "autoparts: /dev/null: not a regular file"},
      // A device on standard input as well: /dev/zero would be read until memory ran out.
      {"- < /dev/zero", "autoparts: standard input: not a regular file"},
      {"- < /dev/null", "autoparts: standard input: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ToolRun run = autoparts(std::string(c.input) + " -o out.obj");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(files(), std::vector<std::string>{"folder.obj"});
}

TEST_F(Autoparts, InPlaceReplacesTheInputAndKeepsItsPermissions) {
  const std::string input = put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  ::chmod(input.c_str(), 0640);
  const ToolRun run = autoparts("--in-place in.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(slurp(input), AUTOPARTS_THREE_POINTS_OUT
            "g wheel\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng AutoPart00003\nf 7 8 9\n");
  struct stat status {};
  ASSERT_EQ(::stat(input.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
}

TEST_F(Autoparts, WithoutOutputWritesNothingButSummarises) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  const ToolRun run = autoparts("in.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("nothing written"), std::string::npos) << run.output;
  EXPECT_EQ(slurp(path("in.obj")), AUTOPARTS_THREE_TRIANGLES);
  EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
}

TEST_F(Autoparts, SummaryCountsAndPartTable) {
  // Quads A and C selected and joined by the unselected lid B: one part,
  // two polygons named, the lid's name not counted as kept (unselected).
  put("in.obj", AUTOPARTS_THREE_QUADS);
  const ToolRun run = autoparts("in.obj --select 1,3 --parts -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  // The summary on standard error, the table of names on standard output.
  EXPECT_EQ(run.output,
            "autoparts: in.obj (OBJ): 8 points, 3 polygons, 2 selected\n"
            "  parts found      1\n"
            "  polygons named   2\n"
            "  user tags kept   0 polygons in 0 names\n"
            "  part            polygons\n"
            "  AutoPart00001   2\n"
            "  lid             1\n"
            "autoparts: written to out.obj\n");
  const ToolRun listing = autopartsOutput("in.obj --select 1,3 --parts -o out.obj");
  EXPECT_EQ(listing.output,
            "  part            polygons\n  AutoPart00001   2\n  lid             1\n");

  // All selected: the lid keeps its name and is counted as kept.
  const ToolRun all = autoparts("in.obj -o out.obj");
  EXPECT_NE(all.output.find("polygons named   2\n  user tags kept   1 polygon in 1 name\n"),
            std::string::npos)
      << all.output;
}

TEST_F(Autoparts, WarnsOfASelectedGroupThatNoFaceHas) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  const ToolRun run = autoparts("in.obj --select-group wheels --select-group wheel -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("warning: --select-group wheels: no face has that part name"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("--select-group wheel:"), std::string::npos) << run.output;
  EXPECT_EQ(slurp(path("out.obj")), AUTOPARTS_THREE_TRIANGLES);
}

// With no face selected the host would count every face as selected: a
// selection that matches nothing is refused instead of naming them all.
TEST_F(Autoparts, SelectionMatchingNoFaceIsRefused) {
  struct Case {
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {"--select-group wheels", "autoparts: --select-group wheels: no face has that part name\n"},
      {"--select-group tyre --select-group rim",
       "autoparts: --select-group tyre, rim: no face has any of these part names\n"},
      {"--select 1-2 --select-group default",
       "autoparts: --select-group default: none of the 2 faces chosen by --select has that part "
       "name\n"},
      {"--select 2-3 --select-group wheel",
       "autoparts: --select-group wheel: none of the 2 faces chosen by --select has that part "
       "name\n"},
      {"--select 1 --select-group AutoPart00042",
       "autoparts: --select-group AutoPart00042: none of the 1 face chosen by --select has that "
       "part name\n"},
  };
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts(std::string(c.options) + " in.obj -o out.obj");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, c.message);
    EXPECT_EQ(files(), (std::vector<std::string>{"in.obj"}));
  }
}

// OBJ faces are all on layer 1: a --layers list without it would run on no
// face and write the file unchanged (exit status 0), so it is refused, with
// the layers the faces are on, whatever the selection.
TEST_F(Autoparts, LayersWithoutFacesAreRefused) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  for (const char* options : {"--layers 2", "--layers 2-5,7", "--select 1 --layers 2",
                              "--select-group wheel --layers=3"}) {
    SCOPED_TRACE(options);
    const ToolRun run = autoparts(std::string(options) + " in.obj -o out.obj");
    EXPECT_EQ(run.status, 2);
    const std::string list = std::string(options).substr(std::string(options).find("layers") + 7);
    EXPECT_EQ(run.output, "autoparts: in.obj: --layers " + list +
                              ": no polygon is on these layers; its polygons are on layer 1\n");
    EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
  }
  // The summary of a file of one layer lists no layers.
  const ToolRun one = autoparts("--layers 1 in.obj");
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(one.output.find("layer 1"), std::string::npos) << one.output;
}

TEST_F(Autoparts, WarnsWhenPartNamesRepeat) {
  // 100001 single points, each its own part and in its own place: part
  // 100001 is AutoPart00001 like part 1.
  std::string text;
  constexpr int parts = 100001;
  for (int i = 0; i < parts; ++i) text += "v " + std::to_string(i) + " 0 0\n";
  for (int i = 1; i <= parts; ++i) text += "p " + std::to_string(i) + "\n";
  put("in.obj", text);
  const ToolRun run = autoparts("in.obj -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("parts found      100001\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("warning: 100001 parts found, but part names keep five digits"),
            std::string::npos)
      << run.output;
  const std::string out = slurp(path("out.obj"));
  EXPECT_NE(out.find("g AutoPart99999\np 99999\ng AutoPart00000\np 100000\n"
                     "g AutoPart00001\np 100001\n"),
            std::string::npos);

  // Runs in which no two parts get one name: no warning that names repeat.
  // Part 100000 is AutoPart00000, which no other part has. One user name
  // on every part is warned of on its own.
  struct Case {
    const char* name;
    std::string text;
    const char* options;
    const char* warning;  // the first warning there is; null: none
  };
  const std::string fewer = text.substr(0, text.rfind("p "));
  const Case cases[] = {
      {"OnePartFewer", fewer, "", nullptr},
      {"OnlyOnePartNamed", text, "--select 100001", nullptr},
      {"NoPolygonGetsAnAutomaticName", "g user\n" + text, "",
       "autoparts: warning: user stands on 100001 parts (1, 2, 3, 4, 5, 6, 7, 8 and 99993 more)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.obj", c.text);
    const ToolRun quiet = autoparts(std::string("in.obj ") + c.options);
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("five digits"), std::string::npos) << quiet.output;
    if (c.warning == nullptr) {
      EXPECT_EQ(quiet.output.find("warning"), std::string::npos) << quiet.output;
    } else {
      EXPECT_EQ(quiet.output.find("autoparts: warning"), quiet.output.find(c.warning))
          << quiet.output;
    }
  }
}

// Three triangles apart, all named AutoPart00001 by an earlier run:
//
//   3         6         9
//   | `.      | `.      | `.
//   1--2      4--5      7--8
//   part 1    part 2    part 3
#define AUTOPARTS_THREE_STALE_TRIANGLES                                               \
  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\nv 4 0 0\nv 5 0 0\nv 4 1 0\n" \
  "g AutoPart00001\nf 1 2 3\nf 4 5 6\nf 7 8 9\n"

// An automatic name left on unselected polygons of other parts than the
// one the run gives it is told, with the parts and how to rename them all.
TEST_F(Autoparts, WarnsWhenOneAutomaticNameStandsOnSeveralParts) {
  put("in.obj", AUTOPARTS_THREE_STALE_TRIANGLES);
  const char* rename =
      "autoparts:   to rename them all, run again with them selected too (add --select-group "
      "AutoPart00001), or with no --select and --select-group\n";
  const struct {
    const char* options;
    const char* warning;  // null: none
  } cases[] = {
      {"--select 1",
       "autoparts: warning: AutoPart00001 stands on 3 parts (1, 2, 3): polygons the "
       "run did not select keep it from an earlier run\n"},
      {"--select 2",
       "autoparts: warning: AutoPart00001 stands on 2 parts (1, 3): polygons the "
       "run did not select keep it from an earlier run\n"},
      {"--select 3 --rename-all",
       "autoparts: warning: AutoPart00001 stands on 2 parts (1, 2): "
       "polygons the run did not select keep it from an earlier run\n"},
      // Every polygon of the name selected: each gets its own part's name.
      {"", nullptr},
      {"--select-group AutoPart00001", nullptr},
      {"--select 1-3", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts(std::string(c.options) + " in.obj");
    ASSERT_EQ(run.status, 0) << run.output;
    if (c.warning == nullptr) {
      EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
      continue;
    }
    EXPECT_NE(run.output.find(std::string(c.warning) + rename), std::string::npos) << run.output;
  }

  // An unselected polygon whose name stands on its own part alone is no warning.
  put("alone.obj", "v 0 0 0\nv 1 0 0\ng AutoPart00001\nf 1\ng\nf 2\n");
  const ToolRun alone = autoparts("alone.obj --select 2");
  ASSERT_EQ(alone.status, 0) << alone.output;
  EXPECT_EQ(alone.output.find("warning"), std::string::npos) << alone.output;

  // Many such names: the first eight, then how many more.
  std::string many;
  for (int point = 0; point < 21; ++point) many += "v " + std::to_string(point) + " 0 0\n";
  many += "p 1\n";
  for (int face = 2; face <= 21; ++face) {
    many += "g AutoPart001" + std::to_string(10 + face / 2) + "\np " + std::to_string(face) + "\n";
  }
  put("many.obj", many);
  const ToolRun run = autoparts("many.obj --select 1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("autoparts: warning: AutoPart00111 stands on 2 parts (2, 3)"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("autoparts: warning: and 2 more automatic names stand on several "
                            "parts\nautoparts:   to rename them all, run again with them selected "
                            "too (add --select-group AutoPart00111 and the others)"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("AutoPart00119 stands"), std::string::npos) << run.output;
}

// The manual's example: the vise keeps its stale AutoPart00007 (parts 8 and
// 9) when only the faces without a name are selected, and the drawer
// handle, part 7, is given that name.
TEST_F(Autoparts, WarnsOfTheSamplesSharedName) {
  const fs::path sample = fs::path(AUTOPARTS_SOURCE_DIR) / "samples" / "workshop.obj";
  const ToolRun run = autoparts("'" + sample.string() + "' --select-group default -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("autoparts: warning: AutoPart00007 stands on 3 parts (7, 8, 9): "
                            "polygons the run did not select keep it from an earlier run\n"),
            std::string::npos)
      << run.output;
}

// Two separate cubes in one exporter's group, as many programs write every
// face (points 1-8 and 9-16, the second 3 along x):
//
//      5-----6         13----14
//     /|    /|        /|    /|
//    8-----7 |       16----15|
//    | 1---|-2       | 9---|-10        every face in "g pCube1"
//    |/    |/        |/    |/
//    4-----3         12----11
//
// The group keeps both parts from being named: the run says so, and how
// to name them; with --rename-all each cube gets its own name.
#define AUTOPARTS_CUBE_FACES(a, b, c, d, e, f, g, h)                                           \
  "f " #a " " #b " " #c " " #d "\nf " #e " " #f " " #g " " #h "\nf " #a " " #b " " #f " " #e   \
  "\nf " #b " " #c " " #g " " #f "\nf " #c " " #d " " #h " " #g "\nf " #d " " #a " " #e " " #h \
  "\n"
#define AUTOPARTS_TWO_CUBES_IN_ONE_GROUP                                       \
  "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nv 0 1 0\nv 1 1 0\nv 1 1 1\nv 0 1 1\n"   \
  "v 3 0 0\nv 4 0 0\nv 4 0 1\nv 3 0 1\nv 3 1 0\nv 4 1 0\nv 4 1 1\nv 3 1 1\ng " \
  "pCube1\n" AUTOPARTS_CUBE_FACES(1, 2, 3, 4, 5, 6, 7, 8)                      \
      AUTOPARTS_CUBE_FACES(9, 10, 11, 12, 13, 14, 15, 16)

TEST_F(Autoparts, SaysWhenTheUsersNamesKeepEveryPolygonFromBeingNamed) {
  put("in.obj", AUTOPARTS_TWO_CUBES_IN_ONE_GROUP);
  const ToolRun run = autoparts("in.obj -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("  parts found      2\n  polygons named   0\n"
                            "  user tags kept   12 polygons in 1 name\n"
                            "autoparts: warning: pCube1 stands on 2 parts (1, 2): the run keeps "
                            "the user's names, so those parts share it\n"
                            "autoparts: warning: no polygon was named: all 12 selected polygons "
                            "keep a part name of the user's\n"
                            "autoparts:   to give each part a name of its own, run again with "
                            "--rename-all (it replaces the user's names of the selected polygons; "
                            "with --select-group pCube1 only those of that name)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(slurp(path("out.obj")), AUTOPARTS_TWO_CUBES_IN_ONE_GROUP);

  // The manual shows this run.
  const std::string manual = slurp(fs::path(AUTOPARTS_SOURCE_DIR) / "docs" / "tool.md");
  const size_t summary = run.output.find("autoparts: in.obj (OBJ)");
  ASSERT_NE(summary, std::string::npos) << run.output;
  EXPECT_NE(manual.find("$ autoparts in.obj -o out.obj\n" + run.output.substr(summary) + "```"),
            std::string::npos)
      << run.output;

  // Renamed as it says: each cube its own name, and nothing to warn of.
  const ToolRun renamed = autoparts("in.obj -o out.obj --rename-all");
  ASSERT_EQ(renamed.status, 0) << renamed.output;
  EXPECT_EQ(renamed.output.find("warning"), std::string::npos) << renamed.output;
  const std::string out = slurp(path("out.obj"));
  EXPECT_NE(out.find("g AutoPart00001\nf 1 2 3 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("g AutoPart00002\nf 9 10 11 12\n"), std::string::npos) << out;
}

// Kept names are counted as names: one name over two parts is one name.
//
//   3         6
//   | `.      | `.      both in group "wheel", apart: two parts, one name
//   1--2      4--5
TEST_F(Autoparts, SummaryCountsNamesAndSaysOneInTheSingular) {
  put("in.obj",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\n"
      "g wheel\nf 1 2 3\nf 4 5 6\n");
  const ToolRun run = autoparts("in.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("  parts found      2\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  user tags kept   2 polygons in 1 name\n"), std::string::npos)
      << run.output;

  put("one.obj", "v 0 0 0\nf 1\n");
  const ToolRun one = autoparts("one.obj");
  EXPECT_NE(one.output.find("autoparts: one.obj (OBJ): 1 point, 1 polygon, 1 selected\n"),
            std::string::npos)
      << one.output;
}

// Every face keeps a name of the user's: --in-place has nothing to change
// and leaves the file as it was, its time included.
TEST_F(Autoparts, InPlaceOnAFileTheRunDoesNotChangeLeavesItUntouched) {
  const std::string text = "v 0 0 0\nv 1 0 0\ng lid\nf 1 2\ng lid trailing\n";
  const std::string input = put("in.obj", text);
  const fs::file_time_type old = fs::last_write_time(input) - std::chrono::hours(24);
  fs::last_write_time(input, old);
  const ToolRun run = autoparts("--in-place in.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("autoparts: in.obj: nothing to change; the file is left untouched"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("written to"), std::string::npos) << run.output;
  EXPECT_EQ(slurp(input), text);
  EXPECT_EQ(fs::last_write_time(input), old);
  EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
}

// --rename-all replaces the user's names of the selected faces too.
TEST_F(Autoparts, RenameAllReplacesUserNamesOfTheSelection) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  struct Case {
    const char* options;
    const char* expected;
  };
  const Case cases[] = {
      {"--rename-all", AUTOPARTS_THREE_POINTS_OUT
       "g AutoPart00001\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng AutoPart00003\n"
       "f 7 8 9\n"},
      {"--rename-all --select 2-3",
       AUTOPARTS_THREE_POINTS_OUT "g wheel\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng AutoPart00003\n"
                                  "f 7 8 9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts(std::string(c.options) + " in.obj -o out.obj");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(slurp(path("out.obj")), c.expected);
    EXPECT_NE(run.output.find("user tags kept   0 polygons in 0 names"), std::string::npos)
        << run.output;
  }
}

// Two squares of one part, joined at corner 3, and a user's lid apart:
//
//   4---3---6   8---9
//   | a | b |   |lid|      a, b: part 1 (points 1-6)
//   1---2---5   7--10      lid:  part 2 (points 7-10)
#define AUTOPARTS_TWO_PARTS_AND_A_LID                                                          \
  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\nv 3 0 0\nv 3 1 0\nv 4 1 0\nv 4 0 0\n" \
  "f 1 2 3 4\nf 2 5 6 3\ng lid\nf 7 10 9 8\n"

TEST_F(Autoparts, ReportGivesEveryPartForScripts) {
  put("in.obj", AUTOPARTS_TWO_PARTS_AND_A_LID);
  const ToolRun json = autopartsOutput("in.obj --select 1,3 --report -");
  ASSERT_EQ(json.status, 0) << json.output;
  EXPECT_EQ(json.output,
            "{\"version\": 2, \"input\": \"in.obj\", \"format\": \"OBJ\", \"output\": null, "
            "\"status\": 0, \"message\": null,\n"
            " \"partCount\": 2, \"points\": 10, \"polygons\": 3, \"selected\": 2,\n"
            " \"coincidentPoints\": 0, \"partsIfWelded\": 2,\n"
            " \"parts\": [\n"
            "  {\"number\": 1, \"name\": \"AutoPart00001\", \"polygons\": 2, \"selected\": 1, "
            "\"points\": 6, \"bbox\": {\"min\": [0, 0, 0], \"max\": [2, 1, 0]},\n"
            "   \"layer\": 1, \"area\": 2, \"centroid\": [1, 0.5, 0], "
            "\"names\": [{\"name\": \"AutoPart00001\", \"polygons\": 1}], \"unnamed\": 1},\n"
            "  {\"number\": 2, \"name\": null, \"polygons\": 1, \"selected\": 1, \"points\": 4, "
            "\"bbox\": {\"min\": [3, 0, 0], \"max\": [4, 1, 0]},\n"
            "   \"layer\": 1, \"area\": 1, \"centroid\": [3.5, 0.5, 0], "
            "\"names\": [{\"name\": \"lid\", \"polygons\": 1}], \"unnamed\": 0}\n"
            " ],\n"
            " \"userNames\": [\n"
            "  {\"name\": \"lid\", \"polygons\": 1, \"parts\": 1}\n"
            " ]}\n");

  const ToolRun csv = autopartsOutput("in.obj --report - --report-format csv -o out.obj");
  ASSERT_EQ(csv.status, 0) << csv.output;
  EXPECT_EQ(csv.output,
            "input,number,name,polygons,selected,points,min_x,min_y,min_z,max_x,max_y,max_z,"
            "layer,area,centroid_x,centroid_y,centroid_z,names,unnamed,status,message,version\n"
            "in.obj,1,AutoPart00001,2,2,6,0,0,0,2,1,0,1,2,1,0.5,0,AutoPart00001:2,0,0,,2\n"
            "in.obj,2,,1,1,4,3,0,0,4,1,0,1,1,3.5,0.5,0,lid:1,0,0,,2\n");

  // To a file, written whole; the summary still on standard error.
  const ToolRun file = autoparts("in.obj --select 1,3 --report parts.json");
  ASSERT_EQ(file.status, 0) << file.output;
  EXPECT_NE(file.output.find("parts found      2"), std::string::npos) << file.output;
  EXPECT_EQ(slurp(path("parts.json")), json.output);
}

// A coordinate of -0 is written 0 in both forms (it was "-0" in the box).
TEST_F(Autoparts, ReportWritesNegativeZeroAsZero) {
  put("in.obj", "v -0 0 -0.0\nv 1 -0 -0e5\nf 1 2\n");
  const struct {
    const char* format;
    const char* box;
  } cases[] = {
      {"json", "\"bbox\": {\"min\": [0, 0, 0], \"max\": [1, 0, 0]}"},
      {"csv", ",2,0,0,0,1,0,0,1,0,,,,AutoPart00001:1,0,0,,2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const ToolRun run =
        autopartsOutput(std::string("in.obj --report - --report-format ") + c.format);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.box), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("-0"), std::string::npos) << run.output;
  }
}

// The manual's examples of both forms are what the tool gives for the
// input and command line the manual names (they were of two different runs).
TEST_F(Autoparts, ManualsReportExamplesAreOneRunsOutput) {
  put("in.obj", AUTOPARTS_TWO_PARTS_AND_A_LID);
  const std::string manual = slurp(fs::path(AUTOPARTS_SOURCE_DIR) / "docs" / "tool.md");
  ASSERT_FALSE(manual.empty());
  EXPECT_NE(manual.find("`autoparts in.obj --select 1,3 --report -` gives:"), std::string::npos);
  for (const char* format : {"json", "csv"}) {
    SCOPED_TRACE(format);
    const ToolRun run =
        autopartsOutput(std::string("in.obj --select 1,3 --report - --report-format ") + format);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(manual.find("```\n" + run.output + "```\n"), std::string::npos) << run.output;
  }
}

// Every JSON key the tool writes is in the manual's table of keys, so that
// the documented schema is the one a run gives.
// Each bold paragraph heading of the manual stands once ("Several files."
// stood twice in a row).
TEST_F(Autoparts, ManualGivesEachParagraphHeadingOnce) {
  const std::string manual = slurp(fs::path(AUTOPARTS_SOURCE_DIR) / "docs" / "tool.md");
  ASSERT_FALSE(manual.empty());
  std::vector<std::string> headings;
  for (size_t at = manual.find("\n**"); at != std::string::npos; at = manual.find("\n**", at + 1)) {
    const size_t end = manual.find("**", at + 3);
    ASSERT_NE(end, std::string::npos);
    const std::string heading = manual.substr(at + 3, end - at - 3);
    SCOPED_TRACE(heading);
    EXPECT_EQ(std::count(headings.begin(), headings.end(), heading), 0);
    EXPECT_NE(manual.compare(end + 2, 2, "**"), 0) << "a heading doubled";
    headings.push_back(heading);
  }
  EXPECT_GT(headings.size(), 5u);
}

TEST_F(Autoparts, ManualDocumentsEveryKeyOfTheReport) {
  put("in.obj", AUTOPARTS_TWO_PARTS_AND_A_LID);
  put("bad.obj", "v 0 0 0\nf 2\n");
  const std::string manual = slurp(fs::path(AUTOPARTS_SOURCE_DIR) / "docs" / "tool.md");
  const size_t table = manual.find("| Key | Meaning |");
  ASSERT_NE(table, std::string::npos);
  const std::string keys = manual.substr(table, manual.find("\n\n", table) - table);
  const ToolRun run = autopartsOutput("in.obj bad.obj --report -");
  ASSERT_EQ(run.status, 2) << run.output;
  size_t checked = 0;
  for (size_t at = run.output.find("\"", 0); at != std::string::npos;
       at = run.output.find('"', at + 1)) {
    const size_t end = run.output.find('"', at + 1);
    if (run.output.compare(end + 1, 1, ":") != 0) {
      at = end;
      continue;
    }
    const std::string key = run.output.substr(at + 1, end - at - 1);
    SCOPED_TRACE(key);
    // The table names a key as `key`, `parts[].key` or `.key` after its parent.
    EXPECT_TRUE(keys.find("`" + key + "`") != std::string::npos ||
                keys.find("." + key + "`") != std::string::npos ||
                keys.find("`." + key) != std::string::npos);
    ++checked;
    at = end;
  }
  EXPECT_GT(checked, 30u);
}

// With several inputs a file that failed is an entry with its exit status
// and its message, in its place; one input that failed is such an entry too.
TEST_F(Autoparts, ReportGivesAFailedFileItsStatusAndMessage) {
  put("a.obj", "v 0 0 0\nf 1\n");
  put("bad.obj", "v 0 0 0\nf 2\n");
  put("c.obj", "v 0 0 0\nf 1\n");
  const char message[] = "bad.obj:2: point 2 is out of range: the file has 1 point";
  const std::string failed =
      std::string("{\"version\": 2, \"input\": \"bad.obj\", \"status\": 2, ") + "\"message\": \"" +
      message + "\"}";
  const struct {
    const char* arguments;
    std::string expected;  // a part of the report, whole lines
  } cases[] = {
      {"a.obj bad.obj c.obj --report -",
       "},\n" + failed + ",\n{\"version\": 2, \"input\": \"c.obj\""},
      {"a.obj bad.obj c.obj -j 3 --report -",
       "},\n" + failed + ",\n{\"version\": 2, \"input\": \"c.obj\""},
      {"bad.obj --report -", failed + "\n"},
      {"a.obj bad.obj --report - --report-format csv",
       "a.obj,1,AutoPart00001,1,1,1,0,0,0,0,0,0,1,0,,,,AutoPart00001:1,0,0,,2\n"
       "bad.obj,,,,,,,,,,,,,,,,,,,2," +
           std::string(message) + ",2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autopartsOutput(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
}

// A CSV report of files without parts still has its header, the same one
// with parts: a script reads its columns by name.
TEST_F(Autoparts, ReportCsvOfAFileWithoutPartsHasItsHeader) {
  put("points.obj", "v 0 0 0\nv 1 0 0\n");
  const ToolRun run = autopartsOutput("points.obj --report - --report-format csv");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "input,number,name,polygons,selected,points,min_x,min_y,min_z,max_x,max_y,max_z,"
            "layer,area,centroid_x,centroid_y,centroid_z,names,unnamed,status,message,version\n");
}

// A part's names in the CSV: every name with its polygons, the user's too,
// a ';' or '\' in a name marked by a '\'. Three triangles in a row, of
// one part (area 3, centroid (7/3, 4/9)); the middle one unselected and
// without a name:
//
//   1---3---5
//    \ / \ / \       tabletop, (none), a;b\c
//     2---4---6
TEST_F(Autoparts, ReportCsvListsEveryNameOnAPart) {
  put("in.obj",
      "v 0 1 0\nv 1 0 0\nv 2 1 0\nv 3 0 0\nv 4 1 0\nv 5 0 0\n"
      "g tabletop\nf 1 2 3\ng\nf 2 4 3\ng a;b\\c\nf 4 6 5\n");
  const ToolRun run = autopartsOutput("in.obj --select 1,3 --report - --report-format csv");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(
      run.output.find(",1,3,2.33333333333333,0.44444444444444,0,tabletop:1;a\\;b\\\\c:1,1,0,,2\n"),
      std::string::npos)
      << run.output;
}

// A CSV field with a comma or a quote is quoted, its quotes doubled.
TEST_F(Autoparts, ReportCsvQuotesFieldsThatNeedIt) {
  put("a,\"b\".obj", "v 0 0 0\nf 1\n");
  const ToolRun csv = autopartsOutput("'a,\"b\".obj' --report - --report-format csv");
  ASSERT_EQ(csv.status, 0) << csv.output;
  EXPECT_NE(csv.output.find("\n\"a,\"\"b\"\".obj\",1,AutoPart00001,1,1,1,0,0,0,0,0,0,1,0,,,,"
                            "AutoPart00001:1,0,0,,2\n"),
            std::string::npos)
      << csv.output;
}

// Far from the origin the figures keep the file's decimals: a square of
// side 0.3 at (500000, 4000000) has area 0.09, its box ends at 4000000.3
// and its centroid is written in plain digits, never with an exponent.
//
//   4---3   y = 4000000.3
//   |   |
//   1---2   y = 4000000, x from 500000 to 500000.3
TEST_F(Autoparts, ReportKeepsTheFilesDecimalsFarFromTheOrigin) {
  put("in.obj",
      "v 500000 4000000 0\nv 500000.3 4000000 0\nv 500000.3 4000000.3 0\n"
      "v 500000 4000000.3 0\nf 1 2 3 4\n");
  const struct {
    const char* format;
    const char* figures;
  } cases[] = {
      {"json",
       "\"bbox\": {\"min\": [500000, 4000000, 0], \"max\": [500000.3, 4000000.3, 0]},\n"
       "   \"layer\": 1, \"area\": 0.09, \"centroid\": [500000.15, 4000000.15, 0]"},
      {"csv", ",1,4,500000,4000000,0,500000.3,4000000.3,0,1,0.09,500000.15,4000000.15,0,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const ToolRun run =
        autopartsOutput(std::string("in.obj --report - --report-format ") + c.format);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.figures), std::string::npos) << run.output;
  }
}

TEST_F(Autoparts, ReportTextsAreValidJson) {
  // A name with a quote, a backslash, a control character, a byte that is
  // not UTF-8 and one that is.
  put("in.obj",
      "v 0 0 0\ng a\"b\\c\x01"
      "d\xff\xc3\xa9\nf 1\n");
  const ToolRun run = autopartsOutput("in.obj --report -");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("{\"name\": \"a\\\"b\\\\c\\u0001d\\u00ff\xc3\xa9\", \"polygons\": 1"),
            std::string::npos)
      << run.output;
}

// The same two squares with their own copies of the shared corners (2 and
// 3 written again as 5 and 6): three parts, of which merging would make two.
TEST_F(Autoparts, WeldingHintWhenCoincidentPointsWouldJoinParts) {
  put("welded.obj", AUTOPARTS_TWO_PARTS_AND_A_LID);
  put("unwelded.obj",
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 1 0 0\nv 1 1 0\nv 2 0 0\nv 2 1 0\n"
      "v 3 0 0\nv 3 1 0\nv 4 1 0\nv 4 0 0\n"
      "f 1 2 3 4\nf 5 7 8 6\ng lid\nf 9 12 11 10\n");
  const ToolRun welded = autoparts("welded.obj");
  ASSERT_EQ(welded.status, 0) << welded.output;
  EXPECT_EQ(welded.output.find("warning"), std::string::npos) << welded.output;

  const ToolRun unwelded = autoparts("unwelded.obj");
  ASSERT_EQ(unwelded.status, 0) << unwelded.output;
  EXPECT_NE(unwelded.output.find("autoparts: warning: 4 points lie exactly where another point "
                                 "is; merged, they would join the 3 parts into 2\n"),
            std::string::npos)
      << unwelded.output;
  EXPECT_NE(unwelded.output.find("merge points in the host"), std::string::npos);
  const ToolRun report = autopartsOutput("unwelded.obj --report -");
  EXPECT_NE(report.output.find("\"coincidentPoints\": 4, \"partsIfWelded\": 2"), std::string::npos)
      << report.output;
}

// Two strips of twenty quads, the second with its own copies of the two
// points where they meet (41 and 42 again as 43 and 44): two parts of
// twenty polygons, one if welded. The parts are too big to look unwelded,
// but the file is small, so every run checks, whatever its options.
//
//   2---4-- ... --42 44-- ... ---84
//   | 1 | 2 | ... |20 || 21 | ... |40
//   1---3-- ... --41 43-- ... ---83
std::string twoStripsMeetingUnwelded() {
  std::string text;
  for (int strip = 0; strip < 2; ++strip) {
    for (int x = 0; x <= 20; ++x) {
      const std::string at = std::to_string(strip * 20 + x);
      text += "v " + at + " 0 0\nv " + at + " 1 0\n";
    }
  }
  for (int strip = 0; strip < 2; ++strip) {
    for (int x = 0; x < 20; ++x) {
      const int a = strip * 42 + 2 * x + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(a + 2) + " " + std::to_string(a + 3) +
              " " + std::to_string(a + 1) + "\n";
    }
  }
  return text;
}

TEST_F(Autoparts, WeldingHintAlikeWhateverTheOptions) {
  put("in.obj", twoStripsMeetingUnwelded());
  for (const char* options : {"", " -o out.obj", " --preview p.png", " --report r.json",
                              " --report r.json --preview p.png -o out.obj"}) {
    SCOPED_TRACE(options[0] == '\0' ? "(no option)" : options);
    const ToolRun run = autoparts(std::string("in.obj") + options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("  parts found      2\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("autoparts: warning: 4 points lie exactly where another point is; "
                              "merged, they would join the 2 parts into 1\n"),
              std::string::npos)
        << run.output;
  }
}

// A row of `quads` unit quads, each with four points of its own (a file
// saved unwelded, each quad's right corners copies of the next one's left
// corners), or in strips of four quads sharing their points (welded, four
// polygons to a part, as small as parts an unwelded mesh's were taken to
// be), the points' lines padded so that the file holds more than 16 MB.
std::string rowOfQuads(int quads, bool welded) {
  std::string text;
  const std::string pad = " 0.000000000000000000000000000000\n";
  const auto point = [&](int x, int y) {
    text += "v " + std::to_string(x) + " " + std::to_string(y) + pad;
  };
  const auto face = [&](int a, int b, int c, int d) {
    text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
            std::to_string(d) + "\n";
  };
  if (welded) {
    for (int strip = 0; strip < quads / 4; ++strip) {
      for (int x = 0; x <= 4; ++x) point(6 * strip + x, 0), point(6 * strip + x, 1);
    }
    for (int strip = 0; strip < quads / 4; ++strip) {
      for (int q = 0; q < 4; ++q) {
        const int a = 10 * strip + 2 * q + 1;
        face(a, a + 2, a + 3, a + 1);
      }
    }
    return text;
  }
  for (int q = 0; q < quads; ++q) point(q, 0), point(q + 1, 0), point(q + 1, 1), point(q, 1);
  for (int q = 0; q < quads; ++q) face(4 * q + 1, 4 * q + 2, 4 * q + 3, 4 * q + 4);
  return text;
}

// Beyond 16 MB the positions are read only for what the call prints: a
// mesh whose polygons use each point about once is checked for welding
// (and warned of), a welded one of small parts is not.
TEST_F(Autoparts, LargeFilesReadPositionsOnlyForTheCheckAnUnweldedMeshNeeds) {
  const struct {
    bool welded;
    const char* step;     // the result's step in --timings
    const char* warning;  // empty: none
  } cases[] = {
      {false, " result and welding check ",
       "autoparts: warning: 399996 points lie exactly where another point is; merged, they would "
       "join the 100000 parts into 1\n"},
      {true, " result ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.welded ? "welded" : "unwelded");
    put("in.obj", rowOfQuads(c.welded ? 240000 : 100000, c.welded));
    ASSERT_GT(slurp(path("in.obj")).size(), size_t{16} << 20);
    const ToolRun run = autoparts("in.obj -o out.obj --timings");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.step), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("welding check") != std::string::npos, c.warning[0] != '\0')
        << run.output;
    if (c.warning[0] != '\0') {
      EXPECT_NE(run.output.find(c.warning), std::string::npos) << run.output;
    }
  }
}

// Two squares and a lid; the second square's left corners are copies of
// the first's right ones, 0.001 to their right, and the lid lies exactly 1
// right of the second square:
//
//   4---3 6---8    10--9
//   |   | |   |    |lid|     5 and 6 at x = 1.001, 7 and 8 at x = 2,
//   1---2 5---7    11--12    11 and 10 at x = 3
#define AUTOPARTS_TWO_SQUARES_NEARLY_MEETING                                         \
  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 1.001 0 0\nv 1.001 1 0\nv 2 0 0\nv 2 1 0\n" \
  "v 3 1 0\nv 3 0 0\nv 4 1 0\nv 4 0 0\nf 1 2 3 4\nf 5 7 8 6\ng lid\nf 10 12 11 9\n"

// The lines of an OBJ text other than its group lines.
std::string withoutGroups(const std::string& text) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    if (text.compare(start, 2, "g ") != 0 && text.compare(start, 2, "g\n") != 0) {
      kept += text.substr(start, end - start);
    }
    start = end;
  }
  return kept;
}

// --weld presents points within the distance as one to the plug-in: the
// parts follow the distance (inclusive, the lid exactly 1 away), and the
// written file keeps every point and face, only its names changing.
TEST_F(Autoparts, WeldMergesPointsWithinTheDistanceForTheRun) {
  put("in.obj", AUTOPARTS_TWO_SQUARES_NEARLY_MEETING);
  const struct {
    const char* options;
    const char* parts;
    const char* merged;  // the summary's line about the merge; empty: none
  } cases[] = {
      {"", "3", ""},
      {"--weld", "3", "autoparts: --weld 0: nothing merged: no two points of one layer lie"},
      {"--weld 0.0005", "3", "autoparts: --weld 0.0005: nothing merged: no two points of"},
      {"--weld 0.01", "2", "autoparts: --weld 0.01: 4 points merged into 2 for the run"},
      {"--weld=0.01 --threads 1", "2", "autoparts: --weld 0.01: 4 points merged into 2"},
      {"--weld 0.99", "2", "autoparts: --weld 0.99: 4 points merged into 2"},
      // Every point within 1 of the next, across and up: one chain.
      {"--weld 1", "1", "autoparts: --weld 1: 12 points merged into 1 for the run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0] == '\0' ? "(no option)" : c.options);
    const ToolRun run = autoparts(std::string("in.obj -o out.obj ") + c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("  parts found      ") + c.parts + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("--weld") != std::string::npos, c.merged[0] != '\0') << run.output;
    EXPECT_NE(run.output.find(c.merged), std::string::npos) << run.output;
    EXPECT_EQ(withoutGroups(slurp(path("out.obj"))),
              withoutGroups(AUTOPARTS_TWO_SQUARES_NEARLY_MEETING));
  }
}

// Two triangles 0.1 apart far from the origin are two parts, also to
// --weld, which joins only points at one position:
//
//   2       5
//   | \     | \    two triangles
//   1--3    4--6     3 at x = 4000000, 4 at x = 4000000.1
TEST_F(Autoparts, WeldKeepsPointsATenthApartFarFromTheOriginApart) {
  put("in.obj",
      "v 3999999 0 0\nv 3999999 1 0\nv 4000000 0 0\n"
      "v 4000000.1 0 0\nv 4000000.1 1 0\nv 4000001.1 0 0\nf 1 3 2\nf 4 6 5\n");
  for (const char* options : {"", "--weld", "--weld 0.05"}) {
    SCOPED_TRACE(options);
    const ToolRun run = autoparts(std::string("in.obj ") + options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("  parts found      2\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  }
  const ToolRun joined = autoparts("in.obj --weld 0.125");
  EXPECT_NE(joined.output.find("  parts found      1\n"), std::string::npos) << joined.output;
}

// Copies at exactly one position merge with --weld alone; the welding
// check then finds no coincident point left (the report's figures too).
TEST_F(Autoparts, WeldWithoutDistanceMergesOnePositionAndLeavesNothingCoincident) {
  put("in.obj", twoStripsMeetingUnwelded());
  const ToolRun run = autoparts("in.obj --weld");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("  parts found      1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("autoparts: --weld 0: 4 points merged into 2 for the run (the file "
                            "keeps every point)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  const ToolRun report = autopartsOutput("in.obj --weld --report -");
  EXPECT_NE(report.output.find("\"points\": 84, \"polygons\": 40"), std::string::npos)
      << report.output;
  EXPECT_NE(report.output.find("\"coincidentPoints\": 0, \"partsIfWelded\": 1"), std::string::npos)
      << report.output;
}

// With --weld the parts come from the merged points, but every figure of
// the report from the file's own: point 4 lies 0.05 from point 1, so the
// two triangles are one part, whose box still holds point 4 (merged into
// point 1 it was left out), with the six points and the area and centroid
// of the triangles as the file has them:
//
//    3 (0,1)
//    | `.
//    1---2 (1,0)        4 (-0.05, 0) within 0.1 of 1
//   4 `.  `.
//        5---6          5 (0.5,-1), 6 (1,-1)
TEST_F(Autoparts, WeldReportsTheFilesOwnPointsFigures) {
  put("in.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv -0.05 0 0\nv 0.5 -1 0\nv 1 -1 0\nf 1 2 3\nf 4 5 6\n");
  const ToolRun run = autopartsOutput("in.obj --weld=0.1 --report -");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\"partCount\": 1, "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"points\": 6, \"bbox\": {\"min\": [-0.05, -1, 0], "
                            "\"max\": [1, 1, 0]}"),
            std::string::npos)
      << run.output;
  // Area 0.5 + 0.25; centroid x (0.5 * 1/3 + 0.25 * 1.45/3) / 0.75 (0.38889 with point 4 at 1).
  EXPECT_NE(run.output.find("\"area\": 0.75, \"centroid\": [0.38333333333333, 0, 0]"),
            std::string::npos)
      << run.output;
}

// Noise below the distance on every coordinate of an unwelded mesh: the
// exact check sees nothing, --weld with the distance merges the copies and
// the check, with the same tolerance, finds none left.
TEST_F(Autoparts, WeldToleratesNoiseAndTheCheckWithIt) {
  // The copies of the meeting points (43 and 44) moved by 0.00001 on two axes.
  const std::string exact = twoStripsMeetingUnwelded();
  const std::string from = "v 20 0 0\nv 20 1 0\nv 21 0 0";
  const size_t copies = exact.find(from);
  ASSERT_NE(copies, std::string::npos);
  const std::string noisy = exact.substr(0, copies) +
                            "v 20.00001 0 0.00001\nv 19.99999 1 -0.00001\nv 21 0 0" +
                            exact.substr(copies + from.size());
  put("in.obj", noisy);
  const ToolRun plain = autopartsOutput("in.obj --report -");
  EXPECT_NE(plain.output.find("\"coincidentPoints\": 0, \"partsIfWelded\": 2"), std::string::npos)
      << plain.output;
  const ToolRun welded = autopartsOutput("in.obj --weld 1e-4 --report -");
  EXPECT_NE(welded.output.find("\"coincidentPoints\": 0, \"partsIfWelded\": 1"), std::string::npos)
      << welded.output;
  const ToolRun told = autoparts("in.obj --weld 1e-4");
  EXPECT_NE(told.output.find("  parts found      1\n"), std::string::npos) << told.output;
  EXPECT_NE(told.output.find("4 points merged into 2"), std::string::npos) << told.output;
}

// A distance that is no number, negative or not finite is refused before
// any work, naming the option; a word after a bare --weld is an input.
TEST_F(Autoparts, WeldRefusesWhatIsNoDistance) {
  put("in.obj", AUTOPARTS_TWO_SQUARES_NEARLY_MEETING);
  for (const char* value : {"-1", "-0.5", "1e-4x", "=abc", "=", "=nan", "=inf", "=-2", "=1e999"}) {
    SCOPED_TRACE(value);
    const std::string given = value[0] == '=' ? value + 1 : value;
    const ToolRun run =
        autoparts(std::string("in.obj -o out.obj --weld") + (value[0] == '=' ? "" : " ") + value);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "autoparts: --weld: \"" + given +
                              "\" is not a distance (a number, 0 or more, such as 0.001)\nTry "
                              "'autoparts --help' for more information.\n");
    EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
  }
  const ToolRun twice = autoparts("in.obj --weld 1 --weld 2");
  EXPECT_EQ(twice.status, 2) << twice.output;
  EXPECT_NE(twice.output.find("--weld is given twice"), std::string::npos) << twice.output;
  // A bare --weld before the input, and before another option.
  for (const char* options : {"--weld in.obj", "--weld -o out.obj in.obj", "in.obj --weld"}) {
    SCOPED_TRACE(options);
    const ToolRun run = autoparts(options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoparts: --weld 0: nothing merged"), std::string::npos)
        << run.output;
  }
}

// The word after a bare --weld: a file of that name is an input, however
// it begins; a distance that names a file too is refused, not guessed; hex
// and a distance too small to tell from 0 are refused.
TEST_F(Autoparts, WeldNeverTakesAFileForItsDistance) {
  put("01_body.obj", AUTOPARTS_TWO_SQUARES_NEARLY_MEETING);
  put("0.5", AUTOPARTS_TWO_SQUARES_NEARLY_MEETING);
  const ToolRun body = autoparts("--weld 01_body.obj -o out.obj");
  ASSERT_EQ(body.status, 0) << body.output;
  EXPECT_NE(body.output.find("autoparts: 01_body.obj (OBJ): 12 points"), std::string::npos)
      << body.output;
  EXPECT_NE(body.output.find("autoparts: --weld 0: nothing merged"), std::string::npos)
      << body.output;
  const struct {
    const char* options;
    const char* message;
  } refused[] = {
      {"01_body.obj --weld 0.5",
       "autoparts: --weld 0.5: 0.5 is a file too; give --weld=0.5 for the distance, or ./0.5 for "
       "the file\n"},
      {"01_body.obj --weld 0x10",
       "autoparts: --weld: \"0x10\" is not a distance (a number, 0 or more, such as 0.001)\n"},
      {"01_body.obj --weld=1e-400",
       "autoparts: --weld: \"1e-400\" is too small a distance to hold apart from 0 (give 0 for "
       "points at one position)\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts(std::string(c.options) + " -o new.obj");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output.rfind(c.message, 0), 0u) << run.output;
    EXPECT_FALSE(fs::exists(path("new.obj")));
  }
  // The file read as a mesh, given as a path, and the distance given with '='.
  const ToolRun file = autoparts("--weld ./0.5");
  EXPECT_EQ(file.status, 0) << file.output;
  const ToolRun distance = autoparts("01_body.obj --weld=0.5");
  EXPECT_EQ(distance.status, 0) << distance.output;
  EXPECT_NE(distance.output.find("autoparts: --weld 0.5: 4 points merged into 2"),
            std::string::npos)
      << distance.output;
}

// Distances are shown in plain digits; a share of the model's size is
// told with what it came to. The squares' box runs from (0, 0) to (4, 1):
// its diagonal is 4.12311, so 0.1% is 0.00412, more than the squares' gap
// of 0.001, and 0.01% is less.
TEST_F(Autoparts, WeldDistancesAreShownInPlainDigitsAndSharesOfTheModelsSize) {
  put("in.obj", AUTOPARTS_TWO_SQUARES_NEARLY_MEETING);
  const struct {
    const char* options;
    const char* parts;
    const char* line;
  } cases[] = {
      {"--weld 1e-5", "3",
       "autoparts: --weld 0.00001: nothing merged: no two points of one "
       "layer lie within 0.00001 of each other, so the parts are the file's own\n"},
      {"--weld", "3",
       "autoparts: --weld 0: nothing merged: no two points of one layer lie "
       "at one position, so the parts are the file's own\n"},
      {"--weld=0.1%", "2",
       "autoparts: --weld 0.1% (0.00412311, of a bounding box diagonal of 4.12311): 4 points "
       "merged into 2 for the run (the file keeps every point)\n"},
      {"--weld 0.01%", "3",
       "autoparts: --weld 0.01% (0.000412311, of a bounding box diagonal of 4.12311): nothing "
       "merged: no two points of one layer lie within 0.000412311 of each other, so the parts "
       "are the file's own\n"},
      {"--weld 1e2", "1", "autoparts: --weld 100: 12 points merged into 1 for the run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts(std::string("in.obj ") + c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("  parts found      ") + c.parts + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
  }
  const ToolRun huge = autoparts("in.obj --weld=1e308");
  EXPECT_NE(huge.output.find("autoparts: --weld 1" + std::string(308, '0') + ": 12 points"),
            std::string::npos)
      << huge.output;
}

// A share of a box that a double cannot measure: the box's diagonal, or the
// share of it, is beyond the largest double (or 0% of an infinite diagonal,
// not a number), and is refused with the way out instead of welding by it:
//
//   (-1e308, 0, 0) .......... a triangle at the origin .......... (1e308, 0, 0)
//   (0, 0, 0) and (1, 0, 0), (0, 1, 0) .......... (1.5e308, 0, 0)
TEST_F(Autoparts, WeldShareOfABoxBeyondADoubleIsRefused) {
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  put("wide.obj", triangle + "v 1e308 0 0\nv -1e308 0 0\n");
  put("long.obj", triangle + "v 1.5e308 0 0\n");
  const struct {
    const char* arguments;
    int status;
    std::string said;
  } cases[] = {
      {"wide.obj --weld=1%", 2,
       "autoparts: wide.obj: --weld 1%: the diagonal of the box around the mesh's points, or "
       "that share of it, is beyond the largest number a double holds; give --weld a distance "
       "instead\n"},
      {"wide.obj --weld=0%", 2, "autoparts: wide.obj: --weld 0%: the diagonal of the box"},
      {"long.obj --weld=1000%", 2, "autoparts: long.obj: --weld 1000%: the diagonal of the box"},
      {"long.obj --weld=100%", 0,
       "autoparts: --weld 100% (15" + std::string(307, '0') + ", of a bounding box diagonal of"},
      {"wide.obj --weld=1e308", 0, "5 points merged into 1 for the run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// --weld 1 merges the squares' own corners (their sides are 1 long) and
// joins the three polygons, which no point at one position joins: a
// distance that reaches the model's detail, told; 0.01 joins two squares
// at their gap without merging a polygon's corners, and is not.
TEST_F(Autoparts, WeldThatMergesTheDetailAwayIsTold) {
  put("in.obj", AUTOPARTS_TWO_SQUARES_NEARLY_MEETING);
  const ToolRun joined = autoparts("in.obj --weld 1");
  ASSERT_EQ(joined.status, 0) << joined.output;
  EXPECT_NE(joined.output.find("autoparts: warning: --weld 1 joined 3 of the 3 polygons into one "
                               "part (points at one position alone join 1) and merged corners "
                               "of 3 polygons into one point"),
            std::string::npos)
      << joined.output;
  EXPECT_NE(joined.output.find("--weld=0.01%"), std::string::npos) << joined.output;
  const ToolRun near = autoparts("in.obj --weld 0.01");
  ASSERT_EQ(near.status, 0) << near.output;
  EXPECT_EQ(near.output.find("warning"), std::string::npos) << near.output;
}

// The report's format follows its name; a --report-format that contradicts
// the name is refused before any work, and no report is written.
TEST_F(Autoparts, ReportFormatFollowsTheReportsName) {
  put("in.obj", AUTOPARTS_TWO_PARTS_AND_A_LID);
  const ToolRun csv = autoparts("in.obj --report parts.csv");
  ASSERT_EQ(csv.status, 0) << csv.output;
  EXPECT_EQ(slurp(path("parts.csv")).rfind("input,number,name,polygons,", 0), 0u);
  const ToolRun json = autoparts("in.obj --report parts.JSON");
  ASSERT_EQ(json.status, 0) << json.output;
  EXPECT_EQ(slurp(path("parts.JSON")).rfind("{\"version\": 2, ", 0), 0u);
  for (const char* options :
       {"--report x.json --report-format csv", "--report x.csv --report-format=json"}) {
    SCOPED_TRACE(options);
    const ToolRun run = autoparts(std::string("in.obj ") + options);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("give the report a name of its format, or leave --report-format "
                              "out"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(path("x.json")));
    EXPECT_FALSE(fs::exists(path("x.csv")));
  }
}

// A module that leaves 0xFFFFFFFF as every polygon's part number: the
// module's fault, told once, whatever would have listed the parts, and
// nothing is written.
TEST_F(Autoparts, ModuleLeavingImpossiblePartNumbersIsTold) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  for (const char* options :
       {"", "-o out.obj", "--parts", "--preview p.png -o out.obj", "--in-place", "--timings"}) {
    SCOPED_TRACE(options[0] == '\0' ? "(no option)" : options);
    const ToolRun run =
        autoparts(std::string("--module ") + AUTOPARTS_WILD_PARTS_MODULE + " in.obj " + options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "autoparts: in.obj: the module left part number 4294967295 on polygon 1, but a run "
              "numbers the parts of the 3 polygons it scans from 1 to 3: the module is faulty; "
              "nothing was written\n");
    EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
    EXPECT_EQ(slurp(path("in.obj")), AUTOPARTS_THREE_TRIANGLES);
  }
}

// A module's part name that no OBJ group line can hold is refused before
// anything is written, naming the polygon and the name; one that reads back
// as itself is written.
TEST_F(Autoparts, ModulePartNamesAnObjGroupCannotHoldAreRefused) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  const struct {
    int row;  // of the naming module's names
    const char* shown;
    const char* why;
  } cases[] = {
      {0, "\"two\\nlines\"", "it holds a line feed"},
      {1, "\"cr\\r\"", "it holds a carriage return"},
      {2, "\"two words\"", "it holds a space"},
      {3, "\"tab\\there\"", "it holds a tab"},
      {4, "\"\"", "it is empty, which is no part name in OBJ"},
      {5, "\"default\"", "\"default\" is no part name in OBJ"},
      {6, "\"ends\\\\\"", "it ends in a backslash, which would join the next line to it"},
  };
  for (const auto& c : cases) {
    for (const char* options : {"-o out.obj", "-o -", "--in-place"}) {
      SCOPED_TRACE(std::string(c.shown) + " " + options);
      const ToolRun run = shell("FAKE_PART_NAME=" + std::to_string(c.row) + " '" +
                                testsupport::ToolProcess::toolPath() + "' --module '" +
                                AUTOPARTS_NAMING_MODULE + "' in.obj " + options + " 2>&1");
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output, std::string("autoparts: in.obj: polygon 1 has the part name ") +
                                c.shown + ", which an OBJ group name cannot hold: " + c.why +
                                "; nothing was written\n");
      EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
      EXPECT_EQ(slurp(path("in.obj")), AUTOPARTS_THREE_TRIANGLES);
    }
  }
  // A backslash within the name is a plain byte.
  const ToolRun run =
      shell("FAKE_PART_NAME=7 '" + std::string(testsupport::ToolProcess::toolPath()) +
            "' --module '" + AUTOPARTS_NAMING_MODULE + "' in.obj -o out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(slurp(path("out.obj")),
            AUTOPARTS_THREE_POINTS_OUT "g ok\\inside\nf 1 2 3\nf 4 5 6\nf 7 8 9\n");
}

// A module whose edit the host could not keep is told by what it did.
TEST_F(Autoparts, ModuleEditsNotKeptAreToldByWhatTheModuleDid) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  const struct {
    const char* environment;
    const char* message;
  } cases[] = {
      {"FAKE_EDIT_OPEN=1",
       "autoparts: in.obj: the plug-in returned with its edit still open (no done call the host "
       "took), so the host kept none of it; nothing was changed or written\n"},
      {"FAKE_NO_EDIT=1",
       "autoparts: in.obj: the plug-in began no edit (its activation returned 0); nothing was "
       "changed or written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    const ToolRun run = shell(std::string(c.environment) + " FAKE_PART_NAME=7 '" +
                              testsupport::ToolProcess::toolPath() + "' --module '" +
                              AUTOPARTS_NAMING_MODULE + "' in.obj -o out.obj 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.message);
    EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
  }
}

// An input replaced after the call planned its files by a hard link to the
// file its result would replace (done here by the module while the first
// input runs) is the file read: the result is not renamed over it, and the
// file keeps its bytes and both its names.
TEST_F(Autoparts, AnInputSwappedForALinkToItsTargetIsNotReplacedByTheResult) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  std::filesystem::create_directory(path("src"));
  std::filesystem::create_directory(path("od"));
  put("src/b.obj", AUTOPARTS_THREE_TRIANGLES);
  put("od/b.obj", AUTOPARTS_THREE_QUADS);
  const ToolRun run =
      shell("FAKE_PART_NAME=7 FAKE_COMMAND='ln -f od/b.obj src/b.obj 2>/dev/null || true' '" +
            std::string(testsupport::ToolProcess::toolPath()) + "' --module '" +
            AUTOPARTS_NAMING_MODULE + "' -j 1 a.obj src/b.obj --out-dir od 2>&1");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("od/b.obj: is now one of the input files"), std::string::npos)
      << run.output;
  EXPECT_EQ(slurp(path("od/b.obj")), AUTOPARTS_THREE_QUADS);
  struct stat read {};
  struct stat target {};
  ASSERT_EQ(::stat(path("src/b.obj").c_str(), &read), 0);
  ASSERT_EQ(::stat(path("od/b.obj").c_str(), &target), 0);
  EXPECT_EQ(read.st_ino, target.st_ino);
  EXPECT_EQ(files(), (std::vector<std::string>{"a.obj", "od", "src"}));
}

// The result's folder moved during the run (done here by the module) gets
// the result, and the message says where it went instead of naming the
// folder that now has the name.
TEST_F(Autoparts, AResultWhoseFolderMovedDuringTheRunIsToldWhereItWent) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  std::filesystem::create_directory(path("od"));
  const ToolRun run = shell("FAKE_PART_NAME=7 FAKE_COMMAND='mv od od.old && mkdir od' '" +
                            std::string(testsupport::ToolProcess::toolPath()) + "' --module '" +
                            AUTOPARTS_NAMING_MODULE + "' a.obj --out-dir od 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("autoparts: written to a.obj in the folder that was od/ when the run "
                            "began (it was moved or replaced during the run)\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::filesystem::exists(path("od.old/a.obj")));
  EXPECT_TRUE(std::filesystem::is_empty(path("od")));
}

// Several inputs: each table of --parts under its file's name; one input: none.
TEST_F(Autoparts, PartTablesOfSeveralInputsNameTheirFiles) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  put("c.obj", AUTOPARTS_THREE_QUADS);
  const char* tableA =
      "  part            polygons\n  wheel           1\n  AutoPart00002   1\n"
      "  AutoPart00003   1\n";
  const char* tableC = "  part            polygons\n  AutoPart00001   2\n  lid             1\n";
  const std::string a = std::string("a.obj:\n") + tableA;
  const std::string c = std::string("c.obj:\n") + tableC;
  const ToolRun run = autopartsOutput("a.obj c.obj --parts");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, a + c);
  // Files run at once come in the order they finish, each table whole.
  const ToolRun jobs = autopartsOutput("a.obj c.obj --parts -j 2");
  ASSERT_EQ(jobs.status, 0) << jobs.output;
  EXPECT_TRUE(jobs.output == a + c || jobs.output == c + a) << jobs.output;
  EXPECT_EQ(autopartsOutput("a.obj --parts").output, tableA);
}

// Under -j the files run at once share one process: its peak memory is not
// any one file's, and the timings say so.
TEST_F(Autoparts, TimingsSayWhosePeakMemoryTheyShow) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  put("c.obj", AUTOPARTS_THREE_QUADS);
  struct Case {
    const char* arguments;
    const char* said;
    const char* notSaid;
  };
  const Case cases[] = {
      {"a.obj --timings", "; peak memory ", "the process's peak memory"},
      {"a.obj c.obj --timings", "; peak memory ", "the process's peak memory"},
      {"a.obj c.obj -j 2 --timings", "; the process's peak memory (files run at once share it) ",
       "; peak memory "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(c.notSaid), std::string::npos) << run.output;
  }
}

// --timings gives its steps on one line, the last, in the order they ran:
// the weld before the records, the result before the preview, the parts'
// files after it, writing last.
TEST_F(Autoparts, TimingsGiveTheStepsInTheOrderTheyRan) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  struct Case {
    const char* arguments;
    const char* steps;  // the names before each time, in order
  };
  const Case cases[] = {
      {"a.obj --timings -o out.obj", "read records run result and welding check write"},
      {"a.obj --timings --weld --preview p.png",
       "read weld records run result and welding check preview write"},
      {"a.obj --timings --split parts -o out.obj",
       "read records run result and welding check split write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    std::string line = run.output.substr(0, run.output.size() - 1);
    line = line.substr(line.rfind('\n') + 1);
    ASSERT_EQ(line.rfind("autoparts: ", 0), 0u) << run.output;
    // "autoparts: read 0.001 s, weld 0.000 s, ...; memory": the names, in order.
    std::string names;
    const std::string steps = line.substr(11, line.find(';') - 11);
    for (size_t at = 0; at < steps.size();) {
      const size_t end = std::min(steps.find(", ", at), steps.size());
      const std::string step = steps.substr(at, end - at);
      ASSERT_GE(step.size(), 3u) << line;
      ASSERT_EQ(step.compare(step.size() - 2, 2, " s"), 0) << line;
      const std::string name = step.substr(0, step.rfind(' ', step.size() - 3));
      names += (names.empty() ? "" : " ") + name;
      at = end + 2;
    }
    EXPECT_EQ(names, c.steps) << line;
    EXPECT_EQ(run.output.find("s; peak memory"), run.output.rfind("s; peak memory")) << run.output;
  }
}

// A batch's log can be searched by file: with several inputs, at once or
// in turn, every message line names its file (warnings, --select errors,
// "nothing written", the summary's indented lines).
TEST_F(Autoparts, EveryMessageLineOfSeveralInputsNamesItsFile) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  put("c.obj", AUTOPARTS_THREE_QUADS);
  put("b.obj", "v 0 0 0\nf 1\n");
  for (const char* jobs : {"", " -j 3"}) {
    SCOPED_TRACE(jobs[0] == '\0' ? "(one at a time)" : jobs);
    const ToolRun run =
        autoparts(std::string("a.obj b.obj c.obj --select-group lid --select-group wheel --select "
                              "1,2 --timings") +
                  jobs);
    EXPECT_EQ(run.status, 2) << run.output;
    std::istringstream lines(run.output);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      const bool named = line.rfind("autoparts: a.obj", 0) == 0 ||
                         line.rfind("autoparts: b.obj", 0) == 0 ||
                         line.rfind("autoparts: c.obj", 0) == 0;
      EXPECT_TRUE(named) << line;
    }
    EXPECT_GT(count, 10) << run.output;
    EXPECT_NE(run.output.find("autoparts: a.obj: warning: --select-group lid: no face has that "
                              "part name\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("autoparts: b.obj: --select: face 2 does not exist"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("autoparts: c.obj: nothing written"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("autoparts: c.obj:  parts found      1\n"), std::string::npos)
        << run.output;
  }
}

// Several inputs: each gets its own summary and result, a bad one does not
// stop the others, and the exit status is the worst of them.
TEST_F(Autoparts, SeveralInputsEachRunOnTheirOwn) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  put("b.obj", "v 0 0 0\nf 2\n");
  put("c.obj", AUTOPARTS_THREE_QUADS);
  fs::create_directories(path("out"));
  for (const char* jobs : {"", " -j 1", " -j 3", " -j8"}) {
    SCOPED_TRACE(jobs[0] == '\0' ? "(one at a time)" : jobs);
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    const ToolRun run = autoparts(std::string("a.obj b.obj c.obj --out-dir out") + jobs);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("autoparts: a.obj (OBJ): 9 points"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("autoparts: b.obj:2: point 2 is out of range"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("autoparts: c.obj (OBJ): 8 points"), std::string::npos) << run.output;
    EXPECT_EQ(slurp(path("out/a.obj")), AUTOPARTS_THREE_POINTS_OUT
              "g wheel\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng AutoPart00003\nf 7 8 9\n");
    EXPECT_FALSE(fs::exists(path("out/b.obj")));
    EXPECT_TRUE(fs::exists(path("out/c.obj")));
  }
  // All of them replaced, and a report of the files that ran, in order.
  const ToolRun inPlace = autoparts("a.obj c.obj --in-place -j 2 --report report.json");
  EXPECT_EQ(inPlace.status, 0) << inPlace.output;
  EXPECT_EQ(slurp(path("a.obj")), slurp(path("out/a.obj")));
  const std::string report = slurp(path("report.json"));
  EXPECT_EQ(report.rfind("[\n{\"version\": 2, \"input\": \"a.obj\"", 0), 0u) << report;
  EXPECT_NE(report.find("},\n{\"version\": 2, \"input\": \"c.obj\""), std::string::npos) << report;
}

TEST_F(Autoparts, SeveralInputsWithOneOutputFolderAreCheckedFirst) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  fs::create_directories(path("sub"));
  put("sub/a.obj", AUTOPARTS_THREE_TRIANGLES);
  fs::create_directories(path("out"));
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"a.obj sub/a.obj --out-dir out", "a.obj and sub/a.obj would both be written to out/a.obj"},
      {"a.obj --out-dir a.obj", "--out-dir a.obj: is a regular file, not a folder"},
      {"a.obj ./a.obj --in-place -j 2", "a.obj and ./a.obj would both be written to ./a.obj"},
      {"a.obj --out-dir out -o x.obj", "give one of -o FILE, --out-dir DIR and --in-place"},
      {"a.obj sub/a.obj --preview p.png", "--preview draws one picture"},
      {"a.obj -j 0", "-j: \"0\" is not a number of files from 1 to 64"},
      {"a.obj -j 65", "-j: \"65\" is not a number of files from 1 to 64"},
      {"a.obj -j 2 --jobs=3", "-j is given twice"},
      {"a.obj --report-format csv", "--report-format needs --report FILE"},
      {"a.obj --report r.txt --report-format xml", "--report-format: \"xml\" is not json or csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = autoparts(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(path("out")));
  }
}

// A missing output folder is made, the folders above it too, once every
// check of the call has passed; one that cannot be made fails the call.
TEST_F(Autoparts, OutputFolderIsMadeWhenMissing) {
  put("a.obj", AUTOPARTS_THREE_TRIANGLES);
  put("c.obj", AUTOPARTS_THREE_QUADS);
  for (const char* folder : {"new", "deep/er/folder/", "./a/../b"}) {
    SCOPED_TRACE(folder);
    const ToolRun run = autoparts(std::string("a.obj c.obj -j 2 --out-dir ") + folder);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(slurp(path(std::string(folder) + "/a.obj")), AUTOPARTS_THREE_POINTS_OUT
              "g wheel\nf 1 2 3\ng AutoPart00002\nf 4 5 6\ng AutoPart00003\nf 7 8 9\n");
    EXPECT_TRUE(fs::exists(path(std::string(folder) + "/c.obj")));
  }
  // Refused calls make no folder.
  for (const char* arguments : {"a.obj a.obj --out-dir none", "a.obj --out-dir none --view top"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(autoparts(arguments).status, 2);
    EXPECT_FALSE(fs::exists(path("none")));
  }
  const ToolRun under = autoparts("a.obj --out-dir a.obj/sub");
  EXPECT_EQ(under.status, 1);
  EXPECT_NE(under.output.find("autoparts: --out-dir a.obj/sub: cannot create the folder: "),
            std::string::npos)
      << under.output;
  EXPECT_EQ(slurp(path("a.obj")), AUTOPARTS_THREE_TRIANGLES);
}

// Parts of a file read, prepared and written on one thread or many: the
// same bytes out, with huge pages for the records or without.
TEST_F(Autoparts, ThreadsAndHugePagesChangeNoByteOfTheOutput) {
  std::string text;
  for (int grid = 0; grid < 300; ++grid) {
    const char* eol = grid % 2 == 0 ? "\n" : "\r\n";
    for (int v = 0; v < 6; ++v)
      text += "v " + std::to_string(v) + " " + std::to_string(grid) + " 0" + eol;
    if (grid % 4 == 0) text += "g user" + std::to_string(grid % 3) + eol;
    text += std::string("f -6 -5 -2 \\") + eol + " -3" + eol + "f -5 -4 -1 -2" + eol;
  }
  put("in.obj", text);
  const ToolRun one = autoparts("in.obj -o one.obj --threads 1");
  ASSERT_EQ(one.status, 0) << one.output;
  for (const char* options : {"--threads 7", "--threads 300 --huge-pages", "--huge-pages"}) {
    SCOPED_TRACE(options);
    const ToolRun several = autoparts(std::string("in.obj -o several.obj ") + options);
    ASSERT_EQ(several.status, 0) << several.output;
    EXPECT_EQ(slurp(path("several.obj")), slurp(path("one.obj")));
  }
}

// Threads beyond the cores only wait for each other (64 files of 1024
// threads each ran 40 times slower than the defaults): a file runs on no
// more threads than there are cores, and a --threads lowered is said so.
TEST_F(Autoparts, ThreadsBeyondTheCoresAreLoweredAndSaidSo) {
  put("in.obj", AUTOPARTS_THREE_TRIANGLES);
  const unsigned cores = threads::defaultThreads();
  const std::string lowered = "autoparts: warning: --threads 1024: more than the " +
                              std::to_string(cores) +
                              " cores this process may use; each file "
                              "runs on " +
                              std::to_string(cores) + " threads\n";
  struct Case {
    std::string options;
    bool warned;
  };
  const Case cases[] = {
      {"--threads 1", false},
      {"--threads " + std::to_string(cores), false},
      {"--threads 1024", cores < 1024},
      {"--threads 1024 -j 2 a.obj", cores < 1024},
  };
  put("a.obj", AUTOPARTS_THREE_QUADS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = autoparts("in.obj " + c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find(lowered) != std::string::npos, c.warned) << run.output;
    EXPECT_EQ(run.output.find("warning"), run.output.rfind("warning")) << "said once";
  }
}

TEST_F(Autoparts, HelpExplainsTheOptionsAndExitStatus) {
  const ToolRun run = autoparts("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* word :
       {"--select RANGES", "--select-group NAME", "--in-place", "--module PATH", "--parts",
        "--layers", "Exit status", "g wheel", "--report FILE", "--out-dir DIR", "--rename-all",
        "--up y|z", "--preview DIR/", "\"version\" is 2", "Examples:"}) {
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
  }
}

}  // namespace

}  // namespace tool
