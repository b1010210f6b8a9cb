// One input file's run, driven in the test process: what it reads, what it
// writes and what it says for each way the options and the files can end it.
#include "tool/run/FileRun.h"
#include "tool/run/Messages.h"

#include <gtest/gtest.h>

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
#include "tests/tool/run/FileRunFolder.h"
#include "threads/ThreadPool.h"
#include "tool/files/MemoryDisk.h"
#include "tool/run/OutputPlan.h"

namespace tool {

namespace {

struct RunCase {
  const char* name;
  const char* line;      // the command line
  int status;            // the run's exit status
  const char* says;      // a line of its messages, whole
  const char* written;   // the file it leaves beside in.obj; null: none
  const char* contains;  // a line of that file, or of its listings with --parts
};

const RunCase runCases[] = {
    {"WritesTheResult", "in.obj -o out.obj", 0, "autoparts: written to out.obj\n", "out.obj",
     "g AutoPart00001\nf 1 2 3\ng lid\nf 4 5 6\n"},
    {"DryRunWritesNothing", "in.obj", 0,
     "autoparts: nothing written (give -o FILE, --out-dir DIR or --in-place)\n", nullptr, nullptr},
    {"ListsThePartsAsData", "in.obj --parts", 0, "  parts found      2\n", nullptr,
     "  AutoPart00001   1\n  lid             1\n"},
    {"MissingInputIsBadInput", "missing.obj -o out.obj", 2, "missing.obj", nullptr, nullptr},
    {"OtherFormatNameIsRefused", "in.obj -o out.lwo", 2,
     "the tool does not convert formats; give the output the input's extension\n", nullptr,
     nullptr},
    {"LayersWithoutPolygonsAreRefused", "in.obj --layers 5 -o out.obj", 2,
     "autoparts: in.obj: --layers 5: no polygon is on these layers; its polygons are on layer "
     "1\n",
     nullptr, nullptr},
    // The plan's refusal of the target ends the run before the input is read.
    {"UnwritableTargetEndsTheRunUnread", "missing.obj -o nofolder/out.obj", 1,
     "autoparts: nofolder/out.obj: cannot create: No such file or directory\n", nullptr, nullptr},
    {"GroupNoFaceHasIsBadInput", "in.obj --select-group nobody -o out.obj", 2,
     "autoparts: --select-group nobody: no face has that part name\n", nullptr, nullptr},
};

TEST_F(FileRunFolder, EndsAsTheOptionsAndFilesSay) {
  for (const RunCase& c : runCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.line);
    EXPECT_EQ(outcome.status, c.status) << outcome.messages;
    EXPECT_NE(outcome.messages.find(c.says), std::string::npos) << outcome.messages;
    std::vector<std::string> expected = {"in.obj"};
    if (c.written != nullptr) expected.push_back(c.written);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    const std::string listed = c.written != nullptr ? contentOf(c.written) : outcome.data;
    if (c.contains != nullptr) {
      EXPECT_NE(listed.find(c.contains), std::string::npos) << listed;
    }
    EXPECT_EQ(contentOf("in.obj"), twoTriangles);
    if (c.written != nullptr) fs::remove(c.written);
  }
}

// A run whose input is on a disk in memory reads it there and lists what
// it found: the folder holds no such file, and nothing is written to it.
TEST_F(FileRunFolder, ReadsItsInputFromTheDiskItIsGiven) {
  MemoryDisk disk;
  disk.put("memory.obj", twoTriangles);
  const Outcome listed = run("memory.obj --parts", &disk);
  EXPECT_EQ(listed.status, 0) << listed.messages;
  EXPECT_NE(listed.data.find("  AutoPart00001   1\n  lid             1\n"), std::string::npos)
      << listed.data;
  EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
  const Outcome missing = run("in.obj --parts", &disk);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.messages.find("in.obj: cannot open: No such file or directory"),
            std::string::npos)
      << missing.messages;
}

// The report's entry is made only when --report asks for it: what the run
// found, or the status and message it ended with; the report itself is the
// call's to write.
TEST_F(FileRunFolder, GivesItsReportEntryWhenAsked) {
  const struct {
    const char* line;
    const char* entry;  // the start of the entry; empty: none
    bool whole;         // `entry` is the whole of it
  } cases[] = {
      {"in.obj --report r.json",
       "{\"version\": 2, \"input\": \"in.obj\", \"format\": \"OBJ\", \"output\": null, "
       "\"status\": 0,",
       false},
      {"in.obj -o out.obj --report r.csv --report-format csv",
       "in.obj,1,AutoPart00001,1,1,3,0,0,0,1,1,0,", false},
      {"in.obj -o out.obj", "", true},
      {"in.obj --layers 5 --report r.json",
       "{\"version\": 2, \"input\": \"in.obj\", \"status\": 2, \"message\": \"in.obj: --layers 5: "
       "no polygon is on these layers; its polygons are on layer 1\"}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome outcome = run(c.line);
    if (c.whole) {
      EXPECT_EQ(outcome.entry, c.entry);
    } else {
      EXPECT_EQ(outcome.entry.rfind(c.entry, 0), 0u) << outcome.entry;
    }
    EXPECT_FALSE(fs::exists("r.json") || fs::exists("r.csv"));
    fs::remove("out.obj");
  }
}

// --in-place replaces the input with its result, and leaves a file whose
// names the run would not change as it was, untouched.
TEST_F(FileRunFolder, InPlaceReplacesOnlyWhatChanges) {
  const Outcome first = run("in.obj --in-place");
  EXPECT_EQ(first.status, 0) << first.messages;
  EXPECT_NE(first.messages.find("autoparts: written to in.obj\n"), std::string::npos)
      << first.messages;
  const std::string named = contentOf("in.obj");
  EXPECT_NE(named.find("g AutoPart00001\n"), std::string::npos) << named;
  const auto time = fs::last_write_time("in.obj");

  const Outcome second = run("in.obj --in-place");
  EXPECT_EQ(second.status, 0) << second.messages;
  EXPECT_NE(second.messages.find("autoparts: in.obj: nothing to change; the file is left "
                                 "untouched\n"),
            std::string::npos)
      << second.messages;
  EXPECT_EQ(contentOf("in.obj"), named);
  EXPECT_EQ(fs::last_write_time("in.obj"), time);
  EXPECT_EQ(files(), std::vector<std::string>{"in.obj"});
}

}  // namespace

}  // namespace tool
