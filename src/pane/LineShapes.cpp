#include "LineShapes.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// About how many characters a segment of a long line holds: few enough to
// lay out in well under a frame, many enough that a line of a million
// characters is a few hundred segments.
constexpr int SegmentLength = 2048;
// How far back from a segment's length a cut looks for a space.
constexpr int SpaceSearch = SegmentLength / 2;
// How many characters around a cut are searched for a cluster boundary.
constexpr int ClusterReach = 32;
// No layout is wider than this: Qt's layouts count in fixed point.
constexpr qreal UnboundedWidth = 8'000'000;

bool isRightToLeft(char32_t character)
{
    switch (QChar::direction(character)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

// Whether a glyph's place in `text` may depend on text far from it: a tab
// stops at a place counted from the line's start, and right-to-left text
// is ordered across the whole line.
bool placesDependOnWholeLine(QStringView text)
{
    for (const char32_t character : QStringView(text).toUcs4()) {
        if (character == u'\t' || isRightToLeft(character))
            return true;
    }
    return false;
}

// How wide the text of a layout is: its lines stand side by side.
qreal widthOf(const QTextLayout& layout)
{
    qreal width = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        width = std::max(width, layout.lineAt(i).x() + layout.lineAt(i).naturalTextWidth());
    return width;
}

// The line of a layout that holds `x`: they stand side by side.
QTextLine lineAtX(const QTextLayout& layout, qreal x)
{
    int found = 0;
    while (found + 1 < layout.lineCount() && layout.lineAt(found + 1).x() <= x)
        ++found;
    return layout.lineAt(found);
}

QTextLine lineHolding(const QTextLayout& layout, int position)
{
    const QTextLine line = layout.lineForTextPosition(position);
    return line.isValid() ? line : layout.lineAt(layout.lineCount() - 1);
}

// Where to end a segment of `text` that starts at `start` and should end
// near `end`: after a space if one is near, else at the cluster boundary
// at or before `end`.
int cutBefore(const QString& text, int start, int end)
{
    for (int cut = end; cut > end - SpaceSearch && cut > start + 1; --cut) {
        if (text[cut - 1] == u' ')
            return cut;
    }
    const int windowStart = std::max(start, end - ClusterReach);
    const int windowEnd = std::min(static_cast<int>(text.size()), end + ClusterReach);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.constData() + windowStart,
                                 windowEnd - windowStart);
    clusters.setPosition(end - windowStart);
    if (clusters.isAtBoundary())
        return end;
    const qsizetype previous = clusters.toPreviousBoundary();
    return previous > 0 ? windowStart + static_cast<int>(previous) : end;
}

} // namespace

struct LineShapes::Segment
{
    int start = 0; // in the line
    int length = 0;
    qreal left = 0;
    qreal width = 0;
    std::unique_ptr<QTextLayout> layout; // while in view

    int end() const { return start + length; }
};

struct LineShapes::Shape
{
    std::vector<Segment> segments; // one at least
    qreal width = 0;
    bool whole = true; // laid out as one, not cut
};

LineShapes::LineShapes(const TextBuffer& text)
    : m_text(text)
    , m_lineCount(text.lineCount())
{
    setFont(QFont());
}

LineShapes::~LineShapes() = default;

void LineShapes::setFont(const QFont& font)
{
    m_font = font;
    // As high as Qt lays a line out: its height rounded up.
    m_lineHeight = layOut(QStringLiteral("X"))->lineAt(0).height();
    clear();
}

void LineShapes::clear()
{
    m_shapes.clear();
    m_lineCount = m_text.lineCount();
}

std::unique_ptr<QTextLayout> LineShapes::layOut(const QString& text, int preeditAt) const
{
    auto layout = std::make_unique<QTextLayout>(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (preeditAt >= 0) {
        // The composed text is drawn as part of the text, marked as the
        // input method asks; it is no part of the line until committed.
        layout->setPreeditArea(preeditAt, m_preeditText);
        QList<QTextLayout::FormatRange> formats = m_preeditFormats;
        for (QTextLayout::FormatRange& format : formats)
            format.start += preeditAt;
        layout->setFormats(formats);
    }
    layout->beginLayout();
    // A line separator (U+2028) ends a layout's line: the next goes on
    // beside it, so that a line of the text shows as one.
    qreal x = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(UnboundedWidth);
        line.setPosition(QPointF(x, 0));
        x += line.naturalTextWidth();
    }
    layout->endLayout();
    return layout;
}

