/*
 * Runs shell text as a child process and hands back its output and exit status. ToolProcess turns
 * arguments into one command line that enters a folder and calls the built tool with the built
 * module, and the fixture gives each test such a folder and passes it along. Every run ends in
 * runLine(), which the two runShell functions reach with different redirections of standard error.
 */
#include "tests/support/ToolProcess.h"

#include "tests/support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Runs the shell command line `line` and reads its standard output.
ToolRun runLine(const std::string& line) {
  ToolRun run;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  // Read to the end, so the child never blocks on a full pipe.
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // The status is that of the shell popen started; a shell ended by a signal leaves -1.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace

ToolRun runShell(const std::string& command) {
  // The redirection binds to the last command of the text alone, so a text of several commands has
  // to be grouped first, as shell() does.
  return runLine(command + " 2>&1");
}

ToolRun runShellOutputOnly(const std::string& command) {
  return runLine(command + " 2>/dev/null");
}

ToolProcess::ToolProcess(fs::path folder) : folder_(std::move(folder)) {}

ToolRun ToolProcess::run(const std::string& arguments) const {
  return runShell(command(arguments));
}

ToolRun ToolProcess::runOutputOnly(const std::string& arguments) const {
  return runShellOutputOnly(command(arguments));
}

std::string ToolProcess::command(const std::string& arguments) const {
  std::string command;
  // The && keeps the tool from running elsewhere when the folder cannot be entered. The single
  // quotes allow blanks in a path, but not a single quote.
  if (!folder_.empty()) command = "cd '" + folder_.string() + "' && ";
  return command + "'" + toolPath() + "' --module '" + modulePath() + "' " + arguments;
}

const char* ToolProcess::toolPath() {
  return AUTOPARTS_TOOL_PATH;
}
const char* ToolProcess::modulePath() {
  return builtModulePath();
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void ToolFolderTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised suites and cases have a '/' in their names: keep one level.
  std::string name = std::string("autoparts-") + std::to_string(::getpid()) + "-" +
                     info->test_suite_name() + "-" + info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  folder_ = fs::path(testing::TempDir()) / name;
  fs::remove_all(folder_);
  fs::create_directories(folder_);
}

void ToolFolderTest::TearDown() {
  fs::remove_all(folder_);
}

std::string ToolFolderTest::put(const std::string& name, const std::string& bytes) const {
  const fs::path file = folder_ / name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // a command is given the path.
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

std::string ToolFolderTest::path(const std::string& name) const {
  return (folder_ / name).string();
}

std::vector<std::string> ToolFolderTest::files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ToolRun ToolFolderTest::autoparts(const std::string& arguments) const {
  return ToolProcess(folder_).run(arguments);
}

ToolRun ToolFolderTest::autopartsOutput(const std::string& arguments) const {
  return ToolProcess(folder_).runOutputOnly(arguments);
}

std::string ToolFolderTest::tool() {
  return std::string("'") + ToolProcess::toolPath() + "' --module '" + ToolProcess::modulePath() +
         "'";
}

ToolRun ToolFolderTest::shell(const std::string& text) const {
  // The shell needs the ';' before the closing brace to end the last command.
  return runShell("cd '" + folder_.string() + "' && { " + text + "; }");
}

}  // namespace testsupport
