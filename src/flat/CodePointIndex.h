#pragma once

#include "text/TextBuffer.h"

#include <QObject>

#include <vector>

// Where a text's characters (code points) stand among its UTF-16 units,
// which is how Qt counts positions: screen readers count characters, so an
// emoji is one character to them and two units to Qt. Kept for one text,
// as the second halves of its surrogate pairs, and found anew on the first
// question after each change of the text.
class CodePointIndex : public QObject
{
    Q_OBJECT

public:
    explicit CodePointIndex(const TextBuffer& text);

    // The characters before a UTF-16 position.
    int codePointAt(int position);
    // The UTF-16 position of a character's start.
    int positionOf(int codePoint);
    // How many characters the text has.
    int codePoints();

    // While a change is told, before the index has heard of it: how many
    // characters the `removed` UTF-16 units from `position` were, the text
    // as the index last saw it (the units themselves where it saw none).
    // The index then forgets that text.
    int codePointsRemoved(int position, int removed);

private:
    void refresh();

    const TextBuffer& m_text;
    std::vector<int> m_lowSurrogates; // sorted
    bool m_current = false;
};
