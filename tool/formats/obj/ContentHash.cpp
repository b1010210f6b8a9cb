#include "tool/formats/obj/ContentHash.h"

#include <cstring>

namespace tool {

namespace {

constexpr uint64_t multiplier = 0x9e3779b97f4a7c15;  // odd, so multiplying is a bijection

uint64_t rotated(uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

// Eight bytes as a little-endian word, whatever the machine's byte order.
uint64_t word(const unsigned char* bytes) {
  uint64_t value = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(&value, bytes, sizeof value);
#else
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
#endif
  return value;
}

}  // namespace

void ContentHash::addBlock(const unsigned char* block) {
  for (int lane = 0; lane < 4; ++lane) {
    lanes_[lane] = rotated((lanes_[lane] ^ word(block + 8 * lane)) * multiplier, 29);
  }
}

void ContentHash::add(const char* bytes, size_t size) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  total_ += size;
  // First complete a block left from the last piece.
  if (carried_ > 0) {
    const size_t taken = size < blockBytes - carried_ ? size : blockBytes - carried_;
    std::memcpy(carry_ + carried_, at, taken);
    carried_ += taken;
    at += taken;
    size -= taken;
    if (carried_ < blockBytes) return;
    addBlock(carry_);
    carried_ = 0;
  }
  // The whole blocks with the lanes in registers, each its own variable (the
  // bytes may alias the state; kept in an array, GCC stores each lane back
  // every block and the four chains wait on the stores).
  uint64_t lane0 = lanes_[0];
  uint64_t lane1 = lanes_[1];
  uint64_t lane2 = lanes_[2];
  uint64_t lane3 = lanes_[3];
  for (; size >= blockBytes; at += blockBytes, size -= blockBytes) {
    lane0 = rotated((lane0 ^ word(at)) * multiplier, 29);
    lane1 = rotated((lane1 ^ word(at + 8)) * multiplier, 29);
    lane2 = rotated((lane2 ^ word(at + 16)) * multiplier, 29);
    lane3 = rotated((lane3 ^ word(at + 24)) * multiplier, 29);
  }
  lanes_[0] = lane0;
  lanes_[1] = lane1;
  lanes_[2] = lane2;
  lanes_[3] = lane3;
  std::memcpy(carry_, at, size);
  carried_ = size;
}

uint64_t ContentHash::value() const {
  ContentHash last = *this;
  // The unfinished block, zero-padded, and the length, so that padding tells.
  if (last.carried_ > 0) {
    std::memset(last.carry_ + last.carried_, 0, blockBytes - last.carried_);
    last.addBlock(last.carry_);
  }
  uint64_t value = last.total_ * multiplier;
  for (const uint64_t lane : last.lanes_) value = rotated((value ^ lane) * multiplier, 31);
  return value;
}

}  // namespace tool
