// FolderDescriptor: the calls on names in a folder held open by its
// descriptor, for OutputFolder, so that the folder a name is in cannot be
// swapped for another between the calls. POSIX only: on Windows each call
// fails with ENOSYS and the calls by path (Paths) stand in. The status of
// a name in it is FileStatus::in, a new file in it UniqueFile::createIn.
#pragma once

#include <string>

#include "tool/files/Failure.h"

namespace tool {

class FolderDescriptor {
 public:
  // A descriptor on the folder at `path` that names it for the calls below
  // (-1 with errno set); the caller closes it.
  static int open(const std::string& path);
  // Removes `name` in `folder`; false with errno set when it cannot be.
  static bool remove(int folder, const std::string& name);
  // Renames `from` onto `to` in `folder`, replacing an existing `to`. A
  // Failure of the run (status 1) whose message is the system's reason
  // alone: the caller names the file.
  static Outcome<void> replace(int folder, const std::string& from, const std::string& to);
};

}  // namespace tool
