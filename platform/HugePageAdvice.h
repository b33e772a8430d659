// Transparent huge pages for the heap that holds the document trees.
//
// A parse touches its memory once, node after node, and every first touch of a 4 KB page is
// a page fault: on the virtual machines this was measured on, those faults were half of a
// cold parse. Backing the heap with 2 MB pages (madvise MADV_HUGEPAGE, honoured in the
// kernel's "madvise" and "always" modes) makes them hundreds of times fewer.
//
// malloc grows its heaps in steps the program does not see, so the advice is given around
// blocks the program has just taken from a heap (the small-object pool's slabs, which the
// trees fill as they grow): the 2 MB-aligned window from the block's huge page on to the end
// of its 64 MB-aligned region. malloc's heaps of other threads lie in such regions of their
// own; the main heap is advised a region at a time as it grows. Parts of a window that are
// not mapped are skipped by the kernel; the advice is given again when a block lands beyond
// the part advised before. Memory is never made to exist by the advice: pages still come on
// first touch, only larger.
//
// Off under the sanitizers (their shadow memory would swell), when the kernel says "never",
// with QUORVEL_HUGE_PAGES=0 in the environment, and when the C library was started with its
// own huge-page setting (GLIBC_TUNABLES=glibc.malloc.hugetlb=1), which covers every growth of
// its heaps before the first touch and so saves more faults than this can. When on, malloc's heap is set to grow in
// steps of 32 MB (untouched pages cost nothing) with blocks from 32 MB on mapped apart. The cost of advice given for nothing is one system call per 2 MB of heap.
//
// Threads: any thread; what was advised is remembered per thread.
#pragma once

#include <cstddef>

namespace platform {

class HugePageAdvice {
public:
    static constexpr std::size_t HugePageSize = std::size_t(2) << 20;
    static constexpr std::size_t RegionSize = std::size_t(64) << 20;

    // Advises the heap around [block, block + size) unless this thread advised it already.
    static void adviseHeapAround(const void* block, std::size_t size) noexcept;
    // Whether advice is given at all (a build without sanitizers on a kernel that allows it).
    static bool enabled() noexcept;
};

}  // namespace platform
