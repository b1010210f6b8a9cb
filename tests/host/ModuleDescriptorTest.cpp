// The records the host reads out of a loaded module, laid out as the host's
// compiler lays them out: with 8-byte pointers on Windows x64 (and 64-bit
// Linux), with 4-byte pointers on Mac OS X i386 (and 32-bit Linux). A field
// that moves, widens or gains padding makes the host read garbage.
#include <gtest/gtest.h>

#include <cstddef>

#include "host/ModuleDescriptor.h"

namespace {

struct FieldCase {
  const char* field;
  size_t offset;  // as compiled here
  size_t with4;   // with 4-byte pointers
  size_t with8;   // with 8-byte pointers
};

size_t forThisWidth(size_t with4, size_t with8) {
  return sizeof(void*) == 4 ? with4 : with8;
}

}  // namespace

//   descriptor, 4-byte pointers        descriptor, 8-byte pointers
//   0 sync  4 version  8 machine       0 sync  4 version  8 machine  12 pad
//   12 startup 16 shutdown 20 servers  16 startup 24 shutdown 32 servers
//   size 24                            size 40
TEST(ModuleDescriptorLayout, DescriptorFieldsSitWhereTheHostReadsThem) {
  const FieldCase cases[] = {
      {"sync", offsetof(st_ModuleDescriptor, sync), 0, 0},
      {"version", offsetof(st_ModuleDescriptor, version), 4, 4},
      {"machine", offsetof(st_ModuleDescriptor, machine), 8, 8},
      {"startup", offsetof(st_ModuleDescriptor, startup), 12, 16},
      {"shutdown", offsetof(st_ModuleDescriptor, shutdown), 16, 24},
      {"servers", offsetof(st_ModuleDescriptor, servers), 20, 32},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.offset, forThisWidth(c.with4, c.with8));
  }
  EXPECT_EQ(sizeof(st_ModuleDescriptor), forThisWidth(24, 40));
  EXPECT_EQ(sizeof(uint32_t), 4u);
}

//   server record: four pointers, 16 bytes or 32 bytes, end entry alike
//   tag-information entry: a text and a 32-bit tag word, 8 bytes or 16 (4 of padding)
TEST(ModuleDescriptorLayout, ServerRecordIsFourPointersAndTagInfoATextAndAWord) {
  const FieldCase cases[] = {
      {"className", offsetof(st_ServerRecord, className), 0, 0},
      {"name", offsetof(st_ServerRecord, name), 4, 8},
      {"activate", offsetof(st_ServerRecord, activate), 8, 16},
      {"tagInfo", offsetof(st_ServerRecord, tagInfo), 12, 24},
      {"string", offsetof(st_ServerTagInfo, string), 0, 0},
      {"tag", offsetof(st_ServerTagInfo, tag), 4, 8},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.offset, forThisWidth(c.with4, c.with8));
  }
  EXPECT_EQ(sizeof(st_ServerRecord), forThisWidth(16, 32));
  EXPECT_EQ(sizeof(st_ServerTagInfo), forThisWidth(8, 16));
}
