// OutputFolder: the folder an output file is written into, held open from
// the moment the call plans its files.
//
// A run reads, works and writes for seconds or minutes; meanwhile the
// folder named on the command line may be renamed and another put in its
// place. Every step on the output's temporary file (made, renamed over the
// target, removed after a failure or by a signal) goes through the
// descriptor opened here (openat, renameat, unlinkat), so it happens in the
// folder that was planned, whatever its name leads to by then. On Windows,
// whose file calls take no folder descriptor, each step names its path.
#pragma once

#include <memory>
#include <string>

#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStatus.h"

namespace tool {

class OutputFolder {
 public:
  // Opens the folder at `path` ("." for the working folder). Null with
  // errno set when it cannot be opened (missing, not a folder).
  static std::shared_ptr<const OutputFolder> open(const std::string& path);
  ~OutputFolder();

  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // The folder as it was named when opened.
  const std::string& path() const { return path_; }
  // The path of the file `name` in it, as messages and path calls name it.
  std::string pathOf(const std::string& name) const;

  // Creates a new file in the folder from `pattern`, a name whose last six
  // characters are XXXXXX and become unique ones, watched by PendingFiles
  // until forget(*slot): its descriptor, open for writing, or -1 with errno set.
  int createWatched(std::string* pattern, int* slot) const;
  // Removes the file `name` of the folder; false with errno set.
  bool remove(const std::string& name) const;
  // Renames `from` onto `to` in the folder, replacing an existing `to`; a
  // Failure of the run (status 1) whose message is the system's reason
  // alone: the caller names the file.
  Outcome<void> replace(const std::string& from, const std::string& to) const;
  // The status of `name` in the folder (through a last link when `follow`);
  // false with errno set when there is none or it cannot be told.
  bool status(const std::string& name, bool follow, FileStatus* status) const;
  // The identity of `name` itself in the folder (not following a link);
  // false when there is none or it cannot be told.
  bool identity(const std::string& name, FileIdentity* identity) const;
  // Whether path() no longer names the folder held open: it was moved or
  // replaced since open(). False on Windows, where none is held.
  bool moved() const;

 private:
  OutputFolder() = default;

  std::string path_;  // as given to open()
  int fd_ = -1;       // open on the folder (O_PATH where the system has it); -1 on Windows
};

}  // namespace tool
