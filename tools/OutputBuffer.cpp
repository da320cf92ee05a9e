#include "OutputBuffer.h"

#include <cerrno>
#include <unistd.h>

OutputBuffer::OutputBuffer(int fd, std::size_t flushThreshold)
    : m_fd(fd)
    , m_flushThreshold(flushThreshold)
{
    m_text.reserve(flushThreshold + flushThreshold / 4);
}

bool OutputBuffer::flushIfFull()
{
    return m_text.size() < m_flushThreshold || flush();
}

bool OutputBuffer::flush()
{
    std::size_t written = 0;
    while (written < m_text.size()) {
        const ssize_t result = ::write(m_fd, m_text.data() + written, m_text.size() - written);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            m_errorNumber = errno;
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    m_text.clear();
    return true;
}
