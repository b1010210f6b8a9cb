// RecordArray<T>: a fixed number of zeroed records of a plain type in one
// RecordBlock, in huge pages when asked for.
//
// The stand-in host sizes its record arrays once, when it is made, and never
// resizes them; this gives them the few members of a vector it uses, over
// memory that can be backed by huge pages.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "standin/RecordBlock.h"

namespace standin {

template <typename T>
class RecordArray {
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "records are plain data, valid when zeroed");
  static_assert(alignof(T) <= 64, "a block is aligned to 64");

 public:
  RecordArray() = default;
  // `count` zeroed records; throws std::bad_alloc when they cannot be had
  // (also when their bytes are more than a size_t holds).
  RecordArray(size_t count, bool hugePages) : block_(bytesOf(count), hugePages), count_(count) {}

  size_t size() const { return count_; }
  T* data() { return static_cast<T*>(block_.data()); }
  const T* data() const { return static_cast<const T*>(block_.data()); }
  T& operator[](size_t i) {
    assert(i < count_ && "record index out of range");
    return data()[i];
  }
  const T& operator[](size_t i) const {
    assert(i < count_ && "record index out of range");
    return data()[i];
  }
  // Whether the records lie in huge pages (asked for, and the system took the advice).
  bool huge() const { return block_.huge(); }

 private:
  static size_t bytesOf(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return count * sizeof(T);
  }

  RecordBlock block_;  // count_ * sizeof(T) bytes
  size_t count_ = 0;   // records in block_
};

}  // namespace standin
