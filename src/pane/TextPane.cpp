/*
 * Implements a plain-text pane on a scroll area: a buffer holds the text, m_shapes lays out its
 * lines, and a caret and an anchor mark the selection. Edits by key, input method, paste and drop
 * reach the buffer through replaceText, and undo and redo call it directly. The buffer's change
 * signal runs bufferChanged, which shifts caret and anchor, updates shapes and scroll bars and
 * asks for a repaint; the edit then sets the final caret and calls caretMoved. Moves without an
 * edit reach caretMoved through placeCaret. The vertical scroll bar counts lines, the horizontal
 * one pixels.
 */
#include "TextPane.h"

#include "Utf8MimeData.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>

#include <cmath>
#include <utility>

namespace {

// The room Qt's text documents leave around their text.
constexpr int Margin = 4;
// How far a horizontal scroll-bar arrow moves, in pixels.
constexpr int HorizontalStep = 20;
// How often a selection dragged past the pane's edge goes on scrolling.
constexpr int AutoScrollInterval = 50;
// How much of a line around the caret an input method is told of.
constexpr int SurroundingReach = 512;
// Qt's own translations of a text pane's context menu live under this name.
const char* const TextControl = "QWidgetTextControl";

// Ties a standard key to the operation moveCaret carries out for it; each operation has two rows
// in the table below, one that moves and one that selects.
struct KeyMove
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// Move brings the anchor along to the caret, so the selection ends; Select leaves the anchor where
// it is.
constexpr QTextCursor::MoveMode Move = QTextCursor::MoveAnchor;
constexpr QTextCursor::MoveMode Select = QTextCursor::KeepAnchor;

// handleMovingKey takes the first row that matches. event() reads the same table, so a key added
// here is also claimed ahead of the window's shortcuts.
const KeyMove KeyMoves[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, Move},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, Move},
    {QKeySequence::SelectNextChar, QTextCursor::Right, Select},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, Select},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, Move},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, Move},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, Select},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, Select},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, Move},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, Move},
    {QKeySequence::SelectNextLine, QTextCursor::Down, Select},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, Select},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, Move},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, Move},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, Select},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, Select},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, Move},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, Move},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, Select},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, Select},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, Move},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, Move},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, Select},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, Select},
};

// Kept apart from KeyMoves because the distance depends on the pane's height: `direction` is
// multiplied by visibleLines(), and the view scrolls along with the caret.
struct PageMove
{
    QKeySequence::StandardKey key;
    int direction;
    QTextCursor::MoveMode mode;
};

const PageMove PageMoves[] = {
    {QKeySequence::MoveToNextPage, 1, Move},
    {QKeySequence::MoveToPreviousPage, -1, Move},
    {QKeySequence::SelectNextPage, 1, Select},
    {QKeySequence::SelectPreviousPage, -1, Select},
};

// The standard keys a pane takes before any shortcut of the window.
const QKeySequence::StandardKey EditingKeys[] = {
    QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
    QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine, QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
};

// What a key types, as Qt's own text panes take it: printable characters,
// formatting characters (zero-width joiners, direction marks) and private
// use, but nothing typed with Ctrl alone.
bool typesText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // Tested before the modifiers, so a joiner or direction mark typed with Ctrl+Shift still goes
    // in.
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The comparison is exact: Ctrl+Alt gets past it, because AltGr arrives as that pair on
    // Windows and types ordinary characters there.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A character beyond U+FFFF comes as two UTF-16 units, neither printable alone, so the pair is
    // accepted as a whole: U+1F600 arrives as D83D DE00.
    return first.isPrint() || first.category() == QChar::Other_PrivateUse
        || (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

bool matchesAny(const QKeyEvent& event, std::initializer_list<QKeySequence::StandardKey> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](QKeySequence::StandardKey key) { return event.matches(key); });
}

} // namespace

TextPane::TextPane(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_shapes(m_buffer)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    // The font goes in before the first updateScrollBars, since visibleLines divides by the line
    // height, which is 0 until then.
    m_shapes.setFont(font());
    connect(&m_buffer, &TextBuffer::changed, this, &TextPane::bufferChanged);
    updateScrollBars();
}

TextPane::~TextPane() = default;

// The widest line is forgotten before the buffer changes: the change signal runs updateScrollBars,
// which would otherwise size the horizontal range by the old text.
void TextPane::setPlainText(const QString& text)
{
    m_shapes.forgetWidestLine();
    m_buffer.setText(text);
    showFromStart();
}

void TextPane::setPlainTextUtf8(QByteArrayView text)
{
    m_shapes.forgetWidestLine();
    m_buffer.setUtf8(text);
    showFromStart();
}

// The widest line measured so far is kept here, so the horizontal range doesn't shrink with the
// new text.
void TextPane::setPlainTextFrom(int position, const QString& text)
{
    m_buffer.setTextFrom(position, text);
    showFromStart();
}

