/*
 * Answers a screen reader's questions and edits for a text pane, turning offsets counted in
 * characters into the buffer's UTF-16 positions on the way in and back on the way out. Requests
 * come in through positionOf(), work on positions in the pane or its buffer, and report places
 * through offsetOf(). Change events take a second path: the installed handler rebuilds a pane's
 * text events in characters and hands them to the earlier listener. Both paths share the pane's
 * own CodePointIndex, and events are converted only once tellEventsInCharacters() has run.
 */
#include "TFlatMemoAccessible.h"

#include "CodePointIndex.h"
#include "TFlatMemo.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <memory>

namespace {

CodePointIndex& indexOf(const TFlatMemo& memo)
{
    return memo.codePoints();
}

int textEnd(const TFlatMemo& memo)
{
    return memo.buffer().length();
}

// Where the character after `position` ends: a whole character, a pair of
// UTF-16 units or a cluster with its marks.
int nextCharacter(const TFlatMemo& memo, int position)
{
    const TextBuffer& text = memo.buffer();
    const int line = text.lineAt(position);
    const int lineStart = text.lineStart(line);
    const int lineEnd = text.lineEnd(line);
    // At or past the line's end the next character is the line break, one unit long; at the end of
    // the text the result stays there, so the unit is empty.
    if (position >= lineEnd)
        return std::min(position + 1, text.length());
    // Only this line's text is searched, so the finder works in offsets from the line's start. An
    // "e" with a combining accent at 10 ends at 12.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.lineText(line));
    clusters.setPosition(position - lineStart);
    return lineStart + static_cast<int>(clusters.toNextBoundary());
}

// Where the character before `position` starts.
int previousCharacter(const TFlatMemo& memo, int position)
{
    const TextBuffer& text = memo.buffer();
    const int line = text.lineAt(position);
    const int lineStart = text.lineStart(line);
    // At a line's start the character before is the previous line's break; at the text's start the
    // result is 0.
    if (position <= lineStart)
        return std::max(position - 1, 0);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.lineText(line));
    clusters.setPosition(position - lineStart);
    return lineStart + static_cast<int>(clusters.toPreviousBoundary());
}

// The boundaries of `type` in a line's text around `at`, found as Qt's
// text engine finds words and sentences.
std::pair<int, int> boundariesIn(const QString& line, int at, QTextBoundaryFinder::BoundaryType type)
{
    QTextBoundaryFinder finder(type, line);
    finder.setPosition(at);
    int start = at;
    // Inside a unit, or at the line's end where no unit begins, the search steps back to the
    // unit's start. In "ab cd" both 4 and 5 give 3 to 5, the word "cd". An empty line finds no
    // boundary (-1), which the bounds here and below turn into 0 to 0.
    if (!finder.isAtBoundary() || at == line.size())
        start = std::max(static_cast<int>(finder.toPreviousBoundary()), 0);
    finder.setPosition(start);
    const auto end = static_cast<int>(finder.toNextBoundary());
    return {start, end < 0 ? static_cast<int>(line.size()) : end};
}

// The text event `event` with its offsets counted in characters of `memo`,
// or nothing when it is no event of a pane's text or caret. (Qt tells of
// removed text by as many spaces as it had units.)
std::unique_ptr<QAccessibleEvent> inCharacters(QAccessibleEvent& event, TFlatMemo& memo)
{
    CodePointIndex& index = indexOf(memo);
    // The new event's constructor assumes a caret from the place of the change, so the caret that
    // Qt reported is converted and put in its stead. The cast holds because the insert, remove and
    // update events all derive from QAccessibleTextCursorEvent.
    const auto withCaret = [&](std::unique_ptr<QAccessibleTextCursorEvent> converted) {
        converted->setCursorPosition(index.codePointAt(static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition()));
        return converted;
    };
    switch (event.type()) {
    case QAccessible::TextInserted: {
        auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
        index.codePointsRemoved(inserted.changePosition(), 0); // none, but the text changed
        return withCaret(std::make_unique<QAccessibleTextInsertEvent>(
            &memo, index.codePointAt(inserted.changePosition()), inserted.textInserted()));
    }
    case QAccessible::TextRemoved: {
        auto& removed = static_cast<QAccessibleTextRemoveEvent&>(event);
        // The removed text is gone from the buffer, so the index is asked how many characters its
        // units made. One removed emoji arrives as two spaces and leaves as one.
        const int characters = index.codePointsRemoved(removed.changePosition(), removed.textRemoved().size());
        return withCaret(std::make_unique<QAccessibleTextRemoveEvent>(
            &memo, index.codePointAt(removed.changePosition()), QString(characters, u' ')));
    }
    case QAccessible::TextUpdated: {
        auto& updated = static_cast<QAccessibleTextUpdateEvent&>(event);
        const int characters = index.codePointsRemoved(updated.changePosition(), updated.textRemoved().size());
        return withCaret(std::make_unique<QAccessibleTextUpdateEvent>(
            &memo, index.codePointAt(updated.changePosition()), QString(characters, u' '), updated.textInserted()));
    }
    case QAccessible::TextCaretMoved: {
        const auto& caret = static_cast<QAccessibleTextCursorEvent&>(event);
        return std::make_unique<QAccessibleTextCursorEvent>(&memo, index.codePointAt(caret.cursorPosition()));
    }
    case QAccessible::TextSelectionChanged: {
        const auto& selection = static_cast<QAccessibleTextSelectionEvent&>(event);
        // The constructor takes the selection's end as the caret; a selection made backwards has
        // its caret at the start, so it is set separately below.
        auto converted = std::make_unique<QAccessibleTextSelectionEvent>(
            &memo, index.codePointAt(selection.selectionStart()), index.codePointAt(selection.selectionEnd()));
        converted->setCursorPosition(index.codePointAt(selection.cursorPosition()));
        return converted;
    }
    default: return nullptr;
    }
}

