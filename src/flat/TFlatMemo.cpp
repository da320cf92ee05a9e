/*
 * A text pane with a flat frame, colours that follow focus and hover, a capacity limit and a
 * changed() signal that is told once per user action. Buffer changes arrive in textChangedBy(),
 * which drops them while m_silent is set, holds them back while an edit is in progress, and
 * otherwise emits at once. Event handling and pasting run through asOneEdit(), whose outermost
 * call emits what was held back. Pasted and dropped text is measured by fits() before it goes in,
 * and refused() reports what is too long. Colours are recomputed in updateColors() from the
 * current state.
 */
#include "TFlatMemo.h"

#include "ChangeValue.h"
#include "FlatDefaults.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QUrl>

namespace {

const QColor DefaultFocused(Qt::white);
const char* const TextExceedsCapacity = "Text exceeds memo capacity";

} // namespace

TFlatMemo::TFlatMemo(QWidget* parent)
    : TextPane(parent)
    , m_colorFlat(FlatDefaultFace)
    , m_colorFocused(DefaultFocused)
    , m_colorBorder(FlatDefaultBorder)
    , m_scrollCorner(new QWidget(this))
{
    // A plain frame of the right width makes the scroll area keep its
    // children inside it; paintFrame() then draws the frame's colours.
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setLineWidth(FrameWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollCorner->setAutoFillBackground(true);
    setCornerWidget(m_scrollCorner);
    updateColors();
    connect(this, &TextPane::contentsChange, this, [this](int, int removed, int added) { textChangedBy(removed, added); });
}

void TFlatMemo::textChangedBy(int removed, int added)
{
    // A report with nothing removed and nothing added leaves the text as it was, so it does not
    // count as a change.
    if (m_silent || (removed == 0 && added == 0))
        return;
    if (m_editDepth > 0)
        m_changePending = true;
    else
        emit changed();
}

void TFlatMemo::clearLines()
{
    // An edit of the text rather than a new text, which would drop the
    // undo history with it.
    const QScopedValueRollback silent(m_silent, true);
    // The change is reported while m_silent is set, so clearing emits no changed().
    replaceRange(0, buffer().length(), QString());
}

void TFlatMemo::setColorFlat(const QColor& color)
{
    if (changeValue(m_colorFlat, color))
        updateColors();
}

void TFlatMemo::setColorFocused(const QColor& color)
{
    if (changeValue(m_colorFocused, color))
        updateColors();
}

void TFlatMemo::setColorBorder(const QColor& color)
{
    // The border colour is not in the palette; paintFrame() reads it directly, so a repaint is
    // enough.
    if (changeValue(m_colorBorder, color))
        update();
}

QColor TFlatMemo::backgroundColor() const
{
    if (hasFocus())
        return m_colorFocused;
    // hasFocus() was false above, so a memo found here is another one: while it has the focus,
    // hovering over this one does not light it up.
    const bool paneHasFocus = qobject_cast<TFlatMemo*>(QApplication::focusWidget()) != nullptr;
    if (underMouse() && isActiveWindow() && !paneHasFocus)
        return m_colorFocused;
    return m_colorFlat;
}

QColor TFlatMemo::fontColor() const
{
    return palette().color(QPalette::Active, QPalette::Text);
}

void TFlatMemo::setFontColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
    updateColors();
}

bool TFlatMemo::pasteFromClipboard()
{
    // Only a refusal for capacity in insertFromMimeData() sets this flag. A paste it skips,
    // because the memo is read-only or the clipboard holds no text, still returns true.
    m_insertRefused = false;
    asOneEdit([this] {
        paste();
        return true;
    });
    return !m_insertRefused;
}

void TFlatMemo::replaceText(const QString& replacement)
{
    // The comparison is made with line ends converted to line feeds, so text that differs only in
    // those leaves the caret and undo history alone and emits nothing.
    if (buffer().equals(TextBuffer::withLineFeeds(replacement)))
        return;
    {
        const QScopedValueRollback silent(m_silent, true);
        replaceRange(0, buffer().length(), replacement);
        moveCaret(QTextCursor::Start);
    }
    // Emitted once, after the silent scope has ended and the caret has moved: a handler sees the
    // finished state, and edits it makes itself are reported again.
    emit changed();
}

void TFlatMemo::showText(QByteArrayView replacement)
{
    const QScopedValueRollback silent(m_silent, true);
    setPlainTextUtf8(replacement);
}

