// MemorySource: bytes already in memory, as a ByteSource; it never fails.
#pragma once

#include <cstddef>
#include <string_view>

#include "tool/files/ByteSource.h"

namespace tool {

class MemorySource : public ByteSource {
 public:
  // Hands out `bytes`, which must outlive the source, from their start.
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}

  Outcome<size_t> read(char* buffer, size_t capacity) override;

  // Bytes not handed out yet.
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;  // the whole input; the caller's
  size_t at_ = 0;           // bytes handed out so far, at most bytes_.size()
};

}  // namespace tool
