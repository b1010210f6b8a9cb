// The replaced global allocation operators of the reliability test binary.
#include "tests/reliability/AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

// Plain data, so that it is ready before the first allocation of the process.
struct Block {
  const void* address;  // a tracked block that is alive
  bool array;           // it came from an array form of new
};

struct TrackingState {
  bool tracking;                            // between start() and stop()
  bool plugin;                              // the plug-in's code runs now
  uint64_t failAt;                          // tracked request number that fails; 0: none
  uint64_t requests;                        // tracked requests so far, failed ones included
  AllocationFaults::Summary seen;           // counts since start()
  Block alive[AllocationFaults::capacity];  // the first seen.alive entries are in use
};

TrackingState state;

// Whether this request is the plug-in's and the one that must fail.
bool mustFail() {
  if (!state.tracking || !state.plugin) return false;
  ++state.requests;
  if (state.requests != state.failAt) return false;
  ++state.seen.failures;
  return true;
}

void remember(const void* block, std::size_t size, bool array) {
  if (!state.tracking || !state.plugin) return;
  ++state.seen.allocations;
  if (size > state.seen.largest) state.seen.largest = size;
  if (state.seen.alive == AllocationFaults::capacity) {
    state.seen.overflowed = true;
    return;
  }
  state.alive[state.seen.alive++] = Block{block, array};
}

void forget(const void* block, bool array) {
  if (block == nullptr || !state.tracking) return;
  // A tracked block may go whoever runs; a stray release counts only for the plug-in.
  for (int i = 0; i < state.seen.alive; ++i) {
    if (state.alive[i].address != block) continue;
    if (state.alive[i].array != array) ++state.seen.mismatches;
    state.alive[i] = state.alive[--state.seen.alive];
    ++state.seen.releases;
    return;
  }
  if (state.plugin) ++state.seen.strays;
}

void* allocate(std::size_t size, std::size_t alignment, bool array, bool nothrow) {
  // A failure on demand takes no memory.
  if (mustFail()) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  const std::size_t bytes = size == 0 ? 1 : size;
  void* block = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(bytes);
  } else if (posix_memalign(&block, alignment, bytes) != 0) {
    block = nullptr;
  }
  if (block == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  remember(block, size, array);
  return block;
}

void release(void* block, bool array) {
  forget(block, array);
  std::free(block);
}

constexpr std::size_t plain = alignof(std::max_align_t);

}  // namespace

void AllocationFaults::start(uint64_t failAt) {
  state.tracking = false;
  state.plugin = false;
  state.failAt = failAt;
  state.requests = 0;
  state.seen = Summary{};
  state.tracking = true;
}

AllocationFaults::Summary AllocationFaults::stop() {
  state.tracking = false;
  return state.seen;
}

AllocationFaults::Section::Section(bool plugin) : previous_(state.plugin) {
  state.plugin = plugin;
}

AllocationFaults::Section::~Section() {
  state.plugin = previous_;
}

// Every replaceable form, so that no library's own definition is linked in beside these.
void* operator new(std::size_t size) {
  return allocate(size, plain, false, false);
}
void* operator new[](std::size_t size) {
  return allocate(size, plain, true, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, plain, false, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, plain, true, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment), false, false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment), true, false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment), false, true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment), true, true);
}

void operator delete(void* block) noexcept {
  release(block, false);
}
void operator delete[](void* block) noexcept {
  release(block, true);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block, false);
}
void operator delete[](void* block, std::size_t) noexcept {
  release(block, true);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  release(block, false);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  release(block, true);
}
void operator delete(void* block, std::align_val_t) noexcept {
  release(block, false);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  release(block, true);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  release(block, false);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  release(block, true);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block, false);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block, true);
}