void TFlatMemo::showTextFrom(int line, QByteArrayView replacement)
{
    const QScopedValueRollback silent(m_silent, true);
    // A line number past the last line means the end of the text, so the replacement is appended
    // there.
    const int start = line < buffer().lineCount() ? buffer().lineStart(line) : buffer().length();
    setPlainTextFrom(start, QString::fromUtf8(replacement));
}

bool TFlatMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source != nullptr && source->hasText();
}

void TFlatMemo::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !canInsertFromMimeData(source))
        return;
    const QString pasted = source->text();
    // The paste replaces the selection, so the selected units are not counted as kept.
    m_insertRefused = !fits(pasted, selectionEnd() - selectionStart());
    if (m_insertRefused) {
        emit refused(QString::fromLatin1(TextExceedsCapacity));
        return;
    }
    insertPlainText(pasted);
}

qint64 TFlatMemo::lengthInPane(const QString& text)
{
    // A CR LF pair becomes a single line feed in the pane: "a", CR, LF, "b" is 4 units long but
    // counts as 3.
    return text.size() - text.count(QStringLiteral("\r\n"));
}

bool TFlatMemo::fits(const QString& inserted, qint64 replaced) const
{
    const qint64 kept = buffer().length() - replaced;
    // With a capacity of 10, a text of 8 and 3 of them replaced, 5 are kept, so 5 new units fit
    // and 6 do not.
    return kept + lengthInPane(inserted) <= m_capacity;
}

QStringList TFlatMemo::droppedFiles(const QMimeData* data)
{
    QStringList names;
    if (data == nullptr || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls()) {
        // Other URLs are skipped. A drag that holds only web links thus gives an empty list and is
        // treated as a text drag.
        if (url.isLocalFile())
            names.append(url.toLocalFile());
    }
    return names;
}

bool TFlatMemo::takesFiles(const QMimeData* data) const
{
    return !isReadOnly() && !droppedFiles(data).isEmpty();
}

void TFlatMemo::dragEnterEvent(QDragEnterEvent* event)
{
    if (takesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        TextPane::dragEnterEvent(event);
}

void TFlatMemo::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        TextPane::dragMoveEvent(event);
}

void TFlatMemo::dropEvent(QDropEvent* event)
{
    if (takesFiles(event->mimeData())) {
        event->acceptProposedAction();
        const QStringList files = droppedFiles(event->mimeData());
        // Queued so that the handlers run after the drop event is over. The names are copied into
        // the call because the event's data need not live that long.
        QMetaObject::invokeMethod(this, [this, files] { emit filesDropped(files); }, Qt::QueuedConnection);
        return;
    }
    // Text that would not fit is refused before the pane changes: the
    // source hears that the drop was refused, and only then, the drop
    // over, the error box says why.
    const QMimeData* dropped = event->mimeData();
    const bool movedHere = event->source() == this && event->dropAction() == Qt::MoveAction;
    // Text moved within the memo leaves its old place, so its length is taken off; otherwise a
    // full memo would refuse to have its own words rearranged.
    const qint64 moved = movedHere ? selectionEnd() - selectionStart() : 0;
    // Drops that the memo cannot take for other reasons go to the base class too; only text that
    // is too long is refused below.
    if (isReadOnly() || !canInsertFromMimeData(dropped) || fits(dropped->text(), moved)) {
        TextPane::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    QDragLeaveEvent leave; // takes away the caret that showed where the text would go
    TextPane::dragLeaveEvent(&leave);
    QMetaObject::invokeMethod(
        this, [this] { emit refused(QString::fromLatin1(TextExceedsCapacity)); }, Qt::QueuedConnection);
}

int TFlatMemo::lineCount() const
{
    const TextBuffer& text = buffer();
    const int lines = text.lineCount();
    // An empty last line, as after a final line feed, is not counted: "a", LF, "b", LF gives 2, as
    // it does without the final LF, and an empty text gives 0.
    return text.lineStart(lines - 1) == text.length() ? lines - 1 : lines;
}

QString TFlatMemo::line(int index) const
{
    return buffer().lineText(index);
}

int TFlatMemo::caretLine() const
{
    // With a selection this is the line where the selection starts, whichever end the caret is at.
    return buffer().lineAt(selectionStart());
}

template <typename Handler>
bool TFlatMemo::asOneEdit(Handler handle)
{
    // A scope guard, so that the depth goes down again even if the handler throws.
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    bool handled = false;
    {
        const Depth inside(m_editDepth);
        handled = handle();
    }
    // Only the outermost call emits. If a keyDown() handler pastes, the paste runs at depth 2 and
    // returns to depth 1, and changed() waits until event() is done. The flag is cleared before
    // emitting, so that an edit made by a changed() handler is not mixed up with this one.
    if (m_editDepth == 0 && m_changePending) {
        m_changePending = false;
        emit changed();
    }
    return handled;
}

bool TFlatMemo::viewportEvent(QEvent* event)
{
    // A scroll area gets the mouse and drop events of its viewport here rather than in event(), so
    // edits made by them need their own grouping.
    return asOneEdit([&] { return TextPane::viewportEvent(event); });
}

bool TFlatMemo::event(QEvent* event)
{
    // The change a key press makes is told when the whole press is done.
    QScopedValueRollback<const QKeyEvent*> typing(m_keyInProgress);
    // The pointer is valid only while the event is handled; the rollback restores the previous
    // value on return, also when one event is handled inside another.
    if (event->type() == QEvent::KeyPress)
        m_keyInProgress = static_cast<const QKeyEvent*>(event);
    const bool handled = asOneEdit([&] { return TextPane::event(event); });
    // The base class paints first, so the frame's colours go over its plain frame. Activation
    // matters to the colours because hovering counts only in an active window.
    if (event->type() == QEvent::Paint)
        paintFrame();
    else if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange)
        updateColors();
    return handled;
}

