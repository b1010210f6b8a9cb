// AssemblySlots: moves the non-lazy pointer slots of an i386 Darwin
// assembly file (clang -S) into ordinary data, before it is assembled for
// Debian's ld64.lld.darwinold.
//
// clang puts the address of every symbol its code reaches indirectly (the
// stack guard, the personality routine, type information, functions taken
// by address) in a slot of __IMPORT,__pointers, which that linker writes as
// a zero with neither a bind nor a rebase. Each slot here becomes a word of
// __DATA,__data holding the symbol's address, which the linker binds or
// rebases like any other pointer, under a label of its own (`l`, the
// linker's private prefix): a frame description's personality reference
// resolves to its own slot only when the slot has a symbol.
#pragma once

#include <string>

namespace macos {

class AssemblySlots {
 public:
  // `assembly` with every slot moved and every reference to one renamed.
  // False, with `*error` set to a one-line message, when a slot of the
  // section is not a label, its `.indirect_symbol` and `.long 0`.
  static bool rewrite(const std::string& assembly, std::string* out, std::string* error);
};

}  // namespace macos