// The bars are set to 0 directly and the caret is placed without scrolling, as the start of the
// text is then in view already.
void TextPane::showFromStart()
{
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    placeCaret(0, 0, Scroll::No);
}

// Replaces the selection; without one both ends are the caret, and the text goes in there.
void TextPane::insertPlainText(const QString& text)
{
    replaceRange(selectionStart(), selectionEnd(), text);
}

void TextPane::replaceRange(int start, int end, const QString& text)
{
    replaceText(start, end, text, Merge::Never);
}

// The common path of the edits that replace a range. It leaves no selection, with the caret where
// the buffer says the edit ends. It doesn't test m_readOnly; the handlers that act for the user do
// that first.
void TextPane::replaceText(int start, int end, const QString& text, Merge merge)
{
    // Read before the edit, because bufferChanged shifts both places while replace runs and
    // caretMoved has to compare with where they were.
    const int oldCaret = m_caret;
    const int oldAnchor = m_anchor;
    const int after = m_buffer.replace(start, end, text, merge);
    m_caret = m_anchor = after;
    caretMoved(oldCaret, oldAnchor, Scroll::Yes);
}

void TextPane::bufferChanged(int position, int removed, int added)
{
    // The caret and the anchor keep their places in the text around the
    // change; the edit that made it then puts the caret where it belongs.
    for (int* place : {&m_caret, &m_anchor}) {
        // With 3 units at 10 replaced by 5, a place at 20 moves to 22, one at 12 falls back to 10,
        // and one at 10 stays. With nothing removed, a place right at the insertion moves behind
        // the new text.
        if (*place >= position + removed)
            *place += added - removed;
        else if (*place > position)
            *place = position;
    }
    // The shapes come before the scroll bars, which read the widest line from them, and before the
    // signals, so that a slot asking for a place finds the layout matching the text.
    m_shapes.textChanged(position, removed, added);
    updateScrollBars();
    viewport()->update();
    tellScreenReaders(position, removed, added);
    // Slots of these signals run before replaceText, undo or redo sets the final caret, so they
    // see the caret as merely shifted by the change.
    emit contentsChange(position, removed, added);
    emit textChanged();
}

void TextPane::tellScreenReaders(int position, int removed, int added)
{
    // Leaving here spares copying the inserted text, which may be the whole document, when no
    // assistive tool listens.
    if (!QAccessible::isActive())
        return;
    // As Qt's own panes tell it: the removed text as so many spaces.
    const QString inserted = m_buffer.text(position, position + added);
    const QString gone(removed, u' ');
    if (removed == 0) {
        QAccessibleTextInsertEvent event(this, position, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (added == 0) {
        QAccessibleTextRemoveEvent event(this, position, gone);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, position, gone, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void TextPane::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // Without this attribute the widget takes no part in text composition; inputMethodEvent
    // refuses such events as well.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    // Stops the blink timer for a read-only pane, whose caret paintEvent leaves out, and starts it
    // again when editing is allowed and the pane has the focus.
    startCaretBlink();
    viewport()->update();
}

void TextPane::setCursorWidth(int width)
{
    m_cursorWidth = width;
    updateScrollBars();
    viewport()->update();
}

// Both ends are brought into the text, so in a text of 5 units the call (-2, 9) selects 0 to 5.
// `position` is where the caret ends up, and it may lie before the anchor.
void TextPane::setSelection(int anchor, int position)
{
    m_buffer.sealStep();
    placeCaret(std::clamp(anchor, 0, m_buffer.length()), std::clamp(position, 0, m_buffer.length()), Scroll::Yes);
}

// Doesn't scroll, so the view stays where the user was reading although the caret goes to the end
// of the text.
void TextPane::selectAll()
{
    m_buffer.sealStep();
    placeCaret(0, m_buffer.length(), Scroll::No);
}

// With MoveAnchor the anchor joins the caret; otherwise it stays and the selection stretches or
// shrinks. The preferred x is lost on the way through caretMoved, so vertical moves put it back
// after this call.
void TextPane::moveTo(int position, QTextCursor::MoveMode mode)
{
    m_buffer.sealStep(); // typing after a move is a step of its own
    placeCaret(mode == QTextCursor::MoveAnchor ? position : m_anchor, position, Scroll::Yes);
}

// Takes both places as they come, with no clamping and no sealing of the undo step: callers pass
// places within the text and seal first if they need to.
void TextPane::placeCaret(int anchor, int position, Scroll scroll)
{
    const int oldCaret = std::exchange(m_caret, position);
    const int oldAnchor = std::exchange(m_anchor, anchor);
    caretMoved(oldCaret, oldAnchor, scroll);
}

// Runs after m_caret and m_anchor have been set; the old places decide which signals and
// accessibility events go out.
void TextPane::caretMoved(int oldCaret, int oldAnchor, Scroll scroll)
{
    // -1 stands for no preferred x: the next vertical move then measures it from the caret.
    m_preferredX = -1;
    if (scroll == Scroll::Yes)
        ensureCaretVisible();
    // Shows the caret at once and restarts its timer, so it doesn't vanish in the middle of a run
    // of moves.
    startCaretBlink();
    viewport()->update();
    // An end has moved, and there is a selection now or there was one before. A caret going from 5
    // to 6 with no selection doesn't count. Collapsing 5 to 8 onto a caret at 8 does, though the
    // caret itself stays and cursorPositionChanged isn't sent.
    const bool selectionMoved = (m_caret != oldCaret || m_anchor != oldAnchor) && (hasSelection() || oldCaret != oldAnchor);
    if (m_caret != oldCaret) {
        // Makes the input method ask inputMethodQuery again, so that its candidate window follows
        // the caret.
        updateMicroFocus();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, m_caret);
            QAccessible::updateAccessibility(&event);
        }
        emit cursorPositionChanged();
    }
    if (selectionMoved) {
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(this, selectionStart(), selectionEnd());
            event.setCursorPosition(m_caret);
            QAccessible::updateAccessibility(&event);
        }
        emit selectionChanged();
    }
}

