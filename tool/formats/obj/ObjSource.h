// ObjSource: the bytes an OBJ document was read from, and what they were,
// so that the passes after reading (the positions, the strokes, writing)
// can read them again and tell whether they are still the bytes read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tool/files/InputFile.h"

namespace tool {

struct ObjSource {
  std::string name;                  // the path, or the name given with the bytes
  std::shared_ptr<InputFile> input;  // the file read, read again; null: `bytes`
  bool released = false;             // `input` was let go: nothing can be read again
  std::string owned;                 // the bytes, when the document holds them itself
  const char* bytes = nullptr;       // the input when `input` is null (`owned` or the caller's)
  size_t size = 0;                   // input size in bytes
  int64_t modified = 0;              // the file's modification time (ns) when read
  uint64_t contentHash = 0;          // ContentHash of the file's bytes as first read
};

}  // namespace tool
