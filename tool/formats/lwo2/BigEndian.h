// The numbers of an LWO2 file: big-endian 2- and 4-byte words, and point
// indices (VX) that take 2 bytes below 0xFF00 and 4 bytes, marked by a
// first byte of 0xFF, from there on. Shared by the reader and writer and
// by whatever else writes such files.
#pragma once

#include <cstdint>
#include <string>

namespace tool::lwo2 {

constexpr uint32_t longIndexMark = 0xFF;    // VX: first byte of the 4-byte form
constexpr uint32_t longIndexFrom = 0xFF00;  // VX: smallest index written in 4 bytes

// The word at `p`, which must hold 2 (4) readable bytes.
inline uint32_t be16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{u[0]} << 8) | u[1];
}

inline uint32_t be32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}

// Appends the low 16 bits of `v`, or all 32, most significant byte first.
inline void putBe16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
  out->push_back(static_cast<char>(v & 0xFF));
}

inline void putBe32(std::string* out, uint32_t v) {
  putBe16(out, v >> 16);
  putBe16(out, v & 0xFFFF);
}

// Appends a point index (at most 24 bits) in its VX form.
inline void putVx(std::string* out, uint32_t v) {
  if (v < longIndexFrom) return putBe16(out, v);
  putBe32(out, (longIndexMark << 24) | v);
}

}  // namespace tool::lwo2
