// FileRunFolder: the fixture of the tests that drive one input file's run in
// the test process: a folder of its own holding in.obj, the built plug-in,
// and a run of a command line's first input as the tool's main runs it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "standin/Module.h"
#include "tests/support/CommandLine.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkingFolder.h"
#include "threads/ThreadPool.h"
#include "tool/files/Disk.h"
#include "tool/run/FileRun.h"
#include "tool/run/Messages.h"
#include "tool/run/OutputPlan.h"

namespace tool {

namespace fs = std::filesystem;

// Two triangles apart, the second named by its user:
//
//   2            5
//   | \        / |
//   0--1      3--4     (group "lid")
//
// The run names the first AutoPart00001 and keeps "lid".
const char* const twoTriangles =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 3 0 0\nv 4 0 0\nv 4 1 0\n"
    "f 1 2 3\ng lid\nf 4 5 6\n";

// The run's folder, with in.obj, as the tool runs in the user's.
class FileRunFolder : public testing::Test {
 protected:
  // The case's folder is made under `folder` in the system's temporary one.
  explicit FileRunFolder(const char* folder = "autoparts-filerun") : folderName_(folder) {}

  void SetUp() override {
    folder_.emplace(folderName_);
    std::ofstream("in.obj", std::ios::binary) << twoTriangles;
    module_ = testsupport::loadBuiltModule();
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { folder_.reset(); }

  // What one file's run did.
  struct Outcome {
    int status = -1;
    std::string messages;  // what it told on its standard error
    std::string data;      // what it listed on its standard output
    std::string entry;     // its entry of --report
  };

  // Runs the first input of the command line `line` (words apart by blanks),
  // its input opened on `disk` (null: the system's).
  Outcome run(const std::string& line, Disk* disk = nullptr) const {
    const testsupport::CommandLine words(line);
    Outcome outcome;
    const tool::Outcome<Options> parsed = parseOptions(words.argc(), words.argv());
    if (!parsed) {
      ADD_FAILURE() << parsed.failure().message;
      return outcome;
    }
    const Options& options = *parsed;
    tool::Outcome<OutputPlan> planned = OutputPlan::make(options);
    if (!planned) {
      ADD_FAILURE() << planned.failure().message;
      return outcome;
    }
    const OutputPlan& plan = *planned;
    std::ostringstream messages;
    std::ostringstream data;
    threads::ThreadPool pool(FileRun::poolWorkersOf(options));
    FileRun file(options, plan, *module_, 0, messages, data, pool, disk);
    beforeRun();
    tool::Outcome<std::string> ran = file.run();
    afterRun();
    // A failure is printed as the tool's caller prints it.
    outcome.status = ran ? int{exitSuccess} : fail(messages, ran.failure());
    outcome.messages = messages.str();
    outcome.data = data.str();
    outcome.entry = ran ? std::move(*ran) : FileRun::failedEntry(options, 0, ran.failure());
    return outcome;
  }

  // The bytes of `file`; empty when there is none.
  static std::string contentOf(const char* file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in the run's folder, sorted.
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
      if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(".").string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Called just before and after the file's run, once its options, plan and
  // pool are made: for a case that acts on the run alone.
  virtual void beforeRun() const {}
  virtual void afterRun() const {}

  const char* folderName_;                            // the name of each case's folder
  std::optional<testsupport::WorkingFolder> folder_;  // this case's own, entered while it runs
  std::unique_ptr<standin::Module> module_;           // the built plug-in
};

}  // namespace tool
