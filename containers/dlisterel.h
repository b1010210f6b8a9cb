// dlisterel<T>: one element of a singly linked list of item pointers.
//
// Plain two-pointer record so that pools can hold elements by the
// thousand; whoever links an element sets both members.
#pragma once

template <typename T>
class dlisterel {
 public:
  dlisterel() {}  // sets nothing: pool frames are made without touching their elements

  T* data;             // the listed item; not owned
  dlisterel<T>* next;  // following element; null for the last
};
