/*
 * Copies out the next bytes of the view at each read, giving 0 once all are handed out.
 */
#include "tool/files/MemorySource.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tool {

Outcome<size_t> MemorySource::read(char* buffer, size_t capacity) {
  assert(capacity > 0 && "a read has room for at least one byte");
  const size_t count = std::min(capacity, left());
  // An empty view may hold a null pointer, which memcpy must not get.
  if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
  at_ += count;
  return count;
}

}  // namespace tool