void TFlatMemo::paintFrame()
{
    // A painter on a widget works only during its paint event, which is why event() makes this
    // call.
    QPainter painter(this);
    const QRect outer = rect();
    const QColor background = backgroundColor();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QRect content = outer.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    // Four strips fill the ring between the outline and the content without touching the content.
    // If FrameWidth were 3, a memo 100 wide would have inner from 1 to 98 and content from 3 to
    // 96, so the right strip would cover 97 and 98.
    painter.drawRect(QRect(inner.left(), inner.top(), inner.width(), content.top() - inner.top()));
    painter.drawRect(QRect(inner.left(), content.bottom() + 1, inner.width(), inner.bottom() - content.bottom()));
    painter.drawRect(QRect(inner.left(), content.top(), content.left() - inner.left(), content.height()));
    painter.drawRect(QRect(content.right() + 1, content.top(), inner.right() - content.right(), content.height()));
    painter.setPen(m_colorBorder);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
}

void TFlatMemo::updateColors()
{
    const QColor background = backgroundColor();
    QPalette colors = palette();
    // The active group's text colour is the reference that fontColor() also reads; copying it to
    // all three groups keeps the text the same when the memo is inactive or disabled.
    const QColor text = colors.color(QPalette::Active, QPalette::Text);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, background);
        colors.setColor(group, QPalette::Window, background);
        colors.setColor(group, QPalette::Text, text);
    }
    // Without the focus the selection is drawn like the rest of the text.
    colors.setColor(QPalette::Inactive, QPalette::Highlight, background);
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    if (colors != palette()) // setting it comes back here once, then it is equal
        setPalette(colors);
    // The corner fills itself with the Window colour, so it needs the new palette to match the
    // background.
    m_scrollCorner->setPalette(colors);
    update();
}

void TFlatMemo::focusInEvent(QFocusEvent* event)
{
    // Focus and hover both decide the background, so this handler and the next three recompute the
    // colours once the base class has done its part.
    TextPane::focusInEvent(event);
    updateColors();
}

void TFlatMemo::focusOutEvent(QFocusEvent* event)
{
    TextPane::focusOutEvent(event);
    updateColors();
}

void TFlatMemo::enterEvent(QEnterEvent* event)
{
    TextPane::enterEvent(event);
    updateColors();
}

void TFlatMemo::leaveEvent(QEvent* event)
{
    TextPane::leaveEvent(event);
    updateColors();
}

void TFlatMemo::keyPressEvent(QKeyEvent* event)
{
    // Handlers hear of the key before the text changes. The base class then gets the event
    // whatever they did with it.
    emit keyDown(event);
    TextPane::keyPressEvent(event);
}

void TFlatMemo::keyReleaseEvent(QKeyEvent* event)
{
    emit keyUp(event);
    TextPane::keyReleaseEvent(event);
}
