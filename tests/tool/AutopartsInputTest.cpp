// The tool end to end on what it reads: standard input, line endings of
// every kind, a byte-order mark, names a terminal must not obey. The
// written file keeps every byte of the input but the group statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ToolProcess.h"

namespace tool {

namespace {

using testsupport::runShell;
using testsupport::slurp;
using testsupport::ToolProcess;
using testsupport::ToolRun;

// Two triangles that share nothing, two parts; the second in `g wheel`:
//
//   3         6
//   | `.      | `.
//   1--2      4--5
//             wheel
const char twoTriangles[] =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\nf 1 2 3\ng wheel\nf 4 5 6\n";
const char twoTrianglesNamed[] =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\ng AutoPart00001\nf 1 2 3\ng wheel\n"
    "f 4 5 6\n";

std::string withEndings(std::string text, const std::string& ending) {
  std::string out;
  for (const char c : text) out += c == '\n' ? ending : std::string(1, c);
  return out;
}

class AutopartsInput : public testsupport::ToolFolderTest {};

TEST_F(AutopartsInput, DashReadsStandardInput) {
  put("in.obj", twoTriangles);
  struct Case {
    const char* name;
    const char* command;
  };
  const Case cases[] = {
      {"FromAFile", " - -o out.obj < in.obj"},
      {"FromAPipe", " - -o out.obj"},  // fed by cat below
      {"PipeToPipe", " - -o - > out.obj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string feed = std::string(c.name) == "FromAFile" ? "" : "cat in.obj | ";
    const ToolRun run = shell(feed + tool() + c.command);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoparts: standard input (OBJ): 6 points, 2 polygons"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(slurp(path("out.obj")), twoTrianglesNamed);
  }
  const ToolRun inPlace = shell(tool() + " --in-place - < in.obj");
  EXPECT_EQ(inPlace.status, 2) << inPlace.output;
  EXPECT_NE(inPlace.output.find("--in-place replaces an input file"), std::string::npos)
      << inPlace.output;
  EXPECT_EQ(slurp(path("in.obj")), twoTriangles);
}

// Lines ended by a lone CR (old Mac exporters), by CR LF, or mixed: the same
// parts, and the file written with its own endings.
TEST_F(AutopartsInput, EveryLineEndingEndsALine) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"LoneCr", withEndings(twoTriangles, "\r"), withEndings(twoTrianglesNamed, "\r")},
      {"CrLf", withEndings(twoTriangles, "\r\n"), withEndings(twoTrianglesNamed, "\r\n")},
      {"Mixed",
       "v 0 0 0\rv 1 0 0\r\nv 0 1 0\nv 2 0 0\rv 3 0 0\rv 2 1 0\rf 1 2 3\r\ng wheel\rf 4 5 6",
       "v 0 0 0\rv 1 0 0\r\nv 0 1 0\nv 2 0 0\rv 3 0 0\rv 2 1 0\rg AutoPart00001\r\nf 1 2 3\r\n"
       "g wheel\rf 4 5 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.obj", c.input);
    const ToolRun run = autoparts("in.obj -o out.obj");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("6 points, 2 polygons"), std::string::npos) << run.output;
    EXPECT_EQ(slurp(path("out.obj")), c.expected);
  }
}

