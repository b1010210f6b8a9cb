// RecordBlock: one zeroed block of memory for the stand-in host's records,
// in huge pages when asked for.
//
// The host keeps a record per point and per polygon, hundreds of megabytes
// on a large mesh, read in a nearly random order by the plug-in's lookups.
// With `hugePages` (Linux, where the system offers them) the block is
// mapped on its own at a 2 MiB boundary and marked for transparent huge
// pages, so that its pages and its first touches cost about one per 2 MiB
// instead of one per 4 KiB; otherwise it is ordinary memory.
#pragma once

#include <cstddef>

namespace standin {

class RecordBlock {
 public:
  RecordBlock() = default;
  // `bytes` zeroed bytes, aligned to 64 (null for 0 bytes). Throws
  // std::bad_alloc when the memory cannot be had (always for more than
  // half the address space).
  RecordBlock(size_t bytes, bool hugePages);
  ~RecordBlock();

  RecordBlock(RecordBlock&& other) noexcept;
  RecordBlock& operator=(RecordBlock&& other) noexcept;
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;

  void* data() const { return data_; }
  size_t size() const { return size_; }
  // Whether the block was mapped for huge pages and the system took the advice.
  bool huge() const { return huge_; }

 private:
  void release();

  void* data_ = nullptr;       // the caller's bytes; null iff size_ == 0
  size_t size_ = 0;            // bytes asked for
  size_t mapped_ = 0;          // bytes of the mapping at data_ (whole huge pages), 0 when allocated
  void* allocated_ = nullptr;  // what the allocator returned when not mapped, else null
  bool huge_ = false;          // mapped and advised for huge pages
};

}  // namespace standin
