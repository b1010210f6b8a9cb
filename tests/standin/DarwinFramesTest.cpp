// Darwin's i386 unwind tables in Linux's register numbers: 4 and 5
// swapped in every register operand of every call-frame instruction, every
// other byte as it was.
#include "standin/DarwinFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A CIE ("zR", return address 8) whose instructions are `cie`, then an FDE
// whose instructions are `fde`, each padded with nops to 4-byte lengths,
// then the terminator.
Bytes frames(const Bytes& cie, const Bytes& fde) {
  Bytes out;
  auto entry = [&](Bytes body) {
    while ((body.size() + 4) % 4 != 0) body.push_back(0x00);
    const auto length = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
  };
  Bytes head = {0, 0, 0, 0, 1, 'z', 'R', 0, 0x01, 0x7c, 0x08, 0x01, 0x10};
  head.insert(head.end(), cie.begin(), cie.end());
  entry(head);
  const auto back = static_cast<uint8_t>(out.size() + 4);  // the CIE pointer: back to offset 0
  Bytes body = {back, 0, 0, 0, 0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x00};
  body.insert(body.end(), fde.begin(), fde.end());
  entry(body);
  out.insert(out.end(), {0, 0, 0, 0});
  return out;
}

}  // namespace

TEST(DarwinFrames, SwapsTheStackAndFramePointerInEveryRegisterOperand) {
  struct Case {
    const char* what;
    Bytes cie, fde;            // Darwin's instructions
    Bytes linuxCie, linuxFde;  // the same in Linux's numbers
  };
  const Case cases[] = {
      // CFA = esp + 4 (Darwin's 5), return address at CFA - 4; then push ebp
      // (Darwin's 4) at CFA - 8, mov esp, ebp: the CFA follows ebp.
      {"a function's prologue",
       {0x0c, 0x05, 0x04, 0x88, 0x01},
       {0x41, 0x0e, 0x08, 0x84, 0x02, 0x42, 0x0d, 0x04},
       {0x0c, 0x04, 0x04, 0x88, 0x01},
       {0x41, 0x0e, 0x08, 0x85, 0x02, 0x42, 0x0d, 0x05}},
      {"restore, same value, register and the extended forms",
       {},
       {0xc4, 0x08, 0x05, 0x09, 0x04, 0x03, 0x05, 0x05, 0x10, 0x12, 0x04, 0x7c, 0x06, 0x04},
       {},
       {0xc5, 0x08, 0x04, 0x09, 0x05, 0x03, 0x05, 0x04, 0x10, 0x12, 0x05, 0x7c, 0x06, 0x05}},
      {"other registers and advances, whatever their bytes",
       {},
       {0x83, 0x04, 0x02, 0x04, 0x03, 0x05, 0x04, 0x04, 0x04, 0x04, 0x04, 0x05, 0x2e, 0x04},
       {},
       {0x83, 0x04, 0x02, 0x04, 0x03, 0x05, 0x04, 0x04, 0x04, 0x04, 0x04, 0x05, 0x2e, 0x04}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes tables = frames(c.cie, c.fde);
    std::string error;
    ASSERT_TRUE(standin::DarwinFrames::toLinuxRegisters(tables.data(), tables.size(), &error))
        << error;
    EXPECT_EQ(tables, frames(c.linuxCie, c.linuxFde));
  }
}

TEST(DarwinFrames, RefusesTablesItCannotRewrite) {
  struct Case {
    const char* what;
    Bytes tables;
    const char* expected;  // part of the message
  };
  Bytes longEntry = frames({}, {});
  longEntry[0] = 0x40;
  const Case cases[] = {
      {"a register's rule as an expression", frames({}, {0x10, 0x05, 0x01, 0x70}),
       "instruction 16 cannot be rewritten"},
      {"an entry longer than the tables", longEntry, "runs past the tables"},
      {"an operand past its entry", frames({}, {0x00, 0x00, 0x00, 0x04}), "runs past its entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes tables = c.tables;
    std::string error;
    EXPECT_FALSE(standin::DarwinFrames::toLinuxRegisters(tables.data(), tables.size(), &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

namespace {

// A CIE "zPLR" whose personality pointer is indirect, pc-relative sdata4
// (0x9b), its FDEs' LSDA and start pc-relative (0x10), then one FDE whose
// start is 0x100 and LSDA 0x200 past their own fields, then no terminator:
//
//   0   CIE  length 24  id 0  v1 "zPLR" 1 -4 8  aug 7: 9b [19: personality -0x40] 10 10  nops
//   28  FDE  length 20  [32: cie 0x20]  [36: start 0x100] [range 0x10] aug 4: [45: lsda 0x200] nops
Bytes personalityTables() {
  return {24,   0,    0,    0,    0,    0,    0,    0, 1, 'z', 'P',  'L', 'R', 0, 1,    0x7c, 8, 7,
          0x9b, 0xc0, 0xff, 0xff, 0xff, 0x10, 0x10, 0, 0, 0,   20,   0,   0,   0, 0x20, 0,    0, 0,
          0x00, 0x01, 0,    0,    0x10, 0,    0,    0, 4, 0,   0x02, 0,   0,   0, 0,    0};
}

// Where the pc-relative word at `offset` of `tables` leads.
intptr_t target(const uint8_t* tables, size_t offset) {
  int32_t value;
  std::memcpy(&value, tables + offset, 4);
  return reinterpret_cast<intptr_t>(tables + offset) + value;
}

}  // namespace

TEST(DarwinFrames, CopyEndsWithTheTerminatorAndItsPointersReachWhatTheOriginalsDid) {
  // The original and, 1000 bytes on, room for the copy, filled with a mark.
  Bytes buffer = personalityTables();
  ASSERT_EQ(buffer.size(), 52u);
  buffer.resize(1000 + 52 + 4, 0xee);
  const Bytes tables(buffer.begin(), buffer.begin() + 52);
  std::string error;
  ASSERT_TRUE(standin::DarwinFrames::copyForLinux(buffer.data(), 52, buffer.data() + 1000, &error))
      << error;
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 52), tables);  // the original as it was
  const Bytes copy(buffer.begin() + 1000, buffer.end());
  EXPECT_EQ(Bytes(copy.end() - 4, copy.end()), Bytes(4, 0));
  struct Pointer {
    const char* what;
    size_t offset;
  };
  for (const Pointer& p : {Pointer{"the personality routine's slot", 19},
                           Pointer{"the FDE's start", 36}, Pointer{"the FDE's LSDA", 45}}) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(target(buffer.data() + 1000, p.offset), target(buffer.data(), p.offset));
  }
  // The CIE pointer is relative within the tables and stays as it is.
  EXPECT_EQ(Bytes(copy.begin() + 32, copy.begin() + 36),
            Bytes(tables.begin() + 32, tables.begin() + 36));
}

TEST(DarwinFrames, CopyRefusesPointersItCannotMove) {
  struct Case {
    const char* what;
    size_t offset;  // the byte of personalityTables() changed
    uint8_t value;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"a personality pointer of 2 bytes", 18, 0x9a, "a CIE's augmentation cannot be read"},
      {"an augmentation this does not know", 11, 'X', "a CIE's augmentation cannot be read"},
      {"FDE starts of 8 bytes", 24, 0x14, "an FDE's pointers cannot be moved"},
      {"an FDE pointing at no CIE", 32, 0x10, "whose CIE is not among the tables before it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes tables = personalityTables();
    tables[c.offset] = c.value;
    Bytes copy(tables.size() + 4);
    std::string error;
    EXPECT_FALSE(
        standin::DarwinFrames::copyForLinux(tables.data(), tables.size(), copy.data(), &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}
