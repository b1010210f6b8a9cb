#include "standin/DarwinImports.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace standin {

namespace {

constexpr const char* systemLibrary = "/usr/lib/libSystem.B.dylib";
constexpr const char* cxxLibrary = "/usr/lib/libc++.1.dylib";

// One import the host stands in for: the bundle's name and this process's.
struct Import {
  const char* library;  // the install name the bundle imports it from
  const char* darwin;   // the bundle's name for it
  const char* here;     // the name of this process's counterpart; null for the host's own
};

// Every name may be imported; the module uses a part of them.
constexpr Import imports[] = {
    {systemLibrary, "_memcpy", "memcpy"},
    {systemLibrary, "_memmove", "memmove"},
    {systemLibrary, "_memset", "memset"},
    {systemLibrary, "_strncmp", "strncmp"},
    {systemLibrary, "_strlen", "strlen"},
    {systemLibrary, "__Unwind_Resume", "_Unwind_Resume"},
    {systemLibrary, "___stack_chk_fail", "__stack_chk_fail"},
    {systemLibrary, "___stack_chk_guard", nullptr},
    {systemLibrary, "dyld_stub_binder", nullptr},
    {cxxLibrary, "__Znwm", "_Znwj"},
    {cxxLibrary, "__Znam", "_Znaj"},
    {cxxLibrary, "__ZdlPv", "_ZdlPv"},
    {cxxLibrary, "__ZdaPv", "_ZdaPv"},
    {cxxLibrary, "__ZSt19uncaught_exceptionsv", "_ZSt19uncaught_exceptionsv"},
    {cxxLibrary, "___cxa_allocate_exception", "__cxa_allocate_exception"},
    {cxxLibrary, "___cxa_free_exception", "__cxa_free_exception"},
    {cxxLibrary, "___cxa_throw", "__cxa_throw"},
    {cxxLibrary, "___cxa_begin_catch", "__cxa_begin_catch"},
    {cxxLibrary, "___cxa_end_catch", "__cxa_end_catch"},
    {cxxLibrary, "___cxa_rethrow", "__cxa_rethrow"},
    {cxxLibrary, "___cxa_pure_virtual", "__cxa_pure_virtual"},
    {cxxLibrary, "___gxx_personality_v0", "__gxx_personality_v0"},
    {cxxLibrary, "__ZTISt9bad_alloc", "_ZTISt9bad_alloc"},
    {cxxLibrary, "__ZTVN10__cxxabiv117__class_type_infoE", "_ZTVN10__cxxabiv117__class_type_infoE"},
    {cxxLibrary, "__ZTVN10__cxxabiv120__si_class_type_infoE",
     "_ZTVN10__cxxabiv120__si_class_type_infoE"},
};

// The bundle's stack guard: any value that a buffer overrun is unlikely to write.
uintptr_t stackGuard = 0x5eed0a00;

// The lazy binder that dyld provides; this host binds every import at load,
// so no stub ever reaches it.
extern "C" void darwinStubBinder() {
  std::abort();
}

}  // namespace

void* DarwinImports::address(const std::string& library, const std::string& name) {
  for (const Import& import : imports) {
    if (library != import.library || name != import.darwin) continue;
    if (import.here != nullptr) {
#if defined(__linux__)
      return dlsym(RTLD_DEFAULT, import.here);
#else
      return nullptr;
#endif
    }
    if (name == "___stack_chk_guard") return &stackGuard;
    return reinterpret_cast<void*>(&darwinStubBinder);
  }
  return nullptr;
}

}  // namespace standin
