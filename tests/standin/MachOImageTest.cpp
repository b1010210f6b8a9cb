// The stand-in host's Mach-O loader on the Mac OS X i386 bundle built here
// and on copies of it damaged one way each: the bundle loads and shows its
// exports; every damaged copy gets a message naming its fault, never a
// crash.
#include "standin/MachOImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/ModuleDescriptor.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes builtBundle() {
  std::ifstream file(AUTOPARTS_MAC_BUNDLE_FILE, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t word(const Bytes& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void setWord(Bytes* bytes, size_t offset, uint32_t value) {
  std::memcpy(bytes->data() + offset, &value, 4);
}

// The offset of the first load command of kind `kind`, or 0.
size_t command(const Bytes& bytes, uint32_t kind) {
  size_t at = 28;
  for (uint32_t i = 0; i < word(bytes, 16); ++i, at += word(bytes, at + 4)) {
    if (word(bytes, at) == kind) return at;
  }
  return 0;
}

// The offset of the section header named `name` in segment `segment`, or 0.
size_t section(const Bytes& bytes, const char* segment, const char* name) {
  size_t at = 28;
  for (uint32_t i = 0; i < word(bytes, 16); ++i, at += word(bytes, at + 4)) {
    if (word(bytes, at) != 0x1) continue;
    for (uint32_t s = 0; s < word(bytes, at + 48); ++s) {
      const size_t header = at + 56 + s * 68;
      if (std::strncmp(reinterpret_cast<const char*>(&bytes[header]), name, 16) == 0 &&
          std::strncmp(reinterpret_cast<const char*>(&bytes[header + 16]), segment, 16) == 0)
        return header;
    }
  }
  return 0;
}

constexpr uint32_t dyldInfoOnly = 0x80000022;

std::string writeCopy(const std::string& name, const Bytes& bytes) {
  const std::string path = ::testing::TempDir() + "macho-" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace

TEST(MachOImage, LoadsTheBuiltBundleAndFindsItsTwoExportsAlone) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  std::string error;
  auto image = standin::MachOImage::load(AUTOPARTS_MAC_BUNDLE_FILE, &error);
  ASSERT_NE(image, nullptr) << error;
  const auto* descriptor = static_cast<const st_ModuleDescriptor*>(image->symbol("_mod_descrip"));
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->sync, MOD_SYNC);
  EXPECT_EQ(descriptor->machine, MOD_MACHINE_MACOSX_I386);
  // The rebased pointers lead into the image: the server's name reads back.
  EXPECT_STREQ(descriptor->servers[0].name, "VeskAutoParts");
  const auto* names = static_cast<const uint32_t*>(image->symbol("UserNames"));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names[0], 0u);
  EXPECT_EQ(names[1], 0u);
  for (const char* absent : {"Startup", "ServerDesc", "mod_descri", "_mod_descripX", ""}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(image->symbol(absent), nullptr);
  }
}

TEST(MachOImage, TellsMachOFilesFromOthers) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  EXPECT_TRUE(standin::MachOImage::isMachO(AUTOPARTS_MAC_BUNDLE_FILE));
  EXPECT_FALSE(standin::MachOImage::isMachO(writeCopy("elf", {0x7f, 'E', 'L', 'F', 1, 1})));
  EXPECT_FALSE(standin::MachOImage::isMachO("/nonexistent/VeskAutoPartsMac"));
}

