// MemoryDisk: a Disk whose files are bytes in memory, for tests: a reader,
// or a whole read of a document, fed a file without the disk, and a file
// that changes or cannot be read again while it is open.
//
// A file put here is regular (rereadable) unless put as a stream; "-"
// opens the file put under that name as standard input. An open input
// reads the file's bytes as they are at each read, as a descriptor reads
// a file written in place. Used from one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tool/files/Disk.h"

namespace tool {

class MemoryDisk : public Disk {
 public:
  // One file: its bytes and what a read of it meets.
  struct File {
    std::string bytes;        // the content
    bool stream = false;      // read once, as a pipe is
    int64_t modified = 0;     // the modification time its status gives
    uint64_t index = 0;       // its identity on this disk, unique to it
    std::string readFailure;  // not empty: every read fails with this reason
  };

  // Puts a regular file holding `bytes` at `path`, or, when one is there
  // (open or not), writes `bytes` over it in place with a later time.
  void put(const std::string& path, std::string bytes);
  // Puts a stream holding `bytes` at `path` (standard input at "-").
  void putStream(const std::string& path, std::string bytes);
  // From now on every read of the file at `path`, through the inputs open
  // on it too, fails with the system's reason `reason` ("Bad file
  // descriptor", as a descriptor open for writing only gives); going back
  // to its start still works. The file must have been put.
  void failReads(const std::string& path, std::string reason);

  // A failure "PATH: cannot open: No such file or directory" for a path
  // nothing was put at.
  Outcome<std::shared_ptr<InputFile>> open(const std::string& path) override;

 private:
  File& fileAt(const std::string& path);

  std::map<std::string, std::shared_ptr<File>> files_;  // by path; shared with open inputs
  uint64_t writes_ = 0;                                 // puts so far: times and identities
};

}  // namespace tool
