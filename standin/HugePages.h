// HugePages: transparent huge pages for large blocks of memory, where the
// system offers them.
//
// A block of hundreds of megabytes touched at random costs a TLB miss on
// nearly every access with 4 KiB pages; backed by 2 MiB pages it costs far
// fewer, and its first touches fault once per 2 MiB instead of once per
// 4 KiB. Linux gives a process such pages for memory it marks with
// madvise(MADV_HUGEPAGE) when transparent huge pages are not switched off;
// other systems offer nothing of the kind to ordinary processes, and there
// these functions do nothing. Whether the advice pays depends on the
// machine: one that must first assemble free 2 MiB pages (a guest whose
// hypervisor backs it with small pages, or fragmented memory) can lose
// more time than it gains, so callers use this only when asked to.
#pragma once

#include <cstddef>

namespace standin {

constexpr size_t hugePageBytes = size_t{2} << 20;  // the pages asked for (x86-64 and AArch64)

// Whether this system gives huge pages to memory that asks for them.
bool hugePagesOffered();

// Asks for huge pages behind [begin, begin + bytes): the kernel backs its
// whole 2 MiB-aligned stretches with them where it can. Any range of the
// process's mapped memory may be given, unaligned or partly unmapped; the
// contents stay as they are. False when the advice was not taken for all
// of it (another system, or a range not wholly mapped).
bool adviseHugePages(void* begin, size_t bytes);

}  // namespace standin
