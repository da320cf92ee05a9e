#pragma once

#include <QtGlobal>

#include <memory>
#include <new>

#include <sys/mman.h>

// Memory for an array that may be large: a large one is mapped on its own
// and asked for in huge pages, so that a text of tens of megabytes is
// faulted in a few dozen times rather than tens of thousands (a page fault
// is slow, on a virtual machine above all); a small one comes from the heap.
namespace large_block {

// Where a block is mapped on its own, and how its mapping is aligned.
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

struct Release
{
    std::size_t mappedBytes = 0; // 0: from the heap

    void operator()(void* items) const
    {
        if (mappedBytes > 0)
            munmap(items, mappedBytes);
        else
            ::operator delete(items);
    }
};

template <typename T>
using Pointer = std::unique_ptr<T[], Release>;

template <typename T>
Pointer<T> allocate(qsizetype count)
{
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count);
    if (bytes < HugePageBytes)
        return Pointer<T>(static_cast<T*>(::operator new(bytes)), Release{});
    const std::size_t mapped = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* items = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (items == MAP_FAILED)
        throw std::bad_alloc();
    madvise(items, mapped, MADV_HUGEPAGE); // a hint: without huge pages it works as well, only slower
    return Pointer<T>(static_cast<T*>(items), Release{mapped});
}

} // namespace large_block