// Steps within a line are left to the shapes, which know one line at a time; steps across its edge
// are made here.
int TextPane::stepFrom(int position, LineShapes::Step step, bool forward) const
{
    const int line = m_buffer.lineAt(position);
    const int lineStart = m_buffer.lineStart(line);
    // The line break takes one place: in "ab" followed by another line, a step on from 2 gives 3,
    // the next line's start. At the end of the text the caret stays put.
    if (forward && position == m_buffer.lineEnd(line))
        return std::min(position + 1, m_buffer.length());
    if (!forward && position == lineStart)
        return std::max(position - 1, 0);
    return lineStart + m_shapes.stepFrom(line, position - lineStart, step, forward);
}

int TextPane::lineMove(int lines) const
{
    const int line = m_buffer.lineAt(m_caret);
    const int target = std::clamp(line + lines, 0, m_buffer.lineCount() - 1);
    // Already at the first or last line: the caret keeps its place instead of snapping to an
    // offset found from x.
    if (target == line)
        return m_caret;
    const qreal x = m_preferredX >= 0 ? m_preferredX : m_shapes.xOf(line, m_caret - m_buffer.lineStart(line));
    return m_buffer.lineStart(target) + m_shapes.offsetAt(target, x);
}

// Works out the target and leaves the rest to moveTo. Start of line and start of block are one
// case, as are their ends, because a line is laid out on a single row. Word moves start from the
// caret even when there is a selection.
void TextPane::moveCaret(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode)
{
    const int line = m_buffer.lineAt(m_caret);
    // A move that collapses a selection goes to its edge on that side.
    const bool collapses = mode == QTextCursor::MoveAnchor && hasSelection();
    int target = m_caret;
    switch (operation) {
    case QTextCursor::Start:
        target = 0;
        break;
    case QTextCursor::End:
        target = m_buffer.length();
        break;
    case QTextCursor::StartOfLine:
    case QTextCursor::StartOfBlock:
        target = m_buffer.lineStart(line);
        break;
    case QTextCursor::EndOfLine:
    case QTextCursor::EndOfBlock:
        target = m_buffer.lineEnd(line);
        break;
    case QTextCursor::Left:
        target = collapses ? selectionStart() : stepFrom(m_caret, LineShapes::Step::Visual, false);
        break;
    case QTextCursor::Right:
        target = collapses ? selectionEnd() : stepFrom(m_caret, LineShapes::Step::Visual, true);
        break;
    case QTextCursor::PreviousCharacter:
        target = collapses ? selectionStart() : stepFrom(m_caret, LineShapes::Step::Character, false);
        break;
    case QTextCursor::NextCharacter:
        target = collapses ? selectionEnd() : stepFrom(m_caret, LineShapes::Step::Character, true);
        break;
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
        target = stepFrom(m_caret, LineShapes::Step::Word, false);
        break;
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
        target = stepFrom(m_caret, LineShapes::Step::Word, true);
        break;
    case QTextCursor::Up:
    case QTextCursor::Down: {
        const qreal x = m_preferredX >= 0 ? m_preferredX : m_shapes.xOf(line, m_caret - m_buffer.lineStart(line));
        moveTo(lineMove(operation == QTextCursor::Up ? -1 : 1), mode);
        m_preferredX = x;
        return;
    }
    // Operations without a case here leave the caret, the selection and the undo step alone.
    default:
        return;
    }
    moveTo(target, mode);
}

