#include "platform/SmallObjectPool.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using platform::SmallObjectPool;

TEST(SmallObjectPool, BlocksAreAlignedDistinctAndReusedBySize)
{
    std::set<void*> seen;
    std::vector<void*> blocks;
    for (std::size_t size : {1, 8, 9, 24, 40, 100, 256}) {
        SCOPED_TRACE(size);
        void* block = SmallObjectPool::allocate(size);
        ASSERT_TRUE(block);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % SmallObjectPool::Granule, 0u);
        EXPECT_TRUE(seen.insert(block).second);
        std::memset(block, 0xAB, size);  // the whole size is usable
        blocks.push_back(block);
    }
    // A freed block is the next one of its size class (17 to 24 bytes), not of another.
    SmallObjectPool::deallocate(blocks[3], 24);
    EXPECT_NE(SmallObjectPool::allocate(32), blocks[3]);
    EXPECT_EQ(SmallObjectPool::allocate(17), blocks[3]);
}

// A block freed on another thread, or left behind by a thread that ended, is used again.
TEST(SmallObjectPool, BlocksCrossThreadsAndOutliveTheirThread)
{
    constexpr std::size_t Size = 200;
    void* madeHere = SmallObjectPool::allocate(Size);
    void* freedThere = nullptr;
    std::thread([&] {
        SmallObjectPool::deallocate(madeHere, Size);
        freedThere = SmallObjectPool::allocate(Size);  // the block just freed on this thread
    }).join();
    EXPECT_EQ(freedThere, madeHere);

    std::vector<void*> leftBehind;
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            leftBehind.push_back(SmallObjectPool::allocate(Size));
        for (void* block : leftBehind)
            SmallObjectPool::deallocate(block, Size);
    }).join();
    // Once this thread has used up its own blocks of that size (its slab holds at most 64 KB
    // of them), it takes the ended thread's.
    const std::set<void*> candidates(leftBehind.begin(), leftBehind.end());
    bool tookOver = false;
    for (int i = 0; i < 1000 && !tookOver; ++i)
        tookOver = candidates.count(SmallObjectPool::allocate(Size)) > 0;
    EXPECT_TRUE(tookOver);
}

// The blocks of several ended threads all come back, each once: their lists are joined, not
// replaced.
TEST(SmallObjectPool, EveryEndedThreadsBlocksAreUsedAgainOnce)
{
    constexpr std::size_t Size = 184;  // a size class no other test uses
    constexpr int Threads = 3;
    std::vector<void*> blocks[Threads];
    std::barrier allAllocated(Threads);  // no thread frees before every block is out
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                blocks[t].push_back(SmallObjectPool::allocate(Size));
            allAllocated.arrive_and_wait();
            for (void* block : blocks[t])
                SmallObjectPool::deallocate(block, Size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<void*> leftBehind;
    for (const std::vector<void*>& list : blocks)
        leftBehind.insert(list.begin(), list.end());
    ASSERT_EQ(leftBehind.size(), std::size_t(Threads * 50));

    std::set<void*> given;
    std::size_t found = 0;
    std::thread([&] {
        for (int i = 0; i < 2000 && found < leftBehind.size(); ++i) {
            void* block = SmallObjectPool::allocate(Size);
            EXPECT_TRUE(given.insert(block).second) << "block given twice";
            found += leftBehind.count(block);
        }
    }).join();
    EXPECT_EQ(found, leftBehind.size());
}
