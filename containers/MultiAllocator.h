// MultiAllocator<T,N>: a pool that hands out slots for values of T.
//
// Many small records of one type are made during one pass and all dropped
// together at its end. The pool takes memory a frame of N slots at a time
// and returns it only in bulk, so filling costs one allocation per N slots,
// emptying one release per frame, and no slot is ever given back alone.
//
// A slot is the caller's from alloc() until the next free(), kill() or
// destruction; the pool neither constructs nor clears it. Not thread-safe.
// An allocation failure (std::bad_alloc from operator new) reaches the
// caller with the pool unchanged.
#pragma once

#include <cassert>

#include "containers/MAFrameConst.h"

template <typename T, int N>
class MultiAllocator {
 public:
  MultiAllocator();
  ~MultiAllocator();

  MultiAllocator(const MultiAllocator&) = delete;
  MultiAllocator& operator=(const MultiAllocator&) = delete;

  // Makes the first frame. For an empty pool only; alloc() calls it.
  void init();
  // A slot not handed out since the pool was made or last freed; never null:
  // an empty pool or a full frame gets a new frame (N >= 1 slots), and when
  // that cannot be made std::bad_alloc leaves the pool unchanged.
  T* alloc();
  // Deletes every frame but the oldest and empties that one.
  void free();
  // Deletes every frame; the pool is empty and may be used again.
  void kill();

  int count;             // slots handed out since made or last freed: sum of `used`
  _MAFrame<T>* first;    // oldest frame, kept by free(); null iff the pool is empty
  _MAFrame<T>* current;  // newest frame, head of the chain along `next`; null iff empty
};

template <typename T, int N>
MultiAllocator<T, N>::MultiAllocator() : count(0), first(nullptr), current(nullptr) {}

template <typename T, int N>
MultiAllocator<T, N>::~MultiAllocator() {
  kill();
}

template <typename T, int N>
void MultiAllocator<T, N>::init() {
  assert(first == nullptr && current == nullptr && "init() on a pool that holds frames");
  _MAFrame<T>* frame = new _MAFrame_const<T, N>();
  frame->next = nullptr;
  first = frame;
  current = frame;
}

template <typename T, int N>
T* MultiAllocator<T, N>::alloc() {
  // An empty pool gets its first frame.
  if (current == nullptr) init();
  _MAFrame<T>* frame = current;
  // A full frame is passed over for good: a new one goes in front.
  if (frame->used >= frame->capacity) {
    frame = new _MAFrame_const<T, N>();
    frame->next = current;
    current = frame;
  }
  assert(frame->used < frame->capacity && "a frame just made has N >= 1 free slots");
  T* slot = frame->slots + frame->used;
  ++frame->used;
  ++count;
  return slot;
}

template <typename T, int N>
void MultiAllocator<T, N>::free() {
  if (first == nullptr) return;
  // Delete newest first, down to the oldest frame, which is kept.
  _MAFrame<T>* frame = current;
  while (frame->next != nullptr) {
    _MAFrame<T>* older = frame->next;
    delete frame;
    frame = older;
  }
  first = frame;
  current = frame;
  frame->used = 0;
  count = 0;
}

template <typename T, int N>
void MultiAllocator<T, N>::kill() {
  if (first == nullptr) return;
  free();
  delete first;
  first = nullptr;
  current = nullptr;
}