void TextPane::ensureCaretVisible()
{
    const int line = m_buffer.lineAt(m_caret);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(line);
    else if (line >= vertical->value() + visibleLines())
        vertical->setValue(line - visibleLines() + 1);
    const qreal x = m_shapes.xOf(line, m_caret - m_buffer.lineStart(line));
    // This has to come before the horizontal bar is set, as a scroll bar cuts a value to its
    // current range.
    updateScrollBars(); // laying the line out may have widened the text
    QScrollBar* horizontal = horizontalScrollBar();
    const int left = static_cast<int>(std::floor(x));
    // x counts from the line's start, so the left margin is added along with the right one and the
    // caret's width. With x at 300 and a caret 1 wide this is 309, and a viewport of 200 scrolls
    // to 109 if the range allows.
    const int right = static_cast<int>(std::ceil(x)) + 2 * Margin + m_cursorWidth;
    if (left < horizontal->value())
        horizontal->setValue(left);
    else if (right > horizontal->value() + viewport()->width())
        horizontal->setValue(right - viewport()->width());
}

int TextPane::visibleLines() const
{
    return std::max(1, static_cast<int>((viewport()->height() - Margin) / m_shapes.lineHeight()));
}

int TextPane::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

// Where a line's start falls in the viewport, negative once scrolled: a bar at 50 gives -46.
// Subtracting it turns a viewport x into a place along the line.
qreal TextPane::contentLeft() const
{
    return Margin - horizontalScrollBar()->value();
}

// The top visible line sits right below the margin; lines above it get a y further up, outside the
// viewport.
QPointF TextPane::lineOrigin(int line) const
{
    return {contentLeft(), Margin + (line - firstVisibleLine()) * m_shapes.lineHeight()};
}

int TextPane::positionAt(QPoint point) const
{
    const int row = static_cast<int>(std::floor((point.y() - Margin) / m_shapes.lineHeight()));
    // Points above the first line or below the last one count as in that line, so a click in the
    // empty space under a short text still finds a place.
    const int line = std::clamp(firstVisibleLine() + row, 0, m_buffer.lineCount() - 1);
    return m_buffer.lineStart(line) + m_shapes.offsetAt(line, point.x() - contentLeft());
}

QRect TextPane::caretRect() const
{
    return rectAt(m_caret);
}

// In viewport coordinates, rounded outwards to whole pixels so that a caret at a fractional x is
// covered entirely.
QRect TextPane::rectAt(int position) const
{
    const int line = m_buffer.lineAt(position);
    const QPointF origin = lineOrigin(line);
    const qreal x = origin.x() + m_shapes.xOf(line, position - m_buffer.lineStart(line));
    return QRectF(x, origin.y(), m_cursorWidth, m_shapes.lineHeight()).toAlignedRect();
}

void TextPane::updateScrollBars()
{
    const int shown = visibleLines();
    QScrollBar* vertical = verticalScrollBar();
    // The last value shows a full page: 100 lines with 30 shown give a range of 0 to 70. If
    // everything fits, the range is 0 to 0.
    vertical->setRange(0, std::max(0, m_buffer.lineCount() - shown));
    vertical->setPageStep(shown);
    vertical->setSingleStep(1);
    // As wide as Qt's panes count their text: the widest line and its margins.
    const int width = static_cast<int>(m_shapes.widestLine() + 2 * Margin);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(HorizontalStep);
}

// At most one range, in offsets from the line's start; none if the selection doesn't touch the
// line.
QList<QTextLayout::FormatRange> TextPane::selectionsIn(int line) const
{
    if (!hasSelection())
        return {};
    const int lineStart = m_buffer.lineStart(line);
    const int from = selectionStart() - lineStart;
    const int to = selectionEnd() - lineStart;
    const int lineLength = m_buffer.lineEnd(line) - lineStart;
    if (to < 0 || from > lineLength)
        return {};
    // Without the focus the selection takes the inactive colours.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat format;
    format.setBackground(palette().brush(group, QPalette::Highlight));
    format.setForeground(palette().brush(group, QPalette::HighlightedText));
    // The range may reach one unit past the line's end, which stands for the selected line break.
    // For a line of 5 units starting at 10 and a selection from 12 to 30, it starts at 2 and is 4
    // long: three characters and the break.
    return {{std::max(from, 0), std::min(to, lineLength + 1) - std::max(from, 0), format}};
}

void TextPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().text().color());
    const QRect area = event->rect();
    // The area to repaint, turned into places along a line, so that a blink of the caret needn't
    // draw the whole width. QRect::right() is the last pixel inside, hence the 1 added below.
    const qreal left = area.left() - contentLeft();
    const qreal right = area.right() + 1 - contentLeft();
    const int first = firstVisibleLine();
    // visibleLines counts whole rows only, so the range goes on past them to take in the row cut
    // off at the bottom.
    const int last = std::min(m_buffer.lineCount() - 1, first + visibleLines() + 1);
    const int caretLine = m_buffer.lineAt(m_caret);
    const bool caretShown = hasFocus() && m_caretShown && !m_readOnly;
    // The caret of a drop shows without focus and without blinking, and on its line it takes the
    // place of the pane's own.
    const int dropLine = m_dropCaret >= 0 ? m_buffer.lineAt(m_dropCaret) : -1;
    for (int line = first; line <= last; ++line) {
        const QPointF origin = lineOrigin(line);
        if (origin.y() > area.bottom() || origin.y() + m_shapes.lineHeight() < area.top())
            continue;
        // Its offset starts at -1, so a line that neither caret is in draws none.
        LineShapes::Caret caret;
        caret.width = m_cursorWidth;
        if (line == dropLine)
            caret.offset = m_dropCaret - m_buffer.lineStart(line);
        else if (line == caretLine && caretShown)
            caret.offset = m_caret - m_buffer.lineStart(line);
        m_shapes.draw(painter, line, origin, left, right, selectionsIn(line), caret);
    }
    // Lets go of the layouts scrolled out of view. The caret's line is kept, since moves and
    // caretRect go on asking for it even when it isn't showing.
    m_shapes.keepOnly(first, last, caretLine);
}

void TextPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The distances are unused, as the vertical one would be in lines and not pixels. Painting works
// out each line's place from the bars' current values, so a repaint is enough.
void TextPane::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TextPane::startCaretBlink()
{
    m_caretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one showing and one hiding, so the timer runs at half of it: 1000 ms
    // gives a change every 500. A flash time of 0 leaves the caret showing steadily.
    if (hasFocus() && !m_readOnly && flashTime > 0)
        m_caretBlink.start(flashTime / 2, this);
    else
        m_caretBlink.stop();
}

void TextPane::timerEvent(QTimerEvent* event)
{
    // Each tick selects up to the last pointer position again. The text has scrolled since the
    // last tick, so the same point now falls on a further line, which scrolls the text once more.
    if (event->timerId() == m_autoScroll.timerId()) {
        if (m_selecting)
            moveTo(positionAt(m_selectingPoint), QTextCursor::KeepAnchor);
        else
            m_autoScroll.stop();
        return;
    }
    if (event->timerId() != m_caretBlink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    // Only the strip around the caret is repainted, a pixel wider on each side.
    viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
}

void TextPane::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    startCaretBlink();
    // The whole viewport, not just the caret, since the selection's colours depend on the focus.
    viewport()->update();
}

void TextPane::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    startCaretBlink();
    viewport()->update();
}

void TextPane::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The new line height must be in place before the bars count how many lines fit.
        m_shapes.setFont(font());
        updateScrollBars();
    }
    viewport()->update();
}

bool TextPane::event(QEvent* event)
{
    // The pane's own keys come before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Shift or from the keypad still count as typing. Key codes below Key_Escape are
        // those of characters, so a letter goes to the pane even if the window uses it as a
        // shortcut.
        const bool plain = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        const bool ownKey = std::any_of(std::begin(EditingKeys), std::end(EditingKeys),
                                        [&](QKeySequence::StandardKey k) { return key->matches(k); })
            || std::any_of(std::begin(KeyMoves), std::end(KeyMoves), [&](const KeyMove& m) { return key->matches(m.key); })
            || (plain && key->key() < Qt::Key_Escape);
        if (ownKey) {
            // Accepting the override makes Qt send the key on to keyPressEvent as an ordinary key
            // press.
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextPane::keyPressEvent(QKeyEvent* event)
{
    // The order matters: editing keys are tried first and inserting text last. A read-only pane
    // gets no further than handleEditingKey, which there takes only select-all and copy.
    if (handleEditingKey(event) || (!m_readOnly && (handleMovingKey(event) || insertTyped(event)))) {
        event->accept();
        if (hasSelection())
            offerSelection();
        return;
    }
    // A read-only pane scrolls by the moving keys, as Qt's do.
    QAbstractScrollArea::keyPressEvent(event);
}

bool TextPane::handleEditingKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    // Select-all and copy are above this test because they leave the text alone and work in a
    // read-only pane too.
    if (m_readOnly)
        return false;
    if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Delete))
        deleteStep(LineShapes::Step::Character, true);
    else if (event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier)
        deleteStep(LineShapes::Step::Character, false);
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        deleteStep(LineShapes::Step::Word, false);
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        deleteStep(LineShapes::Step::Word, true);
    else if (event->matches(QKeySequence::DeleteEndOfLine))
        replaceText(m_caret, hasSelection() ? selectionEnd() : m_buffer.lineEnd(m_buffer.lineAt(m_caret)), QString(), Merge::Never);
    else if (matchesAny(*event, {QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator}))
        replaceText(selectionStart(), selectionEnd(), QStringLiteral("\n"), Merge::Typing);
    else
        return false;
    // The key counts as taken even if there was nothing to do, such as undo with no step left, so
    // it isn't passed on to the scroll area.
    return true;
}

