// BundleMender: completes the i386 bundle that Debian's ld64.lld.darwinold
// writes, in the file's own terms, so that dyld (and the stand-in host's
// loader) can load it anywhere.
//
// The linker leaves the absolute operands of its stubs (`jmp *slot`) and of
// its stub helper (`pushl $cache; jmp *binder`) without rebases, although a
// bundle linked at address 0 always slides, and it keeps local symbols
// whatever its options say. The mender adds a text rebase for each such
// operand, flags the two sections with S_ATTR_LOC_RELOC (dyld applies a
// rebase in read-only __TEXT only where a section of the segment carries
// it), drops the local symbols and writes __LINKEDIT anew around the longer
// rebase stream. Everything else is copied as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace macos {

class BundleMender {
 public:
  // Mends `bundle` (the whole file) in place. False, with `*error` set to a
  // one-line message and `*bundle` in an unspecified state, when the file is
  // not the linker's i386 bundle as described above, or one mended already.
  static bool mend(std::vector<uint8_t>* bundle, std::string* error);
};

}  // namespace macos
