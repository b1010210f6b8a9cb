#include "standin/RecordBlock.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "standin/HugePages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace standin {

namespace {

constexpr size_t alignment = 64;  // a cache line

#if defined(__linux__)
// A mapping of `bytes` (a multiple of hugePageBytes) that starts on a huge
// page boundary, or null: the slack of a larger mapping is given back.
void* mapAligned(size_t bytes) {
  const size_t wide = bytes + hugePageBytes;
  void* map = ::mmap(nullptr, wide, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(map);
  const uintptr_t aligned = (start + hugePageBytes - 1) & ~uintptr_t{hugePageBytes - 1};
  if (aligned > start) ::munmap(map, aligned - start);
  const uintptr_t tail = start + wide - (aligned + bytes);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  return reinterpret_cast<void*>(aligned);
}
#endif

}  // namespace

RecordBlock::RecordBlock(size_t bytes, bool hugePages) : size_(bytes) {
  if (bytes == 0) return;
  // Beyond half the address space no system gives memory, and the rounding below would wrap.
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
#if defined(__linux__)
  // Whole huge pages of fresh, zeroed memory, advised before the first touch.
  if (hugePages && hugePagesOffered()) {
    const size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    data_ = mapAligned(rounded);
    if (data_ == nullptr) throw std::bad_alloc();
    mapped_ = rounded;
    huge_ = adviseHugePages(data_, rounded);
    return;
  }
#else
  static_cast<void>(hugePages);
#endif
  // Ordinary zeroed memory, aligned by hand.
  allocated_ = std::calloc(1, bytes + alignment);
  if (allocated_ == nullptr) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(allocated_);
  data_ = reinterpret_cast<void*>((start + alignment - 1) & ~uintptr_t{alignment - 1});
}

RecordBlock::~RecordBlock() {
  release();
}

RecordBlock::RecordBlock(RecordBlock&& other) noexcept {
  *this = std::move(other);
}

RecordBlock& RecordBlock::operator=(RecordBlock&& other) noexcept {
  if (this == &other) return *this;
  release();
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  mapped_ = std::exchange(other.mapped_, 0);
  allocated_ = std::exchange(other.allocated_, nullptr);
  huge_ = std::exchange(other.huge_, false);
  return *this;
}

void RecordBlock::release() {
#if defined(__linux__)
  if (mapped_ > 0) ::munmap(data_, mapped_);
#endif
  std::free(allocated_);
  data_ = nullptr;
  allocated_ = nullptr;
  size_ = mapped_ = 0;
  huge_ = false;
}

}  // namespace standin
