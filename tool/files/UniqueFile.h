// UniqueFile: a new file under a name no other file has (mkstemp's work),
// by path or in a folder held open, for the temporaries of the outputs.
#pragma once

#include <string>

namespace tool {

class UniqueFile {
 public:
  // Creates a new file from `pattern`, whose last six characters are
  // XXXXXX and become unique ones: its descriptor, open for writing, or -1
  // with errno set.
  static int create(std::string* pattern);
  // As create(), the name `pattern` in the folder open at `folder`
  // (FolderDescriptor); POSIX only: on Windows it fails with ENOSYS.
  static int createIn(int folder, std::string* pattern);
};

}  // namespace tool
