// _MAFrame<T>: the bookkeeping that every frame of a MultiAllocator carries.
//
// A pool hands out slots from frames and deletes whole frames through this
// base, so it needs a virtual destructor and nothing else; where the slots
// live is up to the derived frame (_MAFrame_const).
#pragma once

template <typename T>
class _MAFrame {
 public:
  _MAFrame();
  virtual ~_MAFrame();

  _MAFrame(const _MAFrame&) = delete;
  _MAFrame& operator=(const _MAFrame&) = delete;

  int used;           // slots handed out, 0..capacity; they go out in index order
  _MAFrame<T>* next;  // next older frame of the same pool; null for the oldest
  T* slots;           // first of `capacity` slots; set by the derived frame
  int capacity;       // number of slots; set by the derived frame
};

template <typename T>
_MAFrame<T>::_MAFrame() : used(0), next(nullptr), slots(nullptr), capacity(0) {}

template <typename T>
_MAFrame<T>::~_MAFrame() = default;
