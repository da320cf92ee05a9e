#include "LineWindow.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// Cursor positions laid out beyond each edge of the view, so that a glyph
// cut by an edge, or one reaching past its character's cell, is drawn whole.
constexpr int PositionsBeyondEdge = 4;

// Hebrew, the first right-to-left script: no code point below it has a
// right-to-left or embedding direction.
constexpr char32_t FirstRightToLeft = 0x0590;

bool ordersOrEmbeds(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// No tab and nothing that is read right to left or reorders text.
bool placesEveryGlyphOnItsOwn(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (code == u'\t')
            return false;
        if (code < FirstRightToLeft)
            continue;
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (ordersOrEmbeds(QChar::direction(code)))
            return false;
    }
    return true;
}

// The font the document lays the block out in.
QFont layoutFont(const QTextBlock& block)
{
    return block.charFormat().font().resolve(block.document()->defaultFont());
}

} // namespace

LineWindow::LineWindow(int from, int to, bool reachesEnd)
    : m_from(from)
    , m_to(to)
    , m_reachesEnd(reachesEnd)
{
}

std::optional<LineWindow> LineWindow::cut(const QTextBlock& block, qreal left, qreal right)
{
    const QTextLayout* whole = block.layout();
    if (whole == nullptr || whole->lineCount() != 1 || whole->textOption().textDirection() == Qt::RightToLeft)
        return std::nullopt;
    const QString text = block.text();
    if (!placesEveryGlyphOnItsOwn(text))
        return std::nullopt;

    const QTextLine line = whole->lineAt(0);
    const int firstShown = line.xToCursor(left);
    int from = firstShown;
    int to = line.xToCursor(right);
    for (int step = 0; step < PositionsBeyondEdge; ++step) {
        from = whole->previousCursorPosition(from);
        to = whole->nextCursorPosition(to);
    }
    // Past Qt's fixed-point range (a line of millions of characters) the
    // positions cannot be trusted: Qt draws such a line itself.
    if (to <= from)
        return std::nullopt;
    LineWindow window(from, to, to >= text.size());

    window.m_layout = std::make_unique<QTextLayout>(text.mid(from, to - from), layoutFont(block));
    QTextLayout& part = *window.m_layout;
    part.setTextOption(whole->textOption());
    part.setCacheEnabled(true);
    part.beginLayout();
    QTextLine partLine = part.createLine();
    partLine.setLeadingIncluded(line.leadingIncluded());
    partLine.setLineWidth(line.width());
    part.endLayout();
    part.setPosition(whole->position());
    // The first character shown goes where the whole line has it, and the
    // rest follow it by the same advances.
    const qreal x = line.cursorToX(firstShown) - partLine.cursorToX(firstShown - from);
    partLine.setPosition(QPointF(x, line.y()));
    return window;
}

void LineWindow::draw(QPainter* painter, const QPointF& offset, const QList<QTextLayout::FormatRange>& selections,
                      const QRectF& clip, int caret, int caretWidth) const
{
    QList<QTextLayout::FormatRange> inWindow;
    for (const QTextLayout::FormatRange& selection : selections) {
        const int start = std::max(selection.start, m_from);
        const int selectionEnd = selection.start + selection.length;
        // A selection past the line's end shows as such only where the
        // window holds that end.
        const int end = m_reachesEnd ? selectionEnd : std::min(selectionEnd, m_to);
        if (end > start)
            inWindow.append({start - m_from, end - start, selection.format});
    }
    m_layout->draw(painter, offset, inWindow, clip);
    if (caret >= m_from && caret <= m_to)
        m_layout->drawCursor(painter, offset, caret - m_from, caretWidth);
}
