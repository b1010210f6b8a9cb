// FileIdentity: which file a name or a descriptor stands for, whatever the
// spelling: the device and inode number (on Windows the volume serial
// number and the file index, which the C runtime's stat does not give).
#pragma once

#include <cstdint>
#include <string>

namespace tool {

struct FileIdentity {
  uint64_t device = 0;  // the device, or volume, holding the file
  uint64_t index = 0;   // the file's number on it

  bool operator==(const FileIdentity& other) const {
    return device == other.device && index == other.index;
  }

  // The identity of the file or folder at `path`, through symbolic links;
  // false when there is none or it cannot be told.
  static bool of(const std::string& path, FileIdentity* identity);
  // The identity of the file open at `fd`; false when it cannot be told.
  static bool of(int fd, FileIdentity* identity);
};

}  // namespace tool
