#pragma once

#include <QList>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;
class QTextBlock;

// The characters of a laid-out line that show between two x positions,
// laid out on their own and placed where the whole line's layout puts
// them. Qt hands every glyph of a line to the paint engine however little
// of it shows, tens of milliseconds for a line of a million characters;
// drawing a window costs what the view shows.
//
// A window is cut only where the line's own layout gives every glyph in it
// its place: a tab's width, and the order of right-to-left text, depend on
// text outside the window, so lines holding either are not cut.
class LineWindow
{
public:
    // The window of the block's first line between the layout x positions
    // left and right, or nothing when the line cannot be cut.
    static std::optional<LineWindow> cut(const QTextBlock& block, qreal left, qreal right);

    // Draws as QTextLayout::draw() and drawCursor() draw the whole line:
    // selections and the caret position are in the block's characters;
    // the caret is drawn when it is not negative.
    void draw(QPainter* painter, const QPointF& offset, const QList<QTextLayout::FormatRange>& selections,
              const QRectF& clip, int caret, int caretWidth) const;

private:
    LineWindow(int from, int to, bool reachesEnd);

    int m_from;
    int m_to;
    bool m_reachesEnd; // the window holds the line's last character
    std::unique_ptr<QTextLayout> m_layout; // QTextLayout cannot be moved
};
