// mdlister<T,N>: a dlister whose elements are slots of a shared pool.
//
// Thousands of short lists that live and die together draw their elements
// from one MultiAllocator; the lists never delete an element, and the
// memory goes back in bulk when the pool is freed or killed. The pool must
// outlive every use of the lists; the list does not record it.
#pragma once

#include "containers/MultiAllocator.h"
#include "containers/dlister.h"

template <typename T, int N>
class mdlister : public dlister<T> {
 public:
  mdlister() = default;
  ~mdlister() override;

  // Appends `item` at the tail in an element taken from `pool`; returns
  // `item`. On std::bad_alloc from the pool the list is unchanged.
  T* add(T* item, MultiAllocator<dlisterel<T>, N>* pool);
};

template <typename T, int N>
mdlister<T, N>::~mdlister() {
  // Forget the elements so that the base's suball() finds none: they are the pool's.
  this->tail = nullptr;
  this->head = nullptr;
}

template <typename T, int N>
T* mdlister<T, N>::add(T* item, MultiAllocator<dlisterel<T>, N>* pool) {
  assert(pool != nullptr && "mdlister::add needs a pool");
  dlisterel<T>* element = pool->alloc();
  element->next = nullptr;
  element->data = item;
  if (this->head == nullptr) {
    this->head = element;
  } else {
    this->tail->next = element;
  }
  this->tail = element;
  return item;
}
