/*
 * Redirects a loaded DLL's allocation imports to counting functions, which call the C runtime
 * themselves unless a request must fail. hook() finds the import table entries and saves their
 * values in `imports` before it writes any, and unhook() writes those values back. A request first
 * goes through refuse(), which numbers it and decides; a block obtained is listed by remember()
 * and taken out by forget(). They share one `state` without a lock, so a single thread must make
 * the calls, in the order hook, arm, disarm, unhook.
 */
#include "tests/reliability/DllAllocationFaults.h"

// Built for Windows only; elsewhere (the lint's reading included) it is empty.
#ifdef _WIN32

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

struct State {
  bool armed = false;
  uint64_t failFrom = 0;                               // 0: no request fails
  DllAllocationFaults::Summary seen;                   // counts since arm()
  const void* alive[DllAllocationFaults::capacity]{};  // the first seen.alive entries are in use
};

State state;

// Whether this request fails.
bool refuse() {
  if (!state.armed) return false;
  ++state.seen.requests;
  // With failFrom 3, requests 1 and 2 go through, and the third and all later ones are refused
  // until disarm().
  if (state.failFrom == 0 || state.seen.requests < state.failFrom) return false;
  ++state.seen.failures;
  return true;
}

void remember(const void* block) {
  if (!state.armed || block == nullptr) return;
  // A block beyond the capacity is still handed out but not listed, so its later release changes
  // no count.
  if (state.seen.alive == DllAllocationFaults::capacity) {
    state.seen.overflowed = true;
    return;
  }
  state.alive[state.seen.alive++] = block;
}

// Works while disarmed too; a block that is not listed, such as one from before arm(), changes
// nothing.
void forget(const void* block) {
  for (int i = 0; i < state.seen.alive; ++i) {
    if (state.alive[i] != block) continue;
    // The last entry fills the gap, which keeps the used entries together but not in order: with 3
    // alive, removing entry 0 moves entry 2 there and leaves 2.
    state.alive[i] = state.alive[--state.seen.alive];
    return;
  }
}

void* __cdecl countedMalloc(size_t size) {
  if (refuse()) return nullptr;
  void* block = std::malloc(size);
  remember(block);
  return block;
}

void* __cdecl countedCalloc(size_t count, size_t size) {
  if (refuse()) return nullptr;
  void* block = std::calloc(count, size);
  remember(block);
  return block;
}

void* __cdecl countedRealloc(void* old, size_t size) {
  // A failed realloc leaves the old block as it was.
  if (refuse()) return nullptr;
  void* block = std::realloc(old, size);
  // Taking the old block out first frees its entry, so that growing a block with a full list does
  // not report an overflow.
  if (block != nullptr && old != nullptr) forget(old);
  remember(block);
  return block;
}

void __cdecl countedFree(void* block) {
  if (block != nullptr) forget(block);
  std::free(block);
}

struct Import {
  const char* name;
  void* replacement;
  void* original;  // msvcrt.dll's, found at hook()
  void** slot;     // the DLL's import table entry, null when it does not import it
};

Import imports[] = {
    {"malloc", reinterpret_cast<void*>(&countedMalloc), nullptr, nullptr},
    {"calloc", reinterpret_cast<void*>(&countedCalloc), nullptr, nullptr},
    {"realloc", reinterpret_cast<void*>(&countedRealloc), nullptr, nullptr},
    {"free", reinterpret_cast<void*>(&countedFree), nullptr, nullptr},
};

// Writes one import table entry, lifting the page's protection meanwhile.
bool writeSlot(void** slot, void* value) {
  DWORD old = 0;
  if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old) == 0) return false;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
  return true;
}

// The import table entries of `module` for msvcrt.dll's allocation functions.
int findSlots(HMODULE module) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int found = 0;
  if (directory.VirtualAddress == 0) return found;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "msvcrt.dll") != 0) continue;
    // Both arrays run in parallel: loading replaced the entries of FirstThunk with function
    // addresses, so the names must come from the other one.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (Import& import : imports) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), import.name) != 0) continue;
        import.slot = reinterpret_cast<void**>(&slots->u1.Function);
        import.original = *import.slot;
        ++found;
      }
    }
  }
  return found;
}

}  // namespace

bool DllAllocationFaults::hook(const void* code, std::string* error) {
  HMODULE module = nullptr;
  // The reference count stays as it was, so the DLL must remain loaded until unhook() has written
  // its table.
  if (GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(code), &module) == 0) {
    *error = "no loaded module holds the address";
    return false;
  }
  if (findSlots(module) == 0) {
    *error = "the module imports none of malloc, calloc, realloc, free from msvcrt.dll";
    return false;
  }
  for (Import& import : imports) {
    if (import.slot != nullptr && !writeSlot(import.slot, import.replacement)) {
      *error = std::string("cannot write the import table entry of ") + import.name;
      return false;
    }
  }
  return true;
}

void DllAllocationFaults::unhook() {
  for (Import& import : imports) {
    // Clearing the slot makes a second unhook() do nothing.
    if (import.slot != nullptr) writeSlot(import.slot, import.original);
    import.slot = nullptr;
  }
}

void DllAllocationFaults::arm(uint64_t failFrom) {
  // An alive count of 0 empties the list; the old addresses behind it are never read.
  state.seen = Summary{};
  state.failFrom = failFrom;
  state.armed = true;
}

DllAllocationFaults::Summary DllAllocationFaults::disarm() {
  // The summary is returned as a copy, so releases after this no longer alter what the caller got.
  state.armed = false;
  return state.seen;
}

#endif  // _WIN32