std::vector<LineShapes::Segment> LineShapes::cutIntoSegments(const QString& text, int offset) const
{
    std::vector<Segment> segments;
    const int length = static_cast<int>(text.size());
    for (int start = 0; start < length;) {
        int end = std::min(length, start + SegmentLength);
        if (end < length)
            end = cutBefore(text, start, end);
        Segment segment;
        segment.start = offset + start;
        segment.length = end - start;
        segment.width = widthOf(*layOut(text.sliced(start, end - start)));
        segments.push_back(std::move(segment));
        start = end;
    }
    if (segments.empty())
        segments.emplace_back().start = offset;
    return segments;
}

void LineShapes::placeSegments(Shape& shape)
{
    qreal left = 0;
    for (Segment& segment : shape.segments) {
        segment.left = left;
        left += segment.width;
    }
    shape.width = left;
    m_widestLine = std::max(m_widestLine, left);
}

LineShapes::Shape LineShapes::makeShape(int line)
{
    const QString text = m_text.lineText(line);
    Shape shape;
    shape.whole = text.size() < LongLine || placesDependOnWholeLine(text);
    if (shape.whole) {
        Segment segment;
        segment.length = static_cast<int>(text.size());
        shape.segments.push_back(std::move(segment));
        layoutOf(line, shape.segments.front()); // measures it
    } else {
        shape.segments = cutIntoSegments(text, 0);
    }
    placeSegments(shape);
    return shape;
}

LineShapes::Shape& LineShapes::shapeOf(int line)
{
    auto found = m_shapes.find(line);
    if (found == m_shapes.end())
        found = m_shapes.emplace(line, makeShape(line)).first;
    return found->second;
}

QTextLayout& LineShapes::layoutOf(int line, Segment& segment)
{
    if (!segment.layout) {
        const int start = m_text.lineStart(line) + segment.start;
        const int preeditAt = m_preeditPosition - start;
        const bool composing = !m_preeditText.isEmpty() && preeditAt >= 0 && preeditAt <= segment.length;
        segment.layout = layOut(m_text.text(start, start + segment.length), composing ? preeditAt : -1);
        if (segment.start == 0 && segment.length == m_text.lineEnd(line) - m_text.lineStart(line))
            segment.width = widthOf(*segment.layout); // the whole line, composed text and all
    }
    return *segment.layout;
}

LineShapes::Segment& LineShapes::segmentAt(Shape& shape, int offset)
{
    const auto after = std::upper_bound(shape.segments.begin() + 1, shape.segments.end(), offset,
                                        [](int at, const Segment& segment) { return at < segment.start; });
    return *std::prev(after);
}

void LineShapes::draw(QPainter& painter, int line, QPointF origin, qreal left, qreal right,
                      const QList<QTextLayout::FormatRange>& selections, Caret caret)
{
    Shape& shape = shapeOf(line);
    const Segment* caretSegment = caret.offset >= 0 ? &segmentAt(shape, caret.offset) : nullptr;
    for (Segment& segment : shape.segments) {
        const bool inView = segment.left <= right && segment.left + segment.width >= left;
        if (!inView && &segment != caretSegment) {
            segment.layout.reset(); // out of view: only its width is kept
            continue;
        }
        QTextLayout& layout = layoutOf(line, segment);
        const bool lastSegment = &segment == &shape.segments.back();
        QList<QTextLayout::FormatRange> ranges;
        for (const QTextLayout::FormatRange& selection : selections) {
            // The last segment takes a selected line break, drawn past its end.
            const int from = std::max(selection.start - segment.start, 0);
            const int to = std::min(selection.start + selection.length - segment.start, segment.length + (lastSegment ? 1 : 0));
            if (to > from)
                ranges.append({from, to - from, selection.format});
        }
        const QPointF at = origin + QPointF(segment.left, 0);
        layout.draw(&painter, at, ranges);
        if (&segment == caretSegment)
            layout.drawCursor(&painter, at, caret.offset - segment.start + m_preeditCursor, caret.width);
    }
}

qreal LineShapes::xOf(int line, int offset)
{
    Segment& segment = segmentAt(shapeOf(line), offset);
    const QTextLayout& layout = layoutOf(line, segment);
    const int position = offset - segment.start;
    return segment.left + lineHolding(layout, position).cursorToX(position);
}