bool TextPane::handleMovingKey(QKeyEvent* event)
{
    for (const KeyMove& move : KeyMoves) {
        if (event->matches(move.key)) {
            moveCaret(move.operation, move.mode);
            return true;
        }
    }
    for (const PageMove& page : PageMoves) {
        if (event->matches(page.key)) {
            const int lines = page.direction * visibleLines();
            const qreal x = m_preferredX;
            verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
            moveTo(lineMove(lines), page.mode);
            m_preferredX = x;
            return true;
        }
    }
    return false;
}

bool TextPane::insertTyped(QKeyEvent* event)
{
    if (!typesText(*event))
        return false;
    replaceText(selectionStart(), selectionEnd(), event->text(), Merge::Typing);
    return true;
}

// A selection is deleted as it is, whatever the step and direction. Otherwise the text between the
// caret and the place one step away goes.
void TextPane::deleteStep(LineShapes::Step step, bool forward)
{
    if (hasSelection()) {
        replaceText(selectionStart(), selectionEnd(), QString(), Merge::Never);
        return;
    }
    const int other = stepFrom(m_caret, step, forward);
    // stepFrom crosses line breaks, so stepping back from a line's start deletes the break and
    // joins the lines. At either end of the text both places are equal and the range is empty.
    replaceText(std::min(m_caret, other), std::max(m_caret, other), QString(), Merge::Typing);
}

void TextPane::undo()
{
    if (m_readOnly || !m_buffer.canUndo())
        return;
    // Kept for caretMoved, as in replaceText: the buffer's change shifts the caret and anchor
    // before undo returns the place to put them.
    const int oldCaret = m_caret;
    const int oldAnchor = m_anchor;
    m_caret = m_anchor = m_buffer.undo();
    caretMoved(oldCaret, oldAnchor, Scroll::Yes);
}

void TextPane::redo()
{
    if (m_readOnly || !m_buffer.canRedo())
        return;
    const int oldCaret = m_caret;
    const int oldAnchor = m_anchor;
    m_caret = m_anchor = m_buffer.redo();
    caretMoved(oldCaret, oldAnchor, Scroll::Yes);
}

// Does nothing without a selection, so what the clipboard holds isn't replaced by empty text. The
// clipboard takes over the new mime data.
void TextPane::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void TextPane::cut()
{
    if (m_readOnly || !hasSelection())
        return;
    // Copied first, because replaceText takes away the selected text and the selection with it.
    copy();
    replaceText(selectionStart(), selectionEnd(), QString(), Merge::Never);
}

void TextPane::paste()
{
    pasteFrom(QGuiApplication::clipboard()->mimeData());
}

// Both the clipboard and the middle button's selection come through here; it checks what
// insertFromMimeData takes for granted.
void TextPane::pasteFrom(const QMimeData* source)
{
    if (!m_readOnly && source != nullptr && canInsertFromMimeData(source))
        insertFromMimeData(source);
}

bool TextPane::canPaste() const
{
    return !m_readOnly && canInsertFromMimeData(QGuiApplication::clipboard()->mimeData());
}

bool TextPane::canInsertFromMimeData(const QMimeData* source) const
{
    return source != nullptr && source->hasText();
}

void TextPane::insertFromMimeData(const QMimeData* source)
{
    insertPlainText(source->text());
}

// Creates a new object on each call, which the caller must hand on to an owner: here the clipboard
// or a QDrag.
QMimeData* TextPane::createMimeDataFromSelection() const
{
    return new Utf8MimeData(m_buffer.utf8(selectionStart(), selectionEnd()));
}

// For platforms such as X11, where selected text can be pasted with the middle button without
// being copied; elsewhere it does nothing.
void TextPane::offerSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

void TextPane::mousePressEvent(QMouseEvent* event)
{
    const int position = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        m_pressPoint = event->position().toPoint();
        // A press inside the selection may begin a drag, so the selection is left alone until the
        // pointer moves far enough or the button is released. With Shift, or outside it, selecting
        // starts at once.
        m_dragMayStart = !shift && hasSelection() && position >= selectionStart() && position < selectionEnd();
        m_selecting = !m_dragMayStart;
        if (m_selecting)
            moveTo(position, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    } else if (event->button() == Qt::MiddleButton && !m_readOnly) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            // The caret goes to the click first, since the paste goes in at the caret and not at
            // the pointer.
            setCaretPosition(position);
            pasteFrom(clipboard->mimeData(QClipboard::Selection));
        }
    }
    event->accept();
}

