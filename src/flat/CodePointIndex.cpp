/*
 * Converts between UTF-16 positions and character counts by binary search in the sorted positions
 * of the low surrogates. The change signal only marks that list stale, and the next question scans
 * the text again. codePointsRemoved() instead counts in the list from before a change, so it has
 * to be called ahead of the handler connected here.
 */
#include "CodePointIndex.h"

#include <algorithm>

CodePointIndex::CodePointIndex(const TextBuffer& text)
    : m_text(text)
{
    connect(&text, &TextBuffer::changed, this, [this] { m_current = false; });
}

void CodePointIndex::refresh()
{
    if (m_current)
        return;
    m_lowSurrogates.clear();
    const QString text = m_text.text();
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].isLowSurrogate())
            m_lowSurrogates.push_back(static_cast<int>(at));
    }
    m_current = true;
}

int CodePointIndex::codePointAt(int position)
{
    refresh();
    // For an "a", an emoji and a "b" the list is {2}: position 3 gives 3 - 1 = 2, and position 2,
    // inside the pair, still gives 2.
    const auto before = std::lower_bound(m_lowSurrogates.begin(), m_lowSurrogates.end(), position);
    return position - static_cast<int>(before - m_lowSurrogates.begin());
}

int CodePointIndex::positionOf(int codePoint)
{
    refresh();
    // The k-th second half stands after k + 1 units of pairs: the characters
    // from there on lie one unit further each.
    int pairsBefore = 0;
    int low = 0;
    int high = static_cast<int>(m_lowSurrogates.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        // With the list {2}, character 2 passes (2 - 0 <= 2) and lands on position 3, while
        // character 1 fails and stays at 1.
        if (m_lowSurrogates[static_cast<std::size_t>(middle)] - middle <= codePoint)
            low = pairsBefore = middle + 1;
        else
            high = middle;
    }
    return codePoint + pairsBefore;
}

int CodePointIndex::codePoints()
{
    return codePointAt(m_text.length());
}

int CodePointIndex::codePointsRemoved(int position, int removed)
{
    // m_current is true on the counting branch, so codePointAt() does not rescan and both counts
    // refer to the old text.
    const int removedCodePoints = m_current ? codePointAt(position + removed) - codePointAt(position) : removed;
    m_current = false;
    return removedCodePoints;
}
