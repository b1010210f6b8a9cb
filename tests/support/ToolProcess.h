// The built autoparts tool run as a child process, for the tests that
// check it end to end: what it writes, what it says, its exit status.
// Spawned the POSIX way (a shell and a pipe), so it is left out of the
// Windows build, whose tool tests compare results with Linux's instead.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// What a finished child process left behind.
struct ToolRun {
  int status = -1;     // exit status, or -1 when it did not exit normally
  std::string output;  // standard output and error together, in the order written
};

// Runs `command` with /bin/sh, its standard error joined to its standard
// output, and waits for it to end. A shell that cannot be started gives
// status -1 and no output.
ToolRun runShell(const std::string& command);
// The same with standard output alone in `output`; standard error is dropped.
ToolRun runShellOutputOnly(const std::string& command);

// The built tool with the built module: every run is
// `autoparts --module MODULE ARGUMENTS` in `folder`.
class ToolProcess {
 public:
  // `folder` empty: the runs start in this process's working folder.
  explicit ToolProcess(std::filesystem::path folder = {});

  // `arguments` is shell text, so paths that may hold blanks come quoted.
  ToolRun run(const std::string& arguments) const;
  // The same with standard output alone in the run's output.
  ToolRun runOutputOnly(const std::string& arguments) const;

  // The tool and module the build made, as absolute paths.
  static const char* toolPath();
  static const char* modulePath();

 private:
  std::string command(const std::string& arguments) const;  // the shell text of a run

  std::filesystem::path folder_;  // where runs start; empty: inherited
};

// All the bytes of the file at `path`; empty when it cannot be read.
std::string slurp(const std::filesystem::path& path);

// A fixture with a fresh folder per test for inputs and outputs. Its name
// holds the process id and the test's name, since ctest runs the cases of
// one binary side by side, and several build folders share the temporary
// folder. The folder is removed after the test.
class ToolFolderTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to `name` in the folder; returns the file's path.
  std::string put(const std::string& name, const std::string& bytes) const;
  // The path of `name` in the folder, whether it exists or not.
  std::string path(const std::string& name) const;
  // The names in the folder, sorted, to show that nothing else was left behind.
  std::vector<std::string> files() const;
  // Runs the tool in the folder with `arguments` (shell text).
  ToolRun autoparts(const std::string& arguments) const;
  // The same, with only what the tool writes to standard output.
  ToolRun autopartsOutput(const std::string& arguments) const;
  // The built tool with the built module, as shell text for shell().
  static std::string tool();
  // Runs shell text in the folder; standard error of the whole text is
  // collected, so the text may redirect the tool's standard streams.
  ToolRun shell(const std::string& text) const;

  std::filesystem::path folder_;  // this test's own folder, removed afterwards
};

}  // namespace testsupport