void TextPane::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (m_dragMayStart) {
        if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag runs, so that a release arriving later isn't taken for a
            // click in the selection.
            m_dragMayStart = false;
            startDrag();
        }
        return;
    }
    if (!m_selecting)
        return;
    // Past the pane's edge the selection goes on growing, and the text
    // scrolling, while the pointer rests there.
    m_selectingPoint = point;
    moveTo(positionAt(point), QTextCursor::KeepAnchor);
    // The timer is started only when it isn't running: starting it again at each movement outside
    // the pane would keep putting off the next tick.
    if (viewport()->rect().contains(point))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollInterval, this);
}

void TextPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragMayStart) // a click in the selection, no drag
        setCaretPosition(positionAt(event->position().toPoint()));
    m_dragMayStart = false;
    m_selecting = false;
    m_autoScroll.stop();
    // Offered once the button is up, so the selection isn't handed over again at each step of the
    // pointer.
    offerSelection();
}

void TextPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    selectWordAt(positionAt(event->position().toPoint()));
    offerSelection();
}

void TextPane::selectWordAt(int position)
{
    const int line = m_buffer.lineAt(position);
    // Looks at no more than SurroundingReach units on each side of the click, so a double click in
    // a very long line stays quick; a word reaching beyond that is selected up to there.
    const int windowStart = std::max(m_buffer.lineStart(line), position - SurroundingReach);
    const QString text = m_buffer.text(windowStart, std::min(m_buffer.lineEnd(line), position + SurroundingReach));
    // The word (or the run of spaces) that starts at or before the click.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(position - windowStart);
    // In "foo bar" a click at 4, where "bar" starts, uses that boundary as it is; a click at 5
    // goes back to 4. Both select 4 to 7.
    const bool startsHere = words.isAtBoundary() && words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem);
    const qsizetype start = startsHere ? words.position() : std::max<qsizetype>(words.toPreviousBoundary(), 0);
    words.setPosition(start);
    // -1 means there is no further boundary, and the word then ends with the text looked at.
    const qsizetype next = words.toNextBoundary();
    const qsizetype end = next < 0 ? text.size() : next;
    m_selecting = false;
    // The offsets count from the window's start, so it is added to get places in the whole text;
    // the caret ends up behind the word.
    setSelection(windowStart + static_cast<int>(start), windowStart + static_cast<int>(end));
}

void TextPane::startDrag()
{
    auto* drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    // A read-only pane offers only a copy, so a target isn't invited to take its text away.
    const Qt::DropActions actions = m_readOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
    // Returns when the drag is over, with the action the target carried out; Qt deletes the QDrag
    // itself.
    const Qt::DropAction done = drag->exec(actions, Qt::MoveAction);
    // Moved into this pane, the drop itself took the text away.
    if (done == Qt::MoveAction && drag->target() != viewport() && drag->target() != this && !m_readOnly)
        replaceText(selectionStart(), selectionEnd(), QString(), Merge::Never);
}

void TextPane::dropCaretAt(QPoint point)
{
    const int position = positionAt(point);
    // Move events keep coming while the pointer hovers, so the pane repaints only when the drop
    // would land elsewhere.
    if (position != m_dropCaret) {
        m_dropCaret = position;
        viewport()->update();
    }
}

void TextPane::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the moves and the drop only if the enter event was accepted, so both events are
    // decided by the same test.
    dragMoveEvent(event);
}

void TextPane::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_readOnly || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropCaretAt(event->position().toPoint());
}

void TextPane::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropCaret = -1;
    viewport()->update();
}

