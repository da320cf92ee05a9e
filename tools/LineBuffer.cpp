#include "LineBuffer.h"

#include "Tuning.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The memory the system could give without swapping, as the kernel
// estimates it; all there is when it cannot be told.
std::size_t availableMemory()
{
    std::FILE* info = std::fopen("/proc/meminfo", "re");
    if (!info)
        return static_cast<std::size_t>(-1);
    constexpr std::size_t BytesPerKilobyte = 1024;
    char line[128];
    unsigned long long kilobytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    std::fclose(info);
    return found ? static_cast<std::size_t>(kilobytes) * BytesPerKilobyte : static_cast<std::size_t>(-1);
}

} // namespace

LineBuffer::~LineBuffer()
{
    release();
}

void LineBuffer::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    reserve(m_size + bytes.size());
    std::memcpy(m_data + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

void LineBuffer::eraseFront(std::size_t size)
{
    size = std::min(size, m_size);
    std::memmove(m_data, m_data + size, m_size - size);
    m_size -= size;
}

void LineBuffer::clear()
{
    m_size = 0;
    if (m_capacity > tuning::KeptLineCapacity) // a longer line gives its pages back
        release();
}

void LineBuffer::reserve(std::size_t size)
{
    if (size <= m_capacity)
        return;
    const std::size_t capacity = std::max({size, 2 * m_capacity, tuning::FirstLineCapacity});
    // Only what is written is ever touched: the growth must fit in what the
    // system has free, beside what the line holds already.
    if (capacity - m_size > availableMemory())
        throw std::bad_alloc();
    void* data = m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<char*>(data);
    m_capacity = capacity;
}

void LineBuffer::release()
{
    if (m_data)
        ::munmap(m_data, m_capacity);
    m_data = nullptr;
    m_capacity = 0;
}
