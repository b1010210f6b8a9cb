// The replaced global allocation operators of the container test binary.
#include "tests/containers/AllocationWatch.h"

#include <cassert>
#include <cstdlib>
#include <new>

namespace {

// What the operators know; plain data, so that it exists before any allocation.
struct WatchState {
  bool watching;                                 // an AllocationWatch is alive
  int failIn;                                    // allocations to pass before one fails; -1: none
  uint64_t news;                                 // watched blocks handed out
  uint64_t deletes;                              // watched blocks released
  uint64_t failures;                             // allocations made to fail
  uint64_t strayDeletes;                         // releases of unknown or released blocks
  size_t lastSize;                               // size of the latest watched allocation
  bool overflowed;                               // the table below ran out of room
  int aliveCount;                                // used entries of `alive`
  const void* alive[AllocationWatch::capacity];  // watched blocks not yet released
};

WatchState state;

void* allocate(std::size_t size) {
  // A failure on demand comes before any memory is taken.
  if (state.watching && state.failIn >= 0 && state.failIn-- == 0) {
    ++state.failures;
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (state.watching) {
    ++state.news;
    state.lastSize = size;
    if (state.aliveCount < AllocationWatch::capacity) {
      state.alive[state.aliveCount++] = block;
    } else {
      state.overflowed = true;
    }
  }
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  if (state.watching) {
    // Forget the block; one that is not known counts as stray.
    int found = -1;
    for (int i = 0; i < state.aliveCount; ++i) {
      if (state.alive[i] == block) found = i;
    }
    if (found < 0) {
      ++state.strayDeletes;
      return;  // never hand a block to free() twice
    }
    state.alive[found] = state.alive[--state.aliveCount];
    ++state.deletes;
  }
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept {
  release(block);
}
void operator delete[](void* block) noexcept {
  release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  release(block);
}

AllocationWatch::AllocationWatch() {
  assert(!state.watching && "one AllocationWatch at a time");
  state = WatchState{};
  state.failIn = -1;
  state.watching = true;
}

AllocationWatch::~AllocationWatch() {
  state.watching = false;
}

void AllocationWatch::failAfter(int passing) {
  assert(passing >= 0 && "failAfter needs a count of 0 or more");
  state.failIn = passing;
}

uint64_t AllocationWatch::news() const {
  return state.news;
}
uint64_t AllocationWatch::deletes() const {
  return state.deletes;
}
uint64_t AllocationWatch::failures() const {
  return state.failures;
}
uint64_t AllocationWatch::strayDeletes() const {
  return state.strayDeletes;
}
int AllocationWatch::alive() const {
  return state.aliveCount;
}
bool AllocationWatch::isAlive(const void* block) const {
  for (int i = 0; i < state.aliveCount; ++i) {
    if (state.alive[i] == block) return true;
  }
  return false;
}
size_t AllocationWatch::lastSize() const {
  return state.lastSize;
}
bool AllocationWatch::overflowed() const {
  return state.overflowed;
}

testing::AssertionResult releasedExactly(const AllocationWatch& watch, uint64_t deletes) {
  if (watch.deletes() == deletes && watch.alive() == 0 && watch.strayDeletes() == 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << watch.deletes() << " blocks released (expected " << deletes << "), " << watch.alive()
         << " still alive, " << watch.strayDeletes() << " stray releases";
}
