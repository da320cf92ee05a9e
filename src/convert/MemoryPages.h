#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace quorbit {

// Has the kernel map the whole pages of `size` bytes at `data` at once, in
// huge pages where it offers them, where they would otherwise be faulted in
// one by one as they are first written: a fault costs far more than a page
// populated, above all on a virtual machine, and a huge page stands for
// hundreds (measured; see docs/PERFORMANCE.md). For buffers about to be
// filled: the filter's output, a file's text. Harmless where the kernel
// does not know the advice: the pages are then faulted in one by one.
inline void populatePages(void* data, std::size_t size)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t firstPage = (address + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t pastLastPage = (address + size) & ~(pageSize - 1);
    if (pastLastPage > firstPage) {
        void* const pages = reinterpret_cast<void*>(firstPage);
        ::madvise(pages, pastLastPage - firstPage, MADV_HUGEPAGE);
        ::madvise(pages, pastLastPage - firstPage, MADV_POPULATE_WRITE);
    }
}

} // namespace quorbit
