// DarwinFrames: a Mac OS X i386 image's DWARF unwind tables (__eh_frame)
// made readable to Linux's unwinder.
//
// Darwin's i386 tables number the stack pointer 5 and the frame pointer 4,
// the other way round from i386 Linux, whose unwinder would otherwise take
// one for the other: every register operand of every call-frame
// instruction, in each CIE and FDE, is swapped between the two. Linux's
// unwinder also reads registered tables up to a zero word, which the
// image's section need not be followed by: the tables are copied, with the
// zero word after them, and each pc-relative pointer of the copy (an FDE's
// start, a CIE's personality routine, an FDE's LSDA) is moved by the copy's
// distance from the original, so that it reaches what it did. Tables that
// use DWARF expressions or DW_CFA_set_loc, which would need their
// operations rewritten too, and pointers of other than 4 bytes are refused.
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
  // Writes to `copy` (`size` + 4 bytes, not overlapping them) the `size`
  // bytes of tables at `frames` in Linux's registers, their pc-relative
  // pointers moved, and the zero word after them. False, with `*error` set
  // and `copy` unspecified, when the tables are malformed or hold what this
  // cannot rewrite, or a moved pointer cannot reach its target from the copy
  // (on 64-bit machines, more than 2 GB away).
  static bool copyForLinux(const uint8_t* frames, size_t size, uint8_t* copy, std::string* error);
};

}  // namespace standin
