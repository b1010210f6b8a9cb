#include "tool/files/DescriptorSource.h"

#include <cassert>
#include <cerrno>
#include <cstring>

#include "tool/files/Descriptors.h"

namespace tool {

Outcome<size_t> DescriptorSource::read(char* buffer, size_t capacity) {
  assert(capacity > 0 && "a read has room for at least one byte");
  // Whole buffers past interruptions and short reads, as the contract promises.
  const int64_t got = Descriptors::readFully(fd_, buffer, capacity);
  if (got < 0) return Failure::ofInput(std::strerror(errno));
  return static_cast<size_t>(got);
}

}  // namespace tool