// The handler that was in place before tellInCharacters(), or null if there was none.
QAccessible::UpdateHandler s_handlerBefore = nullptr;

void tellInCharacters(QAccessibleEvent* event);

// Hands an event on to whoever heard them before: a handler installed
// earlier, or else the platform's bridge, which hears what
// updateAccessibility() is given while no handler is installed.
void handOn(QAccessibleEvent* event)
{
    if (s_handlerBefore) {
        s_handlerBefore(event);
        return;
    }
    // The handler is taken out for the length of the call, as updateAccessibility() would
    // otherwise call tellInCharacters() again without end. It is put back afterwards so that later
    // events are converted too.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&tellInCharacters);
}

void tellInCharacters(QAccessibleEvent* event)
{
    // Events of other objects, and a pane's events that are not about text or caret, go on
    // unchanged. The converted event is owned here and lives until handOn() returns.
    auto* memo = qobject_cast<TFlatMemo*>(event->object());
    const std::unique_ptr<QAccessibleEvent> converted = memo ? inCharacters(*event, *memo) : nullptr;
    handOn(converted ? converted.get() : event);
}

} // namespace

TFlatMemoAccessible::TFlatMemoAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

// Call this once only: a second call would store tellInCharacters() as its own predecessor, and
// handOn() would then call it without end.
void TFlatMemoAccessible::tellEventsInCharacters()
{
    s_handlerBefore = QAccessible::installUpdateHandler(&tellInCharacters);
}

// The cast is unchecked, so the constructor must be given a TFlatMemo.
TFlatMemo* TFlatMemoAccessible::memo() const
{
    return static_cast<TFlatMemo*>(widget());
}

// Offsets from outside are brought into the text: a negative one becomes 0, one too large the
// text's end. In "a", an emoji, "b", offset 2 is position 3, as the emoji takes two units.
int TFlatMemoAccessible::positionOf(int offset) const
{
    const int position = indexOf(*memo()).positionOf(std::max(offset, 0));
    return std::min(position, textEnd(*memo()));
}

int TFlatMemoAccessible::offsetOf(int position) const
{
    return indexOf(*memo()).codePointAt(position);
}

// Each cast picks the base class asked for before it becomes a void pointer, since the bases lie
// at different addresses in the object. The read-only state is looked up at every request, so a
// change of it shows at the next one.
void* TFlatMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && !memo()->isReadOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TFlatMemoAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    state.readOnly = memo()->isReadOnly();
    state.editable = !state.readOnly;
    return state;
}

QString TFlatMemoAccessible::text(QAccessible::Text textType) const
{
    if (textType == QAccessible::Value)
        return memo()->text();
    return QAccessibleWidget::text(textType);
}

void TFlatMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // The pane has at most one selection, number 0; for other numbers, or with nothing selected,
    // both offsets stay 0.
    if (selectionIndex != 0 || !memo()->hasSelection())
        return;
    *startOffset = offsetOf(memo()->selectionStart());
    *endOffset = offsetOf(memo()->selectionEnd());
}

int TFlatMemoAccessible::selectionCount() const
{
    return memo()->hasSelection() ? 1 : 0;
}

void TFlatMemoAccessible::select(int startOffset, int endOffset)
{
    memo()->setSelection(positionOf(startOffset), positionOf(endOffset));
}

// With room for one selection only, adding one replaces the one there is.
void TFlatMemoAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TFlatMemoAccessible::removeSelection(int selectionIndex)
{
    // Setting the caret where it already stands is meant to drop the selection without moving the
    // caret.
    if (selectionIndex == 0)
        memo()->setCaretPosition(memo()->caretPosition());
}

void TFlatMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        select(startOffset, endOffset);
}

int TFlatMemoAccessible::cursorPosition() const
{
    return offsetOf(memo()->caretPosition());
}

