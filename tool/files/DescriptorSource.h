// DescriptorSource: the bytes of an open file descriptor from its current
// position on, as a ByteSource.
#pragma once

#include <cstddef>

#include "tool/files/ByteSource.h"

namespace tool {

class DescriptorSource : public ByteSource {
 public:
  // Reads `fd`, which stays open (not owned) and outlives the source.
  explicit DescriptorSource(int fd) : fd_(fd) {}

  Outcome<size_t> read(char* buffer, size_t capacity) override;

 private:
  int fd_;  // open for reading; the caller's
};

}  // namespace tool
