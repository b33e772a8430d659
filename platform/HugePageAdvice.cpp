#include "platform/HugePageAdvice.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// "always [madvise] never": the bracketed word is the mode.
bool kernelAllowsAdvice()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(file, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

std::uintptr_t alignDown(std::uintptr_t address, std::size_t alignment)
{
    return address & ~(std::uintptr_t(alignment) - 1);
}

// The window advised last by this thread: [begin, end).
thread_local std::uintptr_t t_advisedBegin = 0;
thread_local std::uintptr_t t_advisedEnd = 0;

// The main heap grows by at least TopPad at a time, so that a grown part holds whole huge
// pages that nothing has touched yet when the advice reaches them (a page touched before the
// advice keeps its 2 MB range in small pages). Setting the pad fixes malloc's threshold for
// mapping large blocks apart, which it would otherwise raise as blocks are freed: it is set
// to that threshold's ceiling, as the raising would reach for the large texts of a document.
constexpr std::size_t TopPad = std::size_t(32) << 20;
constexpr std::size_t MapThreshold = std::size_t(32) << 20;

// QUORVEL_HUGE_PAGES=0 in the environment turns the advice off (to compare, or where the
// larger pages cost more memory than they save time).
bool switchedOff()
{
    const char* setting = std::getenv("QUORVEL_HUGE_PAGES");
    return setting && std::string(setting) == "0";
}

// The C library advises its heaps itself when started with GLIBC_TUNABLES holding
// glibc.malloc.hugetlb (1: advice; 2: reserved huge pages), and does it better: it advises each
// growth of a heap before anything touches it, and large mapped blocks too.
bool libraryAdvises()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::string(tunables).find("glibc.malloc.hugetlb=") != std::string::npos
           && std::string(tunables).find("glibc.malloc.hugetlb=0") == std::string::npos;
}

bool configure()
{
    if (sanitized() || switchedOff() || libraryAdvises() || !kernelAllowsAdvice())
        return false;
    ::mallopt(M_TOP_PAD, int(TopPad));
    ::mallopt(M_MMAP_THRESHOLD, int(MapThreshold));
    return true;
}

}  // namespace

bool HugePageAdvice::enabled() noexcept
{
    static const bool allowed = configure();
    return allowed;
}

void HugePageAdvice::adviseHeapAround(const void* block, std::size_t size) noexcept
{
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t last = first + size;
    if (first >= t_advisedBegin && last <= t_advisedEnd)
        return;
    if (!enabled())
        return;
    const std::uintptr_t begin = alignDown(first, HugePageSize);
    std::uintptr_t end = alignDown(first, RegionSize) + RegionSize;
    // ENOMEM for the unmapped parts of the window is expected: the mapped ones are advised.
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // In the main heap only the part below the break was advised; the rest is advised once a
    // block lies there.
    const auto brk = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (begin < brk && brk < end)
        end = brk;
    t_advisedBegin = begin;
    t_advisedEnd = end;
}

}  // namespace platform
