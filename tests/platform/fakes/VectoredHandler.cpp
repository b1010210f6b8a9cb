// A module that installs a vectored exception handler when it starts, as
// the posix thread model's runtime does in every process that loads it: the
// DLL table check must name the import.
#include <windows.h>

#include "host/ModuleDescriptor.h"

namespace {

LONG CALLBACK passOn(EXCEPTION_POINTERS*) {
  return EXCEPTION_CONTINUE_SEARCH;
}

void* startup(void) {
  return AddVectoredExceptionHandler(0, passOn);
}

}  // namespace

extern "C" {

__declspec(dllexport) extern const st_ModuleDescriptor _mod_descrip;
const st_ModuleDescriptor _mod_descrip = {
    MOD_SYNC, MOD_VERSION, MOD_MACHINE_NATIVE, startup, nullptr, nullptr,
};
}
