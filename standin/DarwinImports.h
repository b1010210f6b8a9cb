// DarwinImports: what the stand-in host binds a Mac OS X i386 bundle's
// imports to in a 32-bit Linux process: for each name the bundle may
// import from /usr/lib/libSystem.B.dylib or /usr/lib/libc++.1.dylib, the
// function or object of this process that has the same i386 ABI.
//
// Darwin's C names carry a leading underscore, and its size_t is unsigned
// long where Linux's is unsigned int, so `__Znwm` (operator new(size_t))
// there is `_Znwj` here. The C++ runtimes differ (libc++ and libc++abi
// there, libstdc++ here) but share the Itanium ABI of exceptions and type
// information, which is all the module uses of them. The stack guard has
// no symbol in Linux's C library (it lives in thread storage there): the
// bundle gets a word of this host's own.
#pragma once

#include <string>

namespace standin {

class DarwinImports {
 public:
  // The address to bind `name` (as the bundle names it) from the library
  // whose install name is `library`; null when this host has nothing that
  // stands in for it.
  static void* address(const std::string& library, const std::string& name);
};

}  // namespace standin
