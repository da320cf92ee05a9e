#pragma once

#include <cstddef>
#include <string>

// Collects output in memory and hands it to a file descriptor in large
// writes, checking every one of them: a full disk or a closed pipe must
// never pass for success.
class OutputBuffer
{
public:
    explicit OutputBuffer(int fd, std::size_t flushThreshold = 1 << 20);

    std::string& text() { return m_text; }

    // Both return false after a failed write; errorNumber() tells why.
    bool flushIfFull();
    bool flush();

    int errorNumber() const { return m_errorNumber; }

private:
    int m_fd;
    std::size_t m_flushThreshold;
    std::string m_text;
    int m_errorNumber = 0;
};
