#include "platform/SmallObjectPool.h"

#include "platform/HugePageAdvice.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t Classes = SmallObjectPool::MaxSize / SmallObjectPool::Granule;
constexpr std::size_t SlabSize = std::size_t(64) << 10;

struct Block {
    Block* next;
};

// A free list that knows its last block, so that two lists join without a walk: a thread
// that ends hands over millions of blocks after a large parse.
struct List {
    Block* first;
    Block* last;  // meaningful while `first` is not null

    void push(Block* block)
    {
        if (!first)
            last = block;
        block->next = first;
        first = block;
    }
    Block* pop()
    {
        Block* block = first;
        if (block)
            first = block->next;
        return block;
    }
    // Puts `other` in front of this list and empties it.
    void take(List& other)
    {
        if (!other.first)
            return;
        other.last->next = first;
        if (!first)
            last = other.last;
        first = std::exchange(other.first, nullptr);
    }
};

std::size_t classOf(std::size_t size)
{
    return (size + SmallObjectPool::Granule - 1) / SmallObjectPool::Granule - 1;
}

std::size_t blockSize(std::size_t sizeClass)
{
    return (sizeClass + 1) * SmallObjectPool::Granule;
}

// Blocks of threads that ended (and of threads past their end), and every slab.
struct SharedLists {
    std::mutex mutex;
    List lists[Classes] = {};
    std::atomic<bool> filled[Classes] = {};  // a hint read without the lock
    std::vector<void*> slabs;                 // reachable, so never reported as leaked
};

SharedLists& shared()
{
    static auto* lists = new SharedLists;  // lives until exit: blocks may be freed that late
    return *lists;
}

// Trivially destructible, so reading it needs no initialisation check.
struct ThreadCache {
    List lists[Classes];
    char* slab;
    char* slabEnd;
    bool armed;    // the retirement below is registered for this thread
    bool retired;  // the thread is ending: its lists went to the shared ones
};
thread_local ThreadCache t_cache;

// At thread end the thread's blocks go to the shared lists.
struct Retirement {
    ~Retirement()
    {
        SharedLists& s = shared();
        const std::lock_guard<std::mutex> lock(s.mutex);
        for (std::size_t c = 0; c < Classes; ++c) {
            if (!t_cache.lists[c].first)
                continue;
            s.lists[c].take(t_cache.lists[c]);
            s.filled[c].store(true, std::memory_order_relaxed);
        }
        t_cache.retired = true;
    }
    void arm() { t_cache.armed = true; }
};
thread_local Retirement t_retirement;

void arm()
{
    if (!t_cache.armed)
        t_retirement.arm();
}

// Moves the shared list of the class to the thread's (empty) list.
void takeShared(std::size_t sizeClass, List& into)
{
    SharedLists& s = shared();
    if (!s.filled[sizeClass].load(std::memory_order_relaxed))
        return;
    const std::lock_guard<std::mutex> lock(s.mutex);
    into.take(s.lists[sizeClass]);
    s.filled[sizeClass].store(false, std::memory_order_relaxed);
}

void* carve(std::size_t bytes)
{
    ThreadCache& cache = t_cache;
    if (std::size_t(cache.slabEnd - cache.slab) < bytes) {
        auto* slab = static_cast<char*>(std::malloc(SlabSize));
        if (!slab)
            throw std::bad_alloc();
        SharedLists& s = shared();
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            s.slabs.push_back(slab);
        }
        HugePageAdvice::adviseHeapAround(slab, SlabSize);
        cache.slab = slab;
        cache.slabEnd = slab + SlabSize;
    }
    void* block = cache.slab;
    cache.slab += bytes;
    return block;
}

// A thread past its end uses the shared lists, under the lock.
void* allocateRetired(std::size_t sizeClass)
{
    SharedLists& s = shared();
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (Block* block = s.lists[sizeClass].pop())
            return block;
    }
    return carve(blockSize(sizeClass));
}

void deallocateRetired(Block* block, std::size_t sizeClass)
{
    SharedLists& s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.lists[sizeClass].push(block);
    s.filled[sizeClass].store(true, std::memory_order_relaxed);
}

// The slow way to a block: the lists of threads that ended, else a new slab (or, for a
// thread past its end, the shared lists under the lock).
void* refill(std::size_t sizeClass)
{
    ThreadCache& cache = t_cache;
    if (cache.retired)
        return allocateRetired(sizeClass);
    arm();
    takeShared(sizeClass, cache.lists[sizeClass]);
    if (Block* block = cache.lists[sizeClass].pop())
        return block;
    return carve(blockSize(sizeClass));
}

}  // namespace

void* SmallObjectPool::allocate(std::size_t size)
{
    const std::size_t sizeClass = classOf(size == 0 ? 1 : size);
    ThreadCache& cache = t_cache;
    if (Block* block = cache.lists[sizeClass].first) {
        cache.lists[sizeClass].first = block->next;
        return block;
    }
    const std::size_t bytes = blockSize(sizeClass);
    if (std::size_t(cache.slabEnd - cache.slab) >= bytes) {
        void* block = cache.slab;
        cache.slab += bytes;
        return block;
    }
    return refill(sizeClass);
}

void SmallObjectPool::deallocate(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    const std::size_t sizeClass = classOf(size == 0 ? 1 : size);
    ThreadCache& cache = t_cache;
    auto* freed = static_cast<Block*>(block);
    if (cache.retired) {
        deallocateRetired(freed, sizeClass);
        return;
    }
    arm();
    cache.lists[sizeClass].push(freed);
}

}  // namespace platform
