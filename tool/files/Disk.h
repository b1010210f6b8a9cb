// Disk: what the readers and the run ask of the disk for an input: to open
// it by name and hand out its bytes, its status and identity, and to read
// it again. SystemDisk is the system's; MemoryDisk holds files in memory,
// so that a reader or a whole read can be tested without the disk.
#pragma once

#include <memory>
#include <string>

#include "tool/files/Failure.h"
#include "tool/files/InputFile.h"

namespace tool {

class Disk {
 public:
  virtual ~Disk() = default;

  // Opens `path` for reading (InputFile::standardInputName: standard
  // input). The input, which may outlive the disk, or a failure of the
  // input ("PATH: cannot open: REASON", "standard input: cannot read:
  // REASON") when it cannot be opened or told.
  virtual Outcome<std::shared_ptr<InputFile>> open(const std::string& path) = 0;
};

}  // namespace tool
