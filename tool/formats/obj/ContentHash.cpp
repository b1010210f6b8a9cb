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
  // The whole blocks with the lanes in registers (the bytes may alias the state).
  uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
  for (; size >= blockBytes; at += blockBytes, size -= blockBytes) {
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = rotated((lanes[lane] ^ word(at + 8 * lane)) * multiplier, 29);
    }
  }
  for (int lane = 0; lane < 4; ++lane) lanes_[lane] = lanes[lane];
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
