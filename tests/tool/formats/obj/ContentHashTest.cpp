// ContentHash: the fingerprint of a byte stream does not depend on how the
// bytes are cut into pieces (the readers and writers add them as they come:
// whole blocks, a block finished from the last piece, a tail carried on),
// and a change of any one byte, or of the length alone, changes it.
#include "tool/formats/obj/ContentHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

namespace {

// 1,000 bytes, each telling its place, so that no two 8-byte words agree.
std::string stream() {
  std::string bytes(1000, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 131 + k / 256);
  return bytes;
}

uint64_t hashOf(const std::string& bytes) {
  ContentHash hash;
  hash.add(bytes.data(), bytes.size());
  return hash.value();
}

}  // namespace

TEST(ContentHash, IsTheSameHoweverTheBytesAreCut) {
  const std::string bytes = stream();
  const uint64_t whole = hashOf(bytes);
  struct Case {
    const char* name;
    std::vector<size_t> pieces;  // sizes in order; the last piece takes the rest
  };
  const Case cases[] = {
      {"byte by byte", std::vector<size_t>(999, 1)},
      {"whole blocks", {32, 64, 320}},
      {"a block finished from the next piece", {31, 1, 33}},
      {"pieces shorter than a block", {5, 7, 3, 20}},
      {"a piece of no bytes between", {40, 0, 17}},
      {"one block short of the whole", {968}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHash hash;
    size_t at = 0;
    for (const size_t size : c.pieces) {
      hash.add(bytes.data() + at, size);
      at += size;
    }
    hash.add(bytes.data() + at, bytes.size() - at);
    EXPECT_EQ(hash.value(), whole);
  }
}

TEST(ContentHash, ChangesWithAnyByteOrTheLength) {
  const std::string bytes = stream();
  const uint64_t whole = hashOf(bytes);
  // A byte of every lane of a block, in the whole blocks and in the tail.
  for (const size_t at : {size_t{0}, size_t{9}, size_t{18}, size_t{27}, size_t{31}, size_t{500},
                          size_t{990}, size_t{999}}) {
    SCOPED_TRACE("byte " + std::to_string(at));
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(hashOf(changed), whole);
  }
  // Zero bytes after the tail are not the padding the tail gets.
  EXPECT_NE(hashOf(bytes + std::string(3, '\0')), whole);
  EXPECT_NE(hashOf(bytes.substr(0, 992) + std::string(8, '\0')), hashOf(bytes.substr(0, 992)));
}

}  // namespace tool
