// DarwinFrames: a Mac OS X i386 image's DWARF unwind tables (__eh_frame)
// made readable to Linux's unwinder, in place.
//
// Darwin's i386 tables number the stack pointer 5 and the frame pointer 4,
// the other way round from i386 Linux, whose unwinder would otherwise take
// one for the other. Every register operand of every call-frame
// instruction, in each CIE and FDE, is swapped between the two; nothing
// else changes, so the tables' pc-relative pointers stay valid where they
// lie. Tables that use DWARF expressions, which would need their operations
// rewritten too, are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace standin {

class DarwinFrames {
 public:
  // Rewrites the `size` bytes of tables at `frames` (non-null when size is
  // not 0). False, with `*error` set and the tables partly rewritten, when
  // they are malformed or use an instruction this cannot rewrite.
  static bool toLinuxRegisters(uint8_t* frames, size_t size, std::string* error);
};

}  // namespace standin
