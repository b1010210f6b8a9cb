// dlister<T>: a singly linked list of pointers to items it does not own.
//
// The plain list owns its elements, each a separate single-object
// allocation, and deletes them one by one. In this plug-in it serves as
// the base of mdlister, whose elements come from a pool instead.
#pragma once

#include "containers/dlisterel.h"

template <typename T>
class dlister {
 public:
  dlister();
  virtual ~dlister();

  dlister(const dlister&) = delete;
  dlister& operator=(const dlister&) = delete;

  // Deletes every element (never the items) and empties the list. Every
  // element must be a separate `new dlisterel<T>`.
  void suball();

  dlisterel<T>* head;  // first element; null iff the list is empty
  dlisterel<T>* tail;  // last element, whose next is null; null iff empty
};

template <typename T>
dlister<T>::dlister() : head(nullptr), tail(nullptr) {}

template <typename T>
dlister<T>::~dlister() {
  suball();
}

template <typename T>
void dlister<T>::suball() {
  dlisterel<T>* element = head;
  while (element != nullptr) {
    dlisterel<T>* following = element->next;
    delete element;
    element = following;
  }
  tail = nullptr;
  head = nullptr;
}
