// AllocationWatch: the container tests' window on the global allocation.
//
// The pools and lists take all their memory from the global operators new
// and delete, and their promises are about exactly those calls: one block
// per frame, one release per frame, nothing left behind, nothing released
// twice, and an unchanged pool when a frame cannot be had. This test binary
// replaces the global operators (AllocationWatch.cpp); while a watch is
// alive they count every call, remember every block handed out until it is
// released, and can be told to fail an allocation on demand.
//
// One watch at a time, on one thread; it sees at most `capacity` blocks
// alive at once (more fail the test). Outside a watch the operators only
// forward to malloc and free.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

class AllocationWatch {
 public:
  static constexpr int capacity = 256;

  AllocationWatch();
  ~AllocationWatch();

  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  // Lets `passing` further allocations through, then makes the next one
  // throw std::bad_alloc; once only.
  void failAfter(int passing);

  uint64_t news() const;          // blocks handed out while watching
  uint64_t deletes() const;       // watched blocks released
  uint64_t failures() const;      // allocations made to fail
  uint64_t strayDeletes() const;  // releases of a block not alive in the watch (e.g. twice)
  int alive() const;              // watched blocks not yet released
  bool isAlive(const void* block) const;
  size_t lastSize() const;  // size asked for by the latest watched allocation
  bool overflowed() const;  // more than `capacity` blocks were alive at once
};

// Success when exactly `deletes` watched blocks were released, none is left
// alive and none was released twice or unknown; otherwise the three counts.
testing::AssertionResult releasedExactly(const AllocationWatch& watch, uint64_t deletes);
