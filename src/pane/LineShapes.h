#pragma once

#include "text/TextBuffer.h"

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

// How the lines a pane shows are laid out: each with QTextLayout, which
// shapes, orders and draws the text as Qt's own panes do, and only while
// it is in view. A long line is laid out in segments cut between words, each
// measured once and laid out only while in view, so that a key typed in a
// line of a million characters lays out one segment again, not the line.
// (A long line holding a tab or right-to-left text is laid out whole: there
// where a glyph goes depends on text out of view.)
//
// Places across a line are in pixels from its start; offsets count the
// line's UTF-16 units.
class LineShapes
{
public:
    // A line at least this long is laid out in segments.
    static constexpr int LongLine = 10'000;

    explicit LineShapes(const TextBuffer& text);
    ~LineShapes();
    LineShapes(const LineShapes&) = delete;
    LineShapes& operator=(const LineShapes&) = delete;

    void setFont(const QFont& font);
    qreal lineHeight() const { return m_lineHeight; }
    // The widest line laid out so far.
    qreal widestLine() const { return m_widestLine; }
    void forgetWidestLine() { m_widestLine = 0; }

    // Keeps the shapes up to date when the text changes.
    void textChanged(int position, int removed, int added);
    // Drops the shapes of the lines outside `first` to `last` but `kept`.
    void keepOnly(int first, int last, int kept);
    void clear();

    // Text being composed in an input method, shown at `position` of the
    // text with the caret `cursor` characters into it; an empty `text`
    // shows none.
    void setPreedit(int position, const QString& text, const QList<QTextLayout::FormatRange>& formats, int cursor);

    struct Caret
    {
        int offset = -1; // none
        int width = 1;
    };
    // Draws line `line` with its start at `origin`, the part from `left` to
    // `right` at least.
    void draw(QPainter& painter, int line, QPointF origin, qreal left, qreal right,
              const QList<QTextLayout::FormatRange>& selections, Caret caret);

    qreal xOf(int line, int offset);
    // The offset nearest to `x`.
    int offsetAt(int line, qreal x);
    // Where the caret goes from `offset` one step on (`forward`) or back,
    // by characters in logical order, by words, or (`visual`) to the right
    // or the left as the text shows.
    enum class Step
    {
        Character,
        Word,
        Visual,
    };
    int stepFrom(int line, int offset, Step step, bool forward);

private:
    struct Segment;
    struct Shape;

    Shape& shapeOf(int line);
    Shape makeShape(int line);
    std::vector<Segment> cutIntoSegments(const QString& text, int offset) const;
    Segment& segmentAt(Shape& shape, int offset);
    QTextLayout& layoutOf(int line, Segment& segment);
    // `text` laid out on one row; with composed text at `preeditAt`, if 0
    // or more.
    std::unique_ptr<QTextLayout> layOut(const QString& text, int preeditAt = -1) const;
    void placeSegments(Shape& shape);
    bool reshapeInPlace(Shape& shape, int line, int offset, int removed, int added);

    const TextBuffer& m_text;
    QFont m_font;
    qreal m_lineHeight = 0;
    qreal m_widestLine = 0;
    std::unordered_map<int, Shape> m_shapes;
    int m_lineCount = 1;
    int m_preeditPosition = -1;
    QString m_preeditText;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    int m_preeditCursor = 0;
};
