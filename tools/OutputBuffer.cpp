/*
 * Grows a buffer that callers fill through room() and commit(), or append(), and empties it
 * through flush(); a pointer from room() holds only until a later call grows the buffer.
 */
#include "OutputBuffer.h"

#include "MemoryPages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

OutputBuffer::OutputBuffer(int fd, std::size_t flushThreshold)
    : m_fd(fd)
    , m_flushThreshold(flushThreshold)
{
    room(2 * flushThreshold);
}

char* OutputBuffer::room(std::size_t size)
{
    if (m_capacity - m_size < size) {
        // At least doubling keeps repeated growth cheap: with 10 of 16 bytes held, asking for 10
        // more gives 32, not 20.
        const std::size_t capacity = std::max(m_size + size, 2 * m_capacity);
        // Not value-initialised: the caller fills what it commits.
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        quorbit::populatePages(data.get(), capacity);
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
    if (!writeAll(m_data.get(), m_size))
        return false;
    m_size = 0;
    return true;
}

bool OutputBuffer::writeThrough(std::string_view bytes)
{
    // The held bytes go first, to keep the output in order.
    return flush() && writeAll(bytes.data(), bytes.size());
}

bool OutputBuffer::writeAll(const char* bytes, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t result = ::write(m_fd, bytes + written, size - written);
        if (result < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            m_errorNumber = errno;
            return false;
        }
        // A write may take only part of the bytes; the next round goes on after them.
        written += static_cast<std::size_t>(result);
    }
    return true;
}
