// A process-wide pool of small fixed-size blocks for objects made and freed by the million:
// the wrappers of the platform XML tree and the node model's nodes (with their shared-pointer
// counts). A parse makes several such objects per node; from the pool each costs a few
// instructions and no block header, where malloc costs a hundred and more and 8 to 16 bytes.
//
// Blocks come in size classes of 8 bytes up to MaxSize, aligned to 8 bytes. Each thread
// keeps a free list per class and carves new blocks from slabs of its own; a block freed on
// another thread joins that thread's list, and the lists of a thread that ends go to a
// shared list that the next thread whose slab runs out takes over. Slabs are never given
// back: freed blocks wait in their class for the next objects of that size (as malloc keeps
// most of what it frees), and a slab stays reachable so leak checkers do not report it.
//
// Under AddressSanitizer PoolAllocator and the pooled operator new go to the global
// operator new instead, so that the sanitizer keeps watching every object; the pool itself
// still works when called directly (its tests do).
//
// Threads: every function may be called on any thread.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

class SmallObjectPool {
public:
    static constexpr std::size_t Granule = 8;
    static constexpr std::size_t MaxSize = 256;

    // A block of at least `size` bytes (1 to MaxSize), aligned to 8 bytes.
    static void* allocate(std::size_t size);
    // Gives back a block from allocate() with the same `size`.
    static void deallocate(void* block, std::size_t size) noexcept;

    // Whether the pooled paths below use the pool (false under AddressSanitizer).
    static constexpr bool inUse()
    {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }
    // What pooled objects of `size` bytes take, or ::operator new for other sizes.
    static void* allocateObject(std::size_t size)
    {
        return inUse() && size <= MaxSize ? allocate(size) : ::operator new(size);
    }
    static void deallocateObject(void* block, std::size_t size) noexcept
    {
        if (inUse() && size <= MaxSize)
            deallocate(block, size);
        else
            ::operator delete(block);
    }
};

// An allocator over the pool, for std::allocate_shared: one object per allocation (larger
// requests go to the global operator new).
template <class T>
struct PoolAllocator {
    using value_type = T;
    static_assert(alignof(T) <= SmallObjectPool::Granule, "pooled objects are aligned to 8 bytes");

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        return static_cast<T*>(n == 1 ? SmallObjectPool::allocateObject(sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            SmallObjectPool::deallocateObject(p, sizeof(T));
        else
            ::operator delete(p);
    }

    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept
    {
        return true;
    }
};

}  // namespace platform
