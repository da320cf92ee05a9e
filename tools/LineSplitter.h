#pragma once

#include "LineBuffer.h"
#include "Tuning.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Cuts a byte stream, fed in blocks of any size, into lines that end at
// CR LF, a lone CR or a lone LF, the way the window reads a text file.
// A line may span any number of blocks, and a CR LF pair may be split
// between two of them.
//
// A line is handed on as one or more parts: onLine(text, lineEnds). An
// unfinished line that has grown past pieceSize is handed on in part, as
// far as pieceLength allows, so that memory stays flat on a line of any
// length; the line's last part comes with lineEnds set.
class LineSplitter
{
public:
    using PieceLength = std::function<std::size_t(std::string_view unfinishedLine)>;

    static constexpr std::size_t DefaultPieceSize = tuning::LinePieceSize;

    LineSplitter() = default;
    explicit LineSplitter(PieceLength pieceLength, std::size_t pieceSize = DefaultPieceSize)
        : m_pieceLength(std::move(pieceLength))
        , m_pieceSize(pieceSize)
        , m_nextPieceAttempt(pieceSize)
    {
    }

    template <typename OnLine>
    void feed(std::string_view block, OnLine&& onLine)
    {
        std::size_t position = 0;
        if (m_afterCarriageReturn && !block.empty()) {
            if (block.front() == '\n')
                position = 1;
            m_afterCarriageReturn = false;
        }
        // Each kind of break is searched for once per stretch of the block,
        // so a block of many short lines costs no more than one long line.
        std::size_t nextNewline = find(block, '\n', position);
        std::size_t nextReturn = find(block, '\r', position);
        while (position < block.size()) {
            if (nextNewline < position)
                nextNewline = find(block, '\n', position);
            if (nextReturn < position)
                nextReturn = find(block, '\r', position);
            const std::size_t lineBreak = std::min(nextNewline, nextReturn);
            if (lineBreak == block.size()) {
                m_partialLine.append(block.substr(position));
                handOnPiece(onLine);
                return;
            }
            deliverLine(block.substr(position, lineBreak - position), onLine);
            position = lineBreak + 1;
            if (block[lineBreak] == '\r') {
                if (position == block.size())
                    m_afterCarriageReturn = true;
                else if (block[position] == '\n')
                    ++position;
            }
        }
    }

    // True between lines: the next byte fed starts a new one.
    bool holdsNothing() const { return m_partialLine.empty() && !m_lineStarted && !m_afterCarriageReturn; }
    // True when the next byte fed, an LF, would end no line.
    bool afterCarriageReturn() const { return m_afterCarriageReturn; }

    // The unfinished line's bytes not handed on yet.
    std::string_view heldBytes() const { return m_partialLine.view(); }
    // The held bytes went on elsewhere as a piece of the line, and the line
    // goes on with `rest`, which is held and not handed on here.
    void handedOnElsewhere(std::string_view rest)
    {
        m_partialLine.clear();
        m_partialLine.append(rest);
        m_lineStarted = true;
        m_nextPieceAttempt = m_pieceSize;
    }

    // Ends the stream: a last line without a line break is still a line.
    template <typename OnLine>
    void finish(OnLine&& onLine)
    {
        if (m_lineStarted || !m_partialLine.empty())
            deliverLine({}, onLine);
        m_afterCarriageReturn = false;
    }

private:
    // The offset of the first `byte` at or after `from`, or the block's size.
    static std::size_t find(std::string_view block, char byte, std::size_t from)
    {
        const auto* found = static_cast<const char*>(std::memchr(block.data() + from, byte, block.size() - from));
        return found ? static_cast<std::size_t>(found - block.data()) : block.size();
    }

    template <typename OnLine>
    void deliverLine(std::string_view tail, OnLine& onLine)
    {
        if (m_partialLine.empty()) {
            onLine(tail, true);
        } else {
            m_partialLine.append(tail);
            onLine(m_partialLine.view(), true);
            m_partialLine.clear();
        }
        m_lineStarted = false;
        m_nextPieceAttempt = m_pieceSize;
    }

    template <typename OnLine>
    void handOnPiece(OnLine& onLine)
    {
        if (!m_pieceLength || m_partialLine.size() < m_nextPieceAttempt)
            return;
        const std::size_t length = m_pieceLength(m_partialLine.view());
        if (length == 0) {
            // Nothing can go yet (one huge word): look again only once the
            // line has doubled, so that the search stays linear.
            m_nextPieceAttempt = 2 * m_partialLine.size();
            return;
        }
        onLine(m_partialLine.view().substr(0, length), false);
        m_partialLine.eraseFront(length);
        m_lineStarted = true;
        m_nextPieceAttempt = m_pieceSize;
    }

    PieceLength m_pieceLength;
    std::size_t m_pieceSize = DefaultPieceSize;
    std::size_t m_nextPieceAttempt = DefaultPieceSize;
    LineBuffer m_partialLine;
    bool m_lineStarted = false;
    bool m_afterCarriageReturn = false;
};
