#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace quorbit {

// The whole pages within `size` bytes at `data`: where advice may go.
struct WholePages
{
    void* first = nullptr;
    std::size_t size = 0;
};

inline WholePages wholePages(void* data, std::size_t size)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t firstPage = (address + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t pastLastPage = (address + size) & ~(pageSize - 1);
    if (pastLastPage <= firstPage)
        return {};
    return {reinterpret_cast<void*>(firstPage), pastLastPage - firstPage};
}

// Asks for huge pages, where the kernel offers them, for `size` bytes at
// `data`: a buffer written through then takes a fault for every two
// megabytes rather than for every page. Harmless where the kernel does not
// know the advice.
inline void adviseHugePages(void* data, std::size_t size)
{
    const WholePages pages = wholePages(data, size);
    if (pages.size > 0)
        ::madvise(pages.first, pages.size, MADV_HUGEPAGE);
}

// The size of a huge page, where the kernel offers them.
constexpr std::size_t HugePageSize = std::size_t(1) << 21;

// Has the kernel map the whole pages of `size` bytes at `data` at once, in
// huge pages where it offers them, where they would otherwise be faulted in
// one by one as they are first written: a fault costs far more than a page
// populated, above all on a virtual machine, and a huge page stands for
// hundreds (measured; see docs/PERFORMANCE.md). For buffers about to be
// filled: the filter's output, a file's text. A buffer smaller than a huge
// page is left to fault in: the advice takes the lock of the process's
// memory map, which holds up every other thread's faults meanwhile, and
// among threads that cost more than the faults it spared. Harmless where
// the kernel does not know the advice: the pages are then faulted in one
// by one.
inline void populatePages(void* data, std::size_t size)
{
    const WholePages pages = wholePages(data, size);
    if (pages.size >= HugePageSize) {
        ::madvise(pages.first, pages.size, MADV_HUGEPAGE);
        ::madvise(pages.first, pages.size, MADV_POPULATE_WRITE);
    }
}

} // namespace quorbit
