#include "LineIndex.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t LineFeed = u'\n';

// Writes where the lines after the first start in `text`, standing at
// `offset`, to `out`; returns the end of what it wrote.
int* writeLineStarts(QStringView text, int offset, int* out)
{
    const char16_t* units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] == LineFeed)
            *out++ = offset + static_cast<int>(i) + 1;
    }
    return out;
}

qsizetype lineFeedsIn(QStringView text)
{
    return std::count(text.utf16(), text.utf16() + text.size(), LineFeed);
}

} // namespace

LineIndex::LineIndex()
{
    assign(QStringView());
}

int LineIndex::lineStart(int line) const
{
    const int stored = m_starts.at(line);
    return line > m_shiftedAfter ? stored + m_pendingShift : stored;
}

int LineIndex::lineAt(int position) const
{
    int first = 0;
    int count = lineCount();
    while (count > 1) {
        const int half = count / 2;
        if (lineStart(first + half) <= position) {
            first += half;
            count -= half;
        } else {
            count = half;
        }
    }
    return first;
}

void LineIndex::assign(QStringView text)
{
    m_starts.assign(lineFeedsIn(text) + 1, [&](int* out) {
        *out = 0;
        return writeLineStarts(text, 0, out + 1) - out;
    });
    m_shiftedAfter = 0;
    m_pendingShift = 0;
}

void LineIndex::moveShiftTo(int line)
{
    if (m_pendingShift == 0) {
        m_shiftedAfter = line;
        return;
    }
    // The starts between where the shift applied and `line` take it, or
    // give it back, so that those after `line` are the ones that lack it.
    if (line > m_shiftedAfter)
        m_starts.addTo(m_shiftedAfter + 1, line + 1, m_pendingShift);
    else if (line < m_shiftedAfter)
        m_starts.addTo(line + 1, m_shiftedAfter + 1, -m_pendingShift);
    m_shiftedAfter = line;
}

void LineIndex::replace(int start, int end, QStringView inserted)
{
    const int line = lineAt(start);
    const int lastRemoved = lineAt(end);
    moveShiftTo(line);
    if (lastRemoved > line)
        m_starts.remove(line + 1, lastRemoved - line);
    m_pendingShift += static_cast<int>(inserted.size()) - (end - start);
    const qsizetype newLines = lineFeedsIn(inserted);
    if (newLines == 0)
        return;
    // Stored as the starts after `line` are: without the pending shift.
    std::vector<int> stored(static_cast<std::size_t>(newLines));
    writeLineStarts(inserted, start - m_pendingShift, stored.data());
    m_starts.insert(line + 1, stored.data(), newLines);
}
