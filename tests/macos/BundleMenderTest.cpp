// The mender on the linker's own output for the module, as the build links
// it (the file beside the bundle, `.linked`): it gives the bundle the build
// ships, and refuses what it was not made for, a bundle mended already
// included, whose operands a second pass would rebase twice.
#include "macos/BundleMender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file offset of section `name`'s contents in `bytes` (a section of __TEXT), or 0.
size_t contents(const Bytes& bytes, const char* name) {
  uint32_t count, at = 28;
  std::memcpy(&count, &bytes[16], 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t kind, size, sections;
    std::memcpy(&kind, &bytes[at], 4);
    std::memcpy(&size, &bytes[at + 4], 4);
    std::memcpy(&sections, &bytes[at + 48], 4);
    for (uint32_t s = 0; kind == 1 && s < sections; ++s) {
      const uint32_t header = at + 56 + s * 68;
      uint32_t offset;
      std::memcpy(&offset, &bytes[header + 40], 4);
      if (std::strncmp(reinterpret_cast<const char*>(&bytes[header]), name, 16) == 0) return offset;
    }
    at += size;
  }
  return 0;
}

}  // namespace

TEST(BundleMender, MendsTheLinkersBundleIntoTheOneTheBuildShips) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  Bytes bundle = readFile(AUTOPARTS_MAC_BUNDLE_FILE ".linked");
  ASSERT_GT(bundle.size(), 4096u);
  std::string error;
  ASSERT_TRUE(macos::BundleMender::mend(&bundle, &error)) << error;
  EXPECT_EQ(bundle, readFile(AUTOPARTS_MAC_BUNDLE_FILE));
}

TEST(BundleMender, RefusesWhatItWasNotMadeFor) {
  if (*AUTOPARTS_MAC_BUNDLE_FILE == '\0') GTEST_SKIP() << "no Mac bundle this build can use";
  const Bytes linked = readFile(AUTOPARTS_MAC_BUNDLE_FILE ".linked");
  ASSERT_NE(contents(linked, "__stubs"), 0u);
  struct Case {
    const char* what;
    std::function<void(Bytes*)> change;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"another CPU", [](Bytes* b) { (*b)[4] = 18; }, "not a 32-bit i386 Mach-O bundle"},
      {"cut short in its load commands", [](Bytes* b) { b->resize(100); },
       "load commands cut short"},
      {"a stub that is not jmp *slot", [](Bytes* b) { (*b)[contents(*b, "__stubs") + 7] = 0x90; },
       "a stub of __stubs is not jmp *slot"},
      {"a stub helper without its head",
       [](Bytes* b) { (*b)[contents(*b, "__stub_helper")] = 0x90; },
       "__stub_helper does not begin with"},
      {"a bundle mended already",
       [](Bytes* b) {
         std::string ignored;
         macos::BundleMender::mend(b, &ignored);
       },
       "already mended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bundle = linked;
    c.change(&bundle);
    std::string error;
    EXPECT_FALSE(macos::BundleMender::mend(&bundle, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}
