#pragma once

#include <cstddef>
#include <string_view>

// The bytes of an unfinished line, held once however long the line grows:
// its pages are remapped as it grows, never copied, and it never grows past
// the memory the system has free, so that a line too long to hold ends in
// std::bad_alloc rather than the kernel killing the process.
class LineBuffer
{
public:
    LineBuffer() = default;
    ~LineBuffer();
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    void append(std::string_view bytes);
    // Drops the first `size` bytes.
    void eraseFront(std::size_t size);
    // Drops every byte; the memory of a long line goes back to the system.
    void clear();

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    std::string_view view() const { return {m_data, m_size}; }

private:
    void reserve(std::size_t size);
    void release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
