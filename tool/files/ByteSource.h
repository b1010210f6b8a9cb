// ByteSource: where a reader takes an input's bytes from, in order, a
// buffer at a time, so that a reader can be fed a file's descriptor or
// bytes already in memory alike (tests feed it bytes without the disk).
//
// A source is read from one thread at a time. It knows no name: the
// reader that asks it knows the file and the place a read failed at, and
// makes the message told from the system's reason the failure gives.
#pragma once

#include <cstddef>

#include "tool/files/Failure.h"

namespace tool {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads the next bytes into `buffer` (room for `capacity` > 0 bytes):
  // as many as fit, fewer only when the input ends (0: it has ended). A
  // Failure of the input (status exitBadInput) whose message is the
  // system's reason alone ("Bad file descriptor") when the bytes cannot be
  // read; what was read before stays handed out.
  virtual Outcome<size_t> read(char* buffer, size_t capacity) = 0;
};

}  // namespace tool
