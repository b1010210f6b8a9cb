// ContentHash: a fingerprint of a byte stream, to tell whether a file read
// twice gave the same bytes both times.
//
// The OBJ document reads its input once to build the mesh and again to
// write it; a file changed in between (even with its size and time set
// back) must not be written from bytes the mesh was not made of. The hash
// does not depend on how the bytes are split into pieces, and a change of
// any one 8-byte word always changes it (each step is a bijection of the
// state). It is not meant to resist a deliberate forgery.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tool {

class ContentHash {
 public:
  // Adds `size` bytes at `bytes` after those added so far.
  void add(const char* bytes, size_t size);
  // The fingerprint of every byte added so far.
  uint64_t value() const;

 private:
  static constexpr size_t blockBytes = 32;  // four lanes of 8 bytes

  void addBlock(const unsigned char* block);

  uint64_t lanes_[4] = {0x243f6a8885a308d3, 0x13198a2e03707344, 0xa4093822299f31d0,
                        0x082efa98ec4e6c89};  // state, one word per lane
  unsigned char carry_[blockBytes] = {};      // bytes of an unfinished block
  size_t carried_ = 0;                        // bytes in carry_, below blockBytes
  uint64_t total_ = 0;                        // bytes added
};

}  // namespace tool