void TextPane::dropEvent(QDropEvent* event)
{
    // Cleared before any test, so that the drop's caret goes away even when the drop is refused.
    m_dropCaret = -1;
    viewport()->update();
    if (m_readOnly || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    int position = positionAt(event->position().toPoint());
    const bool movedHere = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (movedHere && position >= selectionStart() && position <= selectionEnd()) {
        event->ignore(); // onto itself
        return;
    }
    event->acceptProposedAction();
    // Taking the text from its old place and putting it in the new one form one step, so a single
    // undo reverses the move.
    m_buffer.beginStep();
    if (movedHere) {
        const int length = selectionEnd() - selectionStart();
        // The removal shifts what follows it: with 5 to 9 selected and a drop at 15, the text goes
        // in at 11. This has to be worked out before replaceText clears the selection.
        if (position > selectionEnd())
            position -= length;
        replaceText(selectionStart(), selectionEnd(), QString(), Merge::Never);
    }
    setCaretPosition(position);
    insertFromMimeData(event->mimeData());
    m_buffer.endStep();
}

void TextPane::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

// The caller deletes the menu, as contextMenuEvent does after running it. The entries are enabled
// by the state at this moment and don't follow later changes.
QMenu* TextPane::createStandardContextMenu()
{
    auto* menu = new QMenu(this);
    const auto add = [&](const char* caption, QKeySequence::StandardKey key, bool enabled, const char* name, auto slot) {
        QString text = QCoreApplication::translate(TextControl, caption);
        const QKeySequence shortcut(key);
        // The shortcut is only shown, as text after a tab, and not set on the action: the keys
        // themselves are handled in keyPressEvent.
        if (!shortcut.isEmpty())
            text += u'\t' + shortcut.toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(text, this, slot);
        action->setEnabled(enabled);
        action->setObjectName(QString::fromLatin1(name));
    };
    if (!m_readOnly) {
        add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Undo"), QKeySequence::Undo, m_buffer.canUndo(), "edit-undo",
            &TextPane::undo);
        add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Redo"), QKeySequence::Redo, m_buffer.canRedo(), "edit-redo",
            &TextPane::redo);
        menu->addSeparator();
        add(QT_TRANSLATE_NOOP("QWidgetTextControl", "Cu&t"), QKeySequence::Cut, hasSelection(), "edit-cut",
            &TextPane::cut);
    }
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Copy"), QKeySequence::Copy, hasSelection(), "edit-copy",
        &TextPane::copy);
    if (!m_readOnly) {
        add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Paste"), QKeySequence::Paste, canPaste(), "edit-paste",
            &TextPane::paste);
        // UnknownKey has no key sequence, so this entry shows no shortcut.
        add(QT_TRANSLATE_NOOP("QWidgetTextControl", "Delete"), QKeySequence::UnknownKey, hasSelection(),
            "edit-delete", [this] { replaceText(selectionStart(), selectionEnd(), QString(), Merge::Never); });
    }
    menu->addSeparator();
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "Select All"), QKeySequence::SelectAll, !m_buffer.isEmpty(),
        "select-all", &TextPane::selectAll);
    return menu;
}

void TextPane::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // Text committed and a selection set by the same event belong to one undo step.
    m_buffer.beginStep();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        int start = selectionStart();
        int end = selectionEnd();
        // The range to replace counts from the caret: at 10, a start of -3 and a length of 3
        // replace 7 to 10. Both ends are held within the text. If there is a selection, that is
        // replaced instead.
        if (event->replacementLength() > 0 && !hasSelection()) {
            start = std::clamp(m_caret + event->replacementStart(), 0, m_buffer.length());
            end = std::clamp(start + event->replacementLength(), start, m_buffer.length());
        }
        replaceText(start, end, event->commitString(), Merge::Typing);
    }
    QList<QTextLayout::FormatRange> formats;
    // Unless a Cursor attribute says otherwise, the caret shows behind the composed text.
    int preeditCursor = static_cast<int>(event->preeditString().size());
    // Read after the commit, which may have moved the caret to another line.
    const int lineStart = m_buffer.lineStart(m_buffer.lineAt(m_caret));
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                formats.append({attribute.start, attribute.length, format});
        } else if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::Selection) {
            setSelection(lineStart + attribute.start, lineStart + attribute.start + attribute.length);
        }
    }
    m_buffer.endStep();
    // The composed text goes to the shapes only and not into the buffer, so it leaves no undo
    // step. It comes last because a commit or a Selection attribute above may have moved the
    // caret.
    m_shapes.setPreedit(m_caret, event->preeditString(), formats, preeditCursor);
    viewport()->update();
    event->accept();
}

QVariant TextPane::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Around the caret, within its line, as much as an input method needs.
    const int line = m_buffer.lineAt(m_caret);
    // Cursor, anchor and surrounding text all count from this place, so they fit together. With
    // the caret at 2000 in a line from 0 to 5000, the text told is 1488 to 2512 and the cursor is
    // at 512 in it.
    const int around = std::max(m_buffer.lineStart(line), m_caret - SurroundingReach);
    const int aroundEnd = std::min(m_buffer.lineEnd(line), m_caret + SurroundingReach);
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImReadOnly:
        return m_readOnly;
    case Qt::ImCursorRectangle:
        // caretRect is in viewport coordinates, while the input method asks the pane, so the
        // viewport's offset is added.
        return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return m_caret - around;
    case Qt::ImAnchorPosition:
        // An anchor outside the text told, perhaps in another line, is given as the nearer end of
        // it.
        return std::clamp(m_anchor, around, aroundEnd) - around;
    case Qt::ImSurroundingText:
        return m_buffer.text(around, aroundEnd);
    case Qt::ImTextBeforeCursor:
        return m_buffer.text(around, m_caret);
    case Qt::ImTextAfterCursor:
        return m_buffer.text(m_caret, aroundEnd);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImAbsolutePosition:
        return m_caret;
    case Qt::ImHints:
        return static_cast<int>(inputMethodHints());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
