#include "LineIndex.h"

#include <vector>

LineIndex::LineIndex()
{
    constexpr int FirstStart = 0;
    assign({&FirstStart, 1});
}

int LineIndex::lineStart(int line) const
{
    const int stored = m_starts.at(line);
    return line > m_stepLine ? stored + m_stepShift : stored;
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

void LineIndex::assign(std::span<const int> starts)
{
    Q_ASSERT(!starts.empty() && starts.front() == 0);
    m_starts.assign(starts.data(), static_cast<qsizetype>(starts.size()));
    m_stepLine = 0;
    m_stepShift = 0;
}

void LineIndex::moveStepTo(int line)
{
    if (m_stepShift == 0) {
        m_stepLine = line;
        return;
    }
    // The starts between the old step and the new one take the shift, or
    // give it back, so that those after `line` are the ones that lack it.
    if (line > m_stepLine)
        m_starts.addTo(m_stepLine + 1, line + 1, m_stepShift);
    else if (line < m_stepLine)
        m_starts.addTo(line + 1, m_stepLine + 1, -m_stepShift);
    m_stepLine = line;
}

void LineIndex::replace(int line, int lastRemoved, int shift, std::span<const int> inserted)
{
    moveStepTo(line);
    if (lastRemoved > line)
        m_starts.remove(line + 1, lastRemoved - line);
    m_stepShift += shift;
    if (inserted.empty())
        return;
    // Stored as the lines after the step are: without its shift.
    std::vector<int> stored(inserted.begin(), inserted.end());
    for (int& start : stored)
        start -= m_stepShift;
    m_starts.insert(line + 1, stored.data(), static_cast<qsizetype>(stored.size()));
}