// Coordinates as the common readers take them: the number a field begins
// with, in double precision, beyond its range an infinity or a zero. Every
// option that reads the positions (the report, the preview, the welding
// check a file of small parts gets by itself) reads the same file the same,
// as writing it does.
//
//   3        6          point 1 is the coordinate of the case; point 4
//   | `.     | `.       lies on point 2, so the welding check has a
//   1--2     4--5       pair of points to tell of
TEST_F(AutopartsInput, CoordinatesReadAlikeWhateverTheOptions) {
  const char* const coordinates[] = {
      "1e+2",   "2.e+1", "3.1+e2", "1e39",   "-1e39",
      "3.5e38", "1e400", "1e-46",  "1e-400", "999999999999999999999999999999999999999",
  };
  const char* const options[] = {"-o out.obj", "--report r.json", "--preview p.png", ""};
  for (const char* coordinate : coordinates) {
    const std::string input = std::string("v ") + coordinate +
                              " 0 0\nv 1 0 0\nv 0 1 0\nv 1 0 0\nv 3 0 0\nv 2 1 0\n"
                              "f 1 2 3\nf 4 5 6\n";
    put("in.obj", input);
    for (const char* option : options) {
      SCOPED_TRACE(std::string(coordinate) + " with \"" + option + "\"");
      const ToolRun run = autoparts(std::string("in.obj ") + option);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("6 points, 2 polygons"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("2 points lie exactly where another point is"), std::string::npos)
          << run.output;
    }
    EXPECT_EQ(slurp(path("out.obj")),
              std::string("v ") + coordinate +
                  " 0 0\nv 1 0 0\nv 0 1 0\nv 1 0 0\nv 3 0 0\nv 2 1 0\ng AutoPart00001\n"
                  "f 1 2 3\ng AutoPart00002\nf 4 5 6\n");
  }
}

// A UTF-8 byte-order mark before the first statement: skipped on reading,
// kept on writing.
TEST_F(AutopartsInput, ByteOrderMarkIsSkippedAndKept) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // 1--2   3      g wheel before the points: the user's name is kept.
  //               v first: all three points count.
  //               f 1 2 and f -1 (point 3): two parts, not one.
  const Case cases[] = {
      {"BeforeAGroup", bom + "g wheel\nv 0 0 0\nv 1 0 0\nf 1 2\n",
       bom + "g wheel\nv 0 0 0\nv 1 0 0\nf 1 2\n"},
      {"BeforeAPoint", bom + "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n",
       bom + "v 0 0 0\nv 1 0 0\nv 2 0 0\ng AutoPart00001\nf 1 2 3\n"},
      {"WithAbsoluteAndNegativeIndices", bom + "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2\nf -1\n",
       bom + "v 0 0 0\nv 1 0 0\nv 2 0 0\ng AutoPart00001\nf 1 2\ng AutoPart00002\nf -1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.obj", c.input);
    const ToolRun run = autoparts("in.obj -o out.obj");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(slurp(path("out.obj")), c.expected);
  }
}

// Names with control characters and escape sequences: escaped where the
// tool writes to a terminal (run in a pseudo-terminal by `script`), raw in
// a pipe, and always kept in the file.
TEST_F(AutopartsInput, ControlCharactersInNamesAreEscapedOnATerminal) {
  const std::string name = "\x1b]0;owned\x07red\x1b[2J\xc2\x9b";
  const std::string text = "v 0 0 0\ng " + name + "\nf 1\nv 1 1 1\nf 2\n";
  put("in.obj", text);
  if (shell("script -qec true /dev/null").status != 0) {
    GTEST_SKIP() << "no `script` to run the tool on a terminal";
  }
  const ToolRun terminal =
      shell("script -qec \"" + tool() + " in.obj -o out.obj --parts --select-group '" + name +
            "' --select-group '" + name + "x'\" /dev/null");
  ASSERT_EQ(terminal.status, 0) << terminal.output;
  EXPECT_EQ(terminal.output.find('\x1b'), std::string::npos) << "raw escape on the terminal";
  EXPECT_EQ(terminal.output.find('\x07'), std::string::npos) << "raw bell on the terminal";
  EXPECT_NE(terminal.output.find("\\x1b]0;owned\\x07red\\x1b[2J\\xc2\\x9b"), std::string::npos)
      << terminal.output;
  EXPECT_EQ(slurp(path("out.obj")), "v 0 0 0\ng " + name + "\nf 1\nv 1 1 1\nf 2\n");

  const ToolRun pipe = autoparts("in.obj --parts");
  ASSERT_EQ(pipe.status, 0) << pipe.output;
  EXPECT_NE(pipe.output.find(name), std::string::npos) << "a pipe gets the bytes as they are";
}

}  // namespace

}  // namespace tool
