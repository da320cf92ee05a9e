#pragma once

#include "GapVector.h"

#include <QStringView>

// Where each line of a text starts, kept up to date through edits at a cost
// set by the edit, not by the number of lines. The starts after one line
// still lack one shift in length that the last edits made, the pending
// shift; an edit near the last moves where it applies only across the lines
// between them.
// A line ends at a line feed; line 0 starts at 0, so there is always at
// least one line.
class LineIndex
{
public:
    LineIndex();

    int lineCount() const { return static_cast<int>(m_starts.size()); }
    int lineStart(int line) const;
    // The line that holds `position`: the last that starts at or before it.
    int lineAt(int position) const;

    // Starts afresh with the lines of `text`.
    void assign(QStringView text);

    // The characters from `start` to `end` gave way to `inserted`.
    void replace(int start, int end, QStringView inserted);

private:
    void moveShiftTo(int line);

    GapVector<int> m_starts;
    int m_shiftedAfter = 0; // the starts after this line lack m_pendingShift
    int m_pendingShift = 0;
};
