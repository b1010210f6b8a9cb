// WorkingFolder: a fresh, empty folder of one test case, made the working
// folder while the case runs, as the tool runs in the user's.
//
// Its name holds the process and the running case, so cases and test
// processes run side by side never share one. When the object goes, the
// working folder is the one before again and the folder goes with all in it;
// a leftover that cannot be removed fails no case.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class WorkingFolder {
 public:
  // Makes TEMP/PREFIX-PID-CASE afresh (removing one left over) and enters it;
  // throws std::filesystem::filesystem_error when it cannot.
  explicit WorkingFolder(const std::string& prefix);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // The folder, absolute.
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;  // the case's own folder; the working folder while this lives
  std::filesystem::path start_;   // the working folder before, entered again at the end
};

}  // namespace testsupport
