#pragma once

#include <cstring>
#include <string>
#include <string_view>

// Cuts a byte stream, fed in blocks of any size, into lines that end at
// CR LF, a lone CR or a lone LF, the way the window reads a text file.
// A line may span any number of blocks, and a CR LF pair may be split
// between two of them.
class LineSplitter
{
public:
    template <typename OnLine>
    void feed(std::string_view block, OnLine&& onLine)
    {
        std::size_t position = 0;
        if (m_afterCarriageReturn && !block.empty()) {
            if (block.front() == '\n')
                position = 1;
            m_afterCarriageReturn = false;
        }
        while (position < block.size()) {
            const std::size_t lineBreak = findLineBreak(block, position);
            if (lineBreak == std::string_view::npos) {
                m_partialLine.append(block.substr(position));
                return;
            }
            emit(block.substr(position, lineBreak - position), onLine);
            position = lineBreak + 1;
            if (block[lineBreak] == '\r') {
                if (position == block.size())
                    m_afterCarriageReturn = true;
                else if (block[position] == '\n')
                    ++position;
            }
        }
    }

    // Ends the stream: a last line without a line break is still a line.
    template <typename OnLine>
    void finish(OnLine&& onLine)
    {
        if (!m_partialLine.empty())
            emit({}, onLine);
        m_afterCarriageReturn = false;
    }

private:
    static std::size_t findLineBreak(std::string_view block, std::size_t from)
    {
        const char* begin = block.data() + from;
        const std::size_t length = block.size() - from;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', length));
        const std::size_t searchCarriageReturn = newline ? static_cast<std::size_t>(newline - begin) : length;
        const auto* carriageReturn = static_cast<const char*>(std::memchr(begin, '\r', searchCarriageReturn));
        const char* lineBreak = carriageReturn ? carriageReturn : newline;
        return lineBreak ? from + static_cast<std::size_t>(lineBreak - begin) : std::string_view::npos;
    }

    template <typename OnLine>
    void emit(std::string_view tail, OnLine& onLine)
    {
        if (m_partialLine.empty()) {
            onLine(tail);
            return;
        }
        m_partialLine.append(tail);
        onLine(std::string_view(m_partialLine));
        m_partialLine.clear();
    }

    std::string m_partialLine;
    bool m_afterCarriageReturn = false;
};
