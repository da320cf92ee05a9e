#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// Collects output in memory and hands it to a file descriptor in large
// writes, checking every one of them: a full disk or a closed pipe must
// never pass for success.
class OutputBuffer
{
public:
    OutputBuffer(int fd, std::size_t flushThreshold);

    // Room for `size` more bytes at the end, left as it is: the caller
    // writes there, then commits what it wrote.
    char* room(std::size_t size);
    void commit(std::size_t size) { m_size += size; }
    void append(std::string_view bytes);

    // Whether it holds as much as the flush threshold, or more.
    bool full() const { return m_size >= m_flushThreshold; }
    // False after a failed write; errorNumber() tells why.
    bool flush();
    // Flushes, then writes `bytes` out straight from where they are, never
    // copied in; false after a failed write.
    bool writeThrough(std::string_view bytes);

    int errorNumber() const { return m_errorNumber; }

private:
    bool writeAll(const char* bytes, std::size_t size);

    int m_fd;
    std::size_t m_flushThreshold;
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    int m_errorNumber = 0;
};