int LineShapes::offsetAt(int line, qreal x)
{
    Shape& shape = shapeOf(line);
    auto segment = std::find_if(shape.segments.begin(), shape.segments.end(),
                              [x](const Segment& p) { return x < p.left + p.width; });
    if (segment == shape.segments.end())
        segment = std::prev(shape.segments.end());
    const QTextLayout& layout = layoutOf(line, *segment);
    const qreal inSegment = x - segment->left;
    return segment->start + lineAtX(layout, inSegment).xToCursor(inSegment, QTextLine::CursorBetweenCharacters);
}

int LineShapes::stepFrom(int line, int offset, Step step, bool forward)
{
    Shape& shape = shapeOf(line);
    // Forward from a segment's end is the next segment's start: take the segment
    // the step leaves.
    Segment& segment = forward || offset == 0 ? segmentAt(shape, offset) : segmentAt(shape, offset - 1);
    const QTextLayout& layout = layoutOf(line, segment);
    const int position = offset - segment.start;
    int next = position;
    switch (step) {
    case Step::Character:
        next = forward ? layout.nextCursorPosition(position) : layout.previousCursorPosition(position);
        break;
    case Step::Word:
        next = forward ? layout.nextCursorPosition(position, QTextLayout::SkipWords)
                       : layout.previousCursorPosition(position, QTextLayout::SkipWords);
        break;
    case Step::Visual:
        next = forward ? layout.rightCursorPosition(position) : layout.leftCursorPosition(position);
        break;
    }
    return segment.start + next;
}

void LineShapes::textChanged(int position, int removed, int added)
{
    const int lineCount = m_text.lineCount();
    const int shift = lineCount - m_lineCount;
    m_lineCount = lineCount;
    const int first = m_text.lineAt(position);
    const int lastNow = m_text.lineAt(position + added);
    if (shift == 0 && first == lastNow) {
        const auto found = m_shapes.find(first);
        if (found != m_shapes.end() && !reshapeInPlace(found->second, first, position - m_text.lineStart(first), removed, added))
            m_shapes.erase(found);
        return;
    }
    const int lastBefore = lastNow - shift;
    std::unordered_map<int, Shape> kept;
    for (auto& [line, shape] : m_shapes) {
        if (line < first)
            kept.emplace(line, std::move(shape));
        else if (line > lastBefore)
            kept.emplace(line + shift, std::move(shape));
    }
    m_shapes = std::move(kept);
}

bool LineShapes::reshapeInPlace(Shape& shape, int line, int offset, int removed, int added)
{
    if (shape.whole)
        return false; // laid out again whole when next shown
    const int lineStart = m_text.lineStart(line);
    if (m_text.lineEnd(line) - lineStart < LongLine || placesDependOnWholeLine(m_text.text(lineStart + offset, lineStart + offset + added)))
        return false;
    // The segments the edit touched are cut and measured again; those after
    // it move by what it added.
    auto first = std::prev(std::upper_bound(shape.segments.begin() + 1, shape.segments.end(), offset,
                                            [](int at, const Segment& segment) { return at < segment.start; }));
    auto last = std::prev(std::upper_bound(first + 1, shape.segments.end(), offset + removed,
                                           [](int at, const Segment& segment) { return at < segment.start; }));
    const int spanStart = first->start;
    const int spanEnd = last->end() + added - removed;
    std::vector<Segment> segments = cutIntoSegments(m_text.text(lineStart + spanStart, lineStart + spanEnd), spanStart);
    for (auto after = std::next(last); after != shape.segments.end(); ++after)
        after->start += added - removed;
    const auto at = shape.segments.erase(first, std::next(last));
    shape.segments.insert(at, std::make_move_iterator(segments.begin()), std::make_move_iterator(segments.end()));
    placeSegments(shape);
    return true;
}

void LineShapes::keepOnly(int first, int last, int kept)
{
    std::erase_if(m_shapes, [&](const auto& entry) {
        return entry.first != kept && (entry.first < first || entry.first > last);
    });
}

void LineShapes::setPreedit(int position, const QString& text, const QList<QTextLayout::FormatRange>& formats, int cursor)
{
    // The lines that showed composed text, or will, are laid out again.
    for (const int at : {m_preeditPosition, position}) {
        if (at >= 0 && at <= m_text.length())
            m_shapes.erase(m_text.lineAt(at));
    }
    m_preeditPosition = text.isEmpty() ? -1 : position;
    m_preeditText = text;
    m_preeditFormats = formats;
    m_preeditCursor = text.isEmpty() ? 0 : cursor;
}
