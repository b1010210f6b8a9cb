// _MAFrame_const<T,N>: a frame whose N slots lie inside the frame object.
//
// Bookkeeping and slots come in one block of the single-object allocation,
// so a pool pays one allocation and one release per N slots.
#pragma once

#include "containers/MAFrame.h"

template <typename T, int N>
class _MAFrame_const : public _MAFrame<T> {
  static_assert(N >= 1, "a frame holds at least one slot");

 public:
  _MAFrame_const();
  ~_MAFrame_const() override;

  T storage[N];  // the slots; default-constructed once, with the frame
};

template <typename T, int N>
_MAFrame_const<T, N>::_MAFrame_const() {
  this->slots = storage;
  this->capacity = N;
}

template <typename T, int N>
_MAFrame_const<T, N>::~_MAFrame_const() = default;
