// SystemDisk: the Disk of the operating system: an input is a descriptor
// opened once (in binary mode, not inherited by child processes) and read
// through it; standard input is read where it is and never closed.
#pragma once

#include <memory>
#include <string>

#include "tool/files/Disk.h"

namespace tool {

class SystemDisk : public Disk {
 public:
  Outcome<std::shared_ptr<InputFile>> open(const std::string& path) override;
};

}  // namespace tool