TEST(MachOImage, RefusesADamagedBundleWithItsFault) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes bundle = builtBundle();
  ASSERT_GT(bundle.size(), 4096u);
  const size_t info = command(bundle, dyldInfoOnly);
  ASSERT_NE(info, 0u);
  struct Case {
    const char* what;
    std::function<void(Bytes*)> damage;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"truncated in the header", [](Bytes* b) { b->resize(20); }, "cut short in its header"},
      {"truncated in the load commands", [](Bytes* b) { b->resize(200); },
       "run past the end of the file"},
      {"truncated in __LINKEDIT", [&](Bytes* b) { b->resize(word(bundle, info + 8) + 8); },
       "outside the file"},
      {"another CPU (PowerPC)", [](Bytes* b) { setWord(b, 4, 18); }, "CPU type 18, not i386"},
      {"a dynamic library, not a bundle", [](Bytes* b) { setWord(b, 12, 6); }, "not a bundle"},
      {"an import it cannot stand in for",
       [](Bytes* b) {
         // Every occurrence of the name, in the bind streams and the string table.
         const char name[] = "_strncmp";
         for (size_t at = 0; at + sizeof name <= b->size(); ++at) {
           if (std::memcmp(&(*b)[at], name, sizeof name) == 0) (*b)[at + 7] = 'X';
         }
       },
       "imports _strncmX from /usr/lib/libSystem.B.dylib, which this host cannot stand in for"},
      {"a rebase outside every segment",
       [&](Bytes* b) {
         // The stream's first segment-and-offset opcode names segment 9.
         const size_t rebases = word(bundle, info + 8);
         size_t at = rebases;
         while (((*b)[at] & 0xf0) != 0x20) ++at;
         (*b)[at] = 0x29;
       },
       "lies outside every segment"},
      {"a text rebase in an unflagged section",
       [](Bytes* b) {
         for (const char* name : {"__stubs", "__stub_helper"}) {
           const size_t header = section(*b, "__TEXT", name);
           setWord(b, header + 56, word(*b, header + 56) & ~0x100u);
         }
       },
       "in read-only __TEXT lies in no section flagged S_ATTR_LOC_RELOC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = bundle;
    c.damage(&damaged);
    std::string error;
    auto image = standin::MachOImage::load(writeCopy(c.what, damaged), &error);
    EXPECT_EQ(image, nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

namespace {

// The bytes of a ULEB128 number.
Bytes uleb(uint64_t value) {
  Bytes bytes;
  do {
    const auto low = static_cast<uint8_t>(value & 0x7f);
    value >>= 7;
    bytes.push_back(static_cast<uint8_t>(value != 0 ? low | 0x80 : low));
  } while (value != 0);
  return bytes;
}

Bytes joined(std::initializer_list<Bytes> pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// A copy of `bundle` whose stream at the file offset in the dyld
// information's word `field` (0 rebases, 2 binds) begins with `stream`.
Bytes withStream(const Bytes& bundle, size_t info, size_t field, const Bytes& stream) {
  Bytes damaged = bundle;
  const size_t at = word(bundle, info + 8 + 4 * field);
  std::copy(stream.begin(), stream.end(), damaged.begin() + static_cast<std::ptrdiff_t>(at));
  return damaged;
}

void expectRefused(const std::string& name, const Bytes& damaged, const char* expected) {
  std::string error;
  auto image = standin::MachOImage::load(writeCopy(name, damaged), &error);
  EXPECT_EQ(image, nullptr);
  EXPECT_NE(error.find(expected), std::string::npos) << error;
}

}  // namespace

// Offsets that an opcode moves round past 2^64 (or 2^32) land before the
// segment they name, or on the same word for ever: each is a refusal.
TEST(MachOImage, RefusesRebasesAndBindsThatWrapRoundOutsideTheirSegment) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes bundle = builtBundle();
  const size_t info = command(bundle, dyldInfoOnly);
  ASSERT_NE(info, 0u);
  const Bytes minusTwo = uleb(UINT64_MAX - 1);
  const Bytes memcpyName = {'_', 'm', 'e', 'm', 'c', 'p', 'y', 0};
  struct Case {
    const char* what;
    size_t field;  // 0 rebases, 2 binds
    Bytes stream;
    const char* expected;
  };
  const Case cases[] = {
      // pointer; __DATA at 0; add 2^64-2; rebase once; done
      {"a rebase two bytes before __DATA", 0,
       joined({{0x11, 0x21, 0x00, 0x30}, minusTwo, {0x51, 0}}), "lies outside every segment"},
      // pointer; __DATA at 0; rebase 2^64-1 times, skipping 2^64-4 bytes (a step of 0)
      {"rebases that step round to the same word", 0,
       joined({{0x11, 0x21, 0x00, 0x80}, uleb(UINT64_MAX), uleb(UINT64_MAX - 3), {0}}),
       "lies outside every segment"},
      // pointer; __DATA at a number of 71 bits whose low 64 are 0; rebase once; done
      {"a rebase offset past 64 bits",
       0,
       {0x11, 0x21, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x51, 0},
       "a number past 64 bits"},
      // libSystem; _memcpy; pointer; __DATA at 0; add 2^64-2; bind; done
      {"a bind two bytes before __DATA", 2,
       joined({{0x11, 0x40}, memcpyName, {0x51, 0x71, 0x00, 0x80}, minusTwo, {0x90, 0}}),
       "lies outside every segment"},
      // libSystem; _memcpy; pointer; __DATA at 0; bind 2^64-1 times, skipping 2^64-4 bytes
      {"binds that step round to the same word", 2,
       joined({{0x11, 0x40},
               memcpyName,
               {0x51, 0x71, 0x00, 0xc0},
               uleb(UINT64_MAX),
               uleb(UINT64_MAX - 3),
               {0}}),
       "lies outside every segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRefused(c.what, withStream(bundle, info, c.field, c.stream), c.expected);
  }
}

// A load command smaller than its kind's fields would have them read from
// the next command or from past the commands' end.
TEST(MachOImage, RefusesALoadCommandShorterThanItsKind) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes bundle = builtBundle();
  const size_t last = command(bundle, 0x29);  // LC_DATA_IN_CODE, 16 bytes
  ASSERT_NE(last, 0u);
  ASSERT_EQ(word(bundle, last + 4), 16u);
  const struct {
    const char* what;
    uint32_t kind;
  } cases[] = {{"a segment of 16 bytes", 0x1},
               {"dyld information of 16 bytes", dyldInfoOnly},
               {"a library of 16 bytes", 0xc}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = bundle;
    setWord(&damaged, last, c.kind);
    expectRefused(c.what, damaged, "load command 11 is too short for its kind");
  }
}

// Segments that share addresses would have one's bytes and protection
// laid over the other's.
TEST(MachOImage, RefusesOverlappingSegments) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes bundle = builtBundle();
  ASSERT_EQ(word(bundle, 28), 0x1u);  // __TEXT first, at 0, 0x2000 bytes; __DATA at 0x2000
  ASSERT_EQ(word(bundle, 28 + 28), 0x2000u);
  Bytes damaged = bundle;
  setWord(&damaged, 28 + 28, 0x3000);  // __TEXT over __DATA
  expectRefused("overlapping", damaged, "segments __TEXT and __DATA overlap");
}

// The export trie is walked whole at load, so that a name looked up later
// never follows a node out of it or round a loop.
TEST(MachOImage, RefusesAnExportTrieThatLoopsOrRunsOutsideItself) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes bundle = builtBundle();
  const size_t info = command(bundle, dyldInfoOnly);
  ASSERT_NE(info, 0u);
  ASSERT_GE(word(bundle, info + 44), 8u);  // the trie's size
  const struct {
    const char* what;
    Bytes root;  // the trie's first bytes
    const char* expected;
  } cases[] = {
      // no terminal; one edge "_" back to the root
      {"an edge back to the root", {0x00, 0x01, '_', 0x00, 0x00}, "reaches one of its nodes twice"},
      // two edges "_a" and "_b" to one node at 10, which has no terminal and no edge
      {"two edges to one node",
       {0x00, 0x02, '_', 'a', 0x00, 0x0a, '_', 'b', 0x00, 0x0a, 0x00, 0x00},
       "reaches one of its nodes twice"},
      // a terminal of 2^32-1 bytes
      {"terminal information past the trie", {0xff, 0xff, 0xff, 0xff, 0x0f}, "runs outside it"},
      // no terminal; one edge "_" to offset 127
      {"a child past the trie", {0x00, 0x01, '_', 0x00, 0x7f}, "runs outside it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectRefused(c.what, withStream(bundle, info, 8, c.root), c.expected);
  }
}

// A command that dyld must understand (LC_REQ_DYLD) and this host does not
// would have the bundle loaded here where dyld refuses it, or its imports
// bound from libraries numbered otherwise.
TEST(MachOImage, RefusesACommandDyldMustUnderstandThatItDoesNot) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes bundle = builtBundle();
  const size_t last = command(bundle, 0x29);    // LC_DATA_IN_CODE
  const size_t library = command(bundle, 0xc);  // LC_LOAD_DYLIB of libSystem
  ASSERT_NE(last, 0u);
  ASSERT_NE(library, 0u);
  const struct {
    const char* what;
    size_t at;
    uint32_t kind;
    const char* expected;
  } cases[] = {
      {"an unknown required command", last, 0x80000029, "load command 11 (0x80000029)"},
      {"a weak library (LC_LOAD_WEAK_DYLIB)", library, 0x80000018, "(0x80000018)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = bundle;
    setWord(&damaged, c.at, c.kind);
    expectRefused(c.what, damaged, c.expected);
  }
}