void TFlatMemoAccessible::setCursorPosition(int position)
{
    select(position, position);
}

QString TFlatMemoAccessible::text(int startOffset, int endOffset) const
{
    // A negative or too large end means the text's end: of five characters, 2 to -1 gives the last
    // three. A start that is negative or not before the end gives an empty string.
    if (endOffset < 0 || endOffset > characterCount())
        endOffset = characterCount();
    if (startOffset < 0 || startOffset >= endOffset)
        return {};
    return memo()->text(positionOf(startOffset), positionOf(endOffset));
}

int TFlatMemoAccessible::characterCount() const
{
    return indexOf(*memo()).codePoints();
}

// Works in text positions throughout. In "ab\ncd", the line unit around 1 is 0 to 3, break
// included, and around 4 it is 3 to 5, as the last line has no break to take. Word and sentence
// units are sought within one line and so never cross a break. Lines and paragraphs are the same
// because the pane does not wrap.
std::pair<int, int> TFlatMemoAccessible::unitAround(int position, QAccessible::TextBoundaryType boundaryType) const
{
    const TextBuffer& text = memo()->buffer();
    const int end = text.length();
    const int line = text.lineAt(position);
    const int lineStart = text.lineStart(line);
    // A line's unit takes its line break with it, as screen readers read lines.
    const int lineEnd = std::min(text.lineEnd(line) + 1, end);
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        return {position, nextCharacter(*memo(), position)};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        const auto type = boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                    : QTextBoundaryFinder::Sentence;
        const auto [start, stop] = boundariesIn(text.lineText(line), position - lineStart, type);
        return {lineStart + start, lineStart + stop};
    }
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: return {lineStart, lineEnd};
    case QAccessible::NoBoundary: break;
    }
    return {0, end};
}

QString TFlatMemoAccessible::unitText(std::pair<int, int> unit, int* startOffset, int* endOffset) const
{
    *startOffset = offsetOf(unit.first);
    *endOffset = offsetOf(unit.second);
    return memo()->text(unit.first, unit.second);
}

QString TFlatMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    *startOffset = *endOffset = -1;
    // The offset just past the last character is allowed, as the caret can stand there; its
    // character unit is empty. On refusal both offsets stay -1.
    if (offset < 0 || offset > characterCount())
        return {};
    return unitText(unitAround(positionOf(offset), boundaryType), startOffset, endOffset);
}

QString TFlatMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset <= 0 || offset > characterCount())
        return {};
    // Finds the start of the unit at the offset, then the unit holding the character before it.
    // For words in "ab cd", offset 4 lies in 3 to 5, the character before starts at 2, and the
    // answer is the space, 2 to 3.
    const int unitStart = std::min(unitAround(positionOf(offset), boundaryType).first, positionOf(offset));
    if (unitStart == 0)
        return {};
    // The character before, whole: a unit's start may follow an emoji.
    return unitText(unitAround(previousCharacter(*memo(), unitStart), boundaryType), startOffset, endOffset);
}

QString TFlatMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset >= characterCount())
        return {};
    // A unit's end is where the next one starts: for lines in "ab\ncd", offset 1 ends at 3 and the
    // answer is "cd". If the unit reaches the text's end, nothing follows and the offsets stay -1.
    const int after = unitAround(positionOf(offset), boundaryType).second;
    if (after >= textEnd(*memo()))
        return {};
    return unitText(unitAround(after, boundaryType), startOffset, endOffset);
}

QRect TFlatMemoAccessible::characterRect(int offset) const
{
    QRect caret = memo()->rectAt(positionOf(offset));
    // A caret's rectangle may be very thin, so it is widened to at least the font's average
    // character width; the result approximates the character's own width.
    caret.setWidth(std::max(caret.width(), memo()->fontMetrics().averageCharWidth()));
    return QRect(memo()->viewport()->mapToGlobal(caret.topLeft()), caret.size());
}

int TFlatMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inView = memo()->viewport()->mapFromGlobal(point);
    // The point comes in screen coordinates; outside the text area there is no character to name,
    // hence -1.
    if (!memo()->viewport()->rect().contains(inView))
        return -1;
    return offsetOf(memo()->positionAt(inView));
}

// The caret goes to the text's start, which then scrolls into view.
void TFlatMemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    select(startIndex, startIndex);
}

QString TFlatMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run of the pane's one font over all its text.
    *startOffset = 0;
    *endOffset = characterCount();
    Q_UNUSED(offset);
    return {};
}

void TFlatMemoAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TFlatMemoAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void TFlatMemoAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // Deleting and inserting come through here too, so this one check keeps a read-only pane
    // unchanged even for a caller that did not go through interface_cast().
    if (!memo()->isReadOnly())
        memo()->replaceRange(positionOf(startOffset), positionOf(endOffset), text);
}
