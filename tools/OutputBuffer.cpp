#include "OutputBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Has the kernel map the whole pages of `size` bytes at `data` at once,
// where they would otherwise be faulted in one by one as they are first
// written: a fault costs far more than a page populated, and the filter's
// threads fill fresh buffers of a few hundred KiB each (measured; see
// docs/PERFORMANCE.md). Harmless where the kernel does not know the
// advice: the pages are then faulted in one by one.
void populate(char* data, std::size_t size)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t firstPage = (address + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t pastLastPage = (address + size) & ~(pageSize - 1);
    if (pastLastPage > firstPage)
        ::madvise(reinterpret_cast<void*>(firstPage), pastLastPage - firstPage, MADV_POPULATE_WRITE);
}

} // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t flushThreshold)
    : m_fd(fd)
    , m_flushThreshold(flushThreshold)
{
    room(2 * flushThreshold);
}

char* OutputBuffer::room(std::size_t size)
{
    if (m_capacity - m_size < size) {
        const std::size_t capacity = std::max(m_size + size, 2 * m_capacity);
        // Not value-initialised: the caller fills what it commits.
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        populate(data.get(), capacity);
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }
    return m_data.get() + m_size;
}

void OutputBuffer::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    commit(bytes.size());
}

bool OutputBuffer::flush()
{
    std::size_t written = 0;
    while (written < m_size) {
        const ssize_t result = ::write(m_fd, m_data.get() + written, m_size - written);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            m_errorNumber = errno;
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    m_size = 0;
    return true;
}
