#include "TFlatMemo.h"

#include "ChangeValue.h"
#include "FlatDefaults.h"
#include "LineWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>

#include <algorithm>

namespace {

const QColor DefaultFocused(Qt::white);
const char* const TextExceedsCapacity = "Text exceeds memo capacity";

// The selections the paint context holds, in the block's own positions.
// (The pane sets no extra selections, so there are no full-width marks.)
QList<QTextLayout::FormatRange> selectionsIn(const QTextBlock& block,
                                             const QAbstractTextDocumentLayout::PaintContext& context)
{
    QList<QTextLayout::FormatRange> ranges;
    const int start = block.position();
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        if (from < block.length() && to > 0 && to > from)
            ranges.append({from, to - from, selection.format});
    }
    return ranges;
}

// The document keeps its line breaks as paragraph separators.
QString withLineFeeds(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator;
}

// The same character, a line break whichever way the two texts write it.
bool sameCharacter(QChar a, QChar b)
{
    return a == b || (isLineBreak(a) && isLineBreak(b));
}

bool sameText(const QString& present, const QString& replacement)
{
    return present.size() == replacement.size()
        && std::equal(present.begin(), present.end(), replacement.begin(), sameCharacter);
}

// How much two texts share at their start and at their end, in whole lines
// (so that no edit splits a character's two UTF-16 units). The two never
// overlap in either text.
std::pair<qsizetype, qsizetype> sharedLines(const QString& present, const QString& replacement)
{
    const qsizetype shorter = std::min(present.size(), replacement.size());
    const auto firstDifference =
        std::mismatch(present.begin(), present.begin() + shorter, replacement.begin(), sameCharacter);
    qsizetype head = firstDifference.first - present.begin();
    while (head > 0 && !isLineBreak(present[head - 1]))
        --head;
    const auto lastDifference =
        std::mismatch(present.rbegin(), present.rbegin() + (shorter - head), replacement.rbegin(), sameCharacter);
    qsizetype tailStart = present.size() - (lastDifference.first - present.rbegin());
    while (tailStart < present.size() && tailStart > 0 && !isLineBreak(present[tailStart - 1]))
        ++tailStart;
    return {head, present.size() - tailStart};
}

} // namespace

TFlatMemo::TFlatMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_colorFlat(FlatDefaultFace)
    , m_colorFocused(DefaultFocused)
    , m_colorBorder(FlatDefaultBorder)
    , m_scrollCorner(new QWidget(this))
{
    // A plain frame of the right width makes the scroll area keep its
    // children inside it; paintFrame() then draws the frame's colours.
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setLineWidth(FrameWidth);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    m_scrollCorner->setAutoFillBackground(true);
    setCornerWidget(m_scrollCorner);
    updateColors();
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TFlatMemo::keepCaretLineLayout);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (m_silent || (removed == 0 && added == 0))
            return;
        if (m_editDepth > 0)
            m_changePending = true;
        else
            emit changed();
    });
}

TFlatMemo::~TFlatMemo()
{
    if (s_caretStoppedBy == this) {
        s_caretStoppedBy = nullptr;
        QGuiApplication::styleHints()->setCursorFlashTime(s_flashTimeBeforeStop);
    }
}

void TFlatMemo::steadyCaretOnLongLine()
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool steady = hasFocus() && textCursor().block().length() >= LongLine;
    if (steady && s_caretStoppedBy == nullptr) {
        s_flashTimeBeforeStop = hints->cursorFlashTime();
        s_caretStoppedBy = this;
        hints->setCursorFlashTime(0);
    } else if (!steady && s_caretStoppedBy == this) {
        s_caretStoppedBy = nullptr;
        hints->setCursorFlashTime(s_flashTimeBeforeStop);
    }
}

void TFlatMemo::keepCaretLineLayout()
{
    const QTextBlock caretLine = textCursor().block();
    const QTextBlock keptLine = m_keptLayoutLine.block();
    if (keptLine.isValid() && keptLine != caretLine && keptLine.layout())
        keptLine.layout()->setCacheEnabled(false);
    if (caretLine.length() >= LongLine && caretLine.layout())
        caretLine.layout()->setCacheEnabled(true);
    m_keptLayoutLine = textCursor();
    steadyCaretOnLongLine();
}

void TFlatMemo::clearLines()
{
    // An edit of the document rather than clear(), which would drop the
    // undo history with the text.
    const QScopedValueRollback silent(m_silent, true);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    setTextCursor(all);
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
    if (changeValue(m_colorBorder, color))
        update();
}

QColor TFlatMemo::backgroundColor() const
{
    if (hasFocus())
        return m_colorFocused;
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
    m_insertRefused = false;
    asOneEdit([this] {
        paste();
        return true;
    });
    return !m_insertRefused;
}

void TFlatMemo::replaceText(const QString& replacement)
{
    const QString present = document()->toRawText();
    if (sameText(present, replacement))
        return;
    setUpdatesEnabled(false);
    replaceLines(present, replacement, 0, Undo::Kept);
    setUpdatesEnabled(true);
    emit changed();
    repaint();
}

void TFlatMemo::showText(const QString& replacement)
{
    replaceLines(document()->toRawText(), replacement, 0, Undo::Dropped);
}

void TFlatMemo::showTextFrom(int line, const QString& replacement)
{
    const QTextBlock first = document()->findBlockByNumber(line);
    const int end = document()->characterCount() - 1;
    const int start = first.isValid() ? first.position() : end;
    replaceLines(rawText(start, end), replacement, start, Undo::Dropped);
}

QString TFlatMemo::text(int start, int end) const
{
    return withLineFeeds(rawText(start, end));
}

QString TFlatMemo::rawText(int start, int end) const
{
    // A cursor's selection looks up every piece of the text it spans anew,
    // which costs many times more a character than reading the whole text:
    // a long part is cut from the whole.
    constexpr int LongPart = 64 * 1024;
    if (end - start > LongPart)
        return document()->toRawText().sliced(start, end - start);
    QTextCursor part(document()->findBlock(start));
    part.setPosition(start);
    part.setPosition(end, QTextCursor::KeepAnchor);
    return part.selectedText();
}

void TFlatMemo::replaceLines(const QString& present, const QString& replacement, int start, Undo undo)
{
    const auto [head, tail] = sharedLines(present, replacement);
    const qsizetype differing = replacement.size() - head - tail;
    const QScopedValueRollback silent(m_silent, true);
    if (undo == Undo::Dropped && start == 0 && differing > replacement.size() / 2) {
        setPlainText(replacement);
    } else {
        // Undo off and on again drops the history, as setPlainText() does;
        // kept, the replacement is one step of it.
        if (undo == Undo::Dropped)
            document()->setUndoRedoEnabled(false);
        QTextCursor cursor(document());
        cursor.setPosition(start + static_cast<int>(head));
        cursor.setPosition(start + static_cast<int>(present.size() - tail), QTextCursor::KeepAnchor);
        cursor.insertText(replacement.mid(head, differing));
        document()->setUndoRedoEnabled(true);
    }
    moveCursor(QTextCursor::Start);
    horizontalScrollBar()->setValue(0);
}

QString TFlatMemo::text() const
{
    return withLineFeeds(document()->toRawText());
}

bool TFlatMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source != nullptr && source->hasText();
}

void TFlatMemo::insertFromMimeData(const QMimeData* source)
{
    // Qt's own insertion fails on a clipboard that holds nothing at all
    // (no owner on X11), so the text is taken and inserted here.
    if (isReadOnly() || !canInsertFromMimeData(source))
        return;
    const QString pasted = source->text();
    QTextCursor cursor = textCursor();
    m_insertRefused = !fits(pasted, cursor.selectionEnd() - cursor.selectionStart());
    if (m_insertRefused) {
        emit refused(QString::fromLatin1(TextExceedsCapacity));
        return;
    }
    cursor.insertText(pasted);
    setTextCursor(cursor);
    ensureCursorVisible();
}

qint64 TFlatMemo::lengthInPane(const QString& text)
{
    return text.size() - text.count(QStringLiteral("\r\n"));
}

bool TFlatMemo::fits(const QString& inserted, qint64 replaced) const
{
    const qint64 kept = document()->characterCount() - 1 - replaced;
    return kept + lengthInPane(inserted) <= m_capacity;
}

QStringList TFlatMemo::droppedFiles(const QMimeData* data)
{
    QStringList names;
    if (data == nullptr || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls()) {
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
        QPlainTextEdit::dragEnterEvent(event);
}

void TFlatMemo::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void TFlatMemo::dropEvent(QDropEvent* event)
{
    if (takesFiles(event->mimeData())) {
        event->acceptProposedAction();
        const QStringList files = droppedFiles(event->mimeData());
        QMetaObject::invokeMethod(this, [this, files] { emit filesDropped(files); }, Qt::QueuedConnection);
        return;
    }
    // Text that would not fit is refused before the pane changes: the
    // source hears that the drop was refused, and only then, the drop
    // over, the error box says why.
    const QMimeData* dropped = event->mimeData();
    const bool movedHere = event->source() == this && event->dropAction() == Qt::MoveAction;
    const qint64 moved = movedHere ? textCursor().selectionEnd() - textCursor().selectionStart() : 0;
    if (isReadOnly() || !canInsertFromMimeData(dropped) || fits(dropped->text(), moved)) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    QDragLeaveEvent leave; // takes away the caret that showed where the text would go
    QPlainTextEdit::dragLeaveEvent(&leave);
    QMetaObject::invokeMethod(
        this, [this] { emit refused(QString::fromLatin1(TextExceedsCapacity)); }, Qt::QueuedConnection);
}

QMimeData* TFlatMemo::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(withLineFeeds(textCursor().selectedText()));
    return data;
}

int TFlatMemo::lineCount() const
{
    const QTextDocument* text = document();
    const int blocks = text->blockCount();
    return text->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString TFlatMemo::line(int index) const
{
    return document()->findBlockByNumber(index).text();
}

int TFlatMemo::caretLine() const
{
    return document()->findBlock(textCursor().selectionStart()).blockNumber();
}

template <typename Handler>
bool TFlatMemo::asOneEdit(Handler handle)
{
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
    if (m_editDepth == 0 && m_changePending) {
        m_changePending = false;
        emit changed();
    }
    return handled;
}

bool TFlatMemo::viewportEvent(QEvent* event)
{
    return asOneEdit([&] { return QPlainTextEdit::viewportEvent(event); });
}

bool TFlatMemo::event(QEvent* event)
{
    // The change a key press makes is told when the whole press is done.
    QScopedValueRollback<const QKeyEvent*> typing(m_keyInProgress);
    if (event->type() == QEvent::KeyPress)
        m_keyInProgress = static_cast<const QKeyEvent*>(event);
    const bool handled = asOneEdit([&] { return QPlainTextEdit::event(event); });
    if (event->type() == QEvent::Paint)
        paintFrame();
    else if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange)
        updateColors();
    return handled;
}

void TFlatMemo::paintFrame()
{
    QPainter painter(this);
    const QRect outer = rect();
    const QColor background = backgroundColor();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QRect content = outer.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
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
    m_scrollCorner->setPalette(colors);
    update();
}

void TFlatMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    steadyCaretOnLongLine();
    updateColors();
}

void TFlatMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    steadyCaretOnLongLine();
    updateColors();
}

void TFlatMemo::enterEvent(QEnterEvent* event)
{
    QPlainTextEdit::enterEvent(event);
    updateColors();
}

void TFlatMemo::leaveEvent(QEvent* event)
{
    QPlainTextEdit::leaveEvent(event);
    updateColors();
}

void TFlatMemo::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    QPlainTextEdit::keyPressEvent(event);
}

QRect TFlatMemo::leftOfRightMargin(QRect area) const
{
    const qreal documentWidth = document()->documentLayout()->documentSize().width();
    const qreal contentWidth = std::max<qreal>(viewport()->width(), documentWidth);
    const qreal marginStart = contentOffset().x() + contentWidth - document()->documentMargin() + cursorWidth();
    area.setRight(std::min(area.right(), static_cast<int>(marginStart)));
    return area;
}

void TFlatMemo::paintEvent(QPaintEvent* event)
{
    if (!paintCaretLineInPart(event->rect()))
        QPlainTextEdit::paintEvent(event);
}

bool TFlatMemo::paintCaretLineInPart(const QRect& paintArea)
{
    const QTextBlock caretLine = m_keptLayoutLine.block();
    const QTextLayout* caretLayout = caretLine.layout();
    if (caretLine.length() < LongLine || caretLayout == nullptr || !caretLayout->cacheEnabled() || overwriteMode())
        return false;
    // Text being composed in an input method lives in the line's layout,
    // not in its text: Qt draws it.
    if (!caretLayout->preeditAreaText().isEmpty())
        return false;

    const QRect area = leftOfRightMargin(paintArea);
    struct ShownLine
    {
        QTextBlock block;
        QPointF offset;
    };
    QList<ShownLine> shown;
    bool caretLineShown = false;
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= area.bottom(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        if (block.isVisible() && bounds.bottom() >= area.top()) {
            shown.append({block, offset});
            caretLineShown = caretLineShown || block == caretLine;
        }
        offset.ry() += bounds.height();
    }
    if (!caretLineShown)
        return false;
    const qreal caretLineLeft = contentOffset().x() + caretLayout->position().x();
    const std::optional<LineWindow> window =
        LineWindow::cut(caretLine, area.left() - caretLineLeft, area.right() + 1 - caretLineLeft);
    if (!window)
        return false;

    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    QPainter painter(viewport());
    painter.setClipRect(area);
    painter.setPen(context.palette.text().color());
    const bool showsCaret = !isReadOnly() || textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
    for (const ShownLine& line : shown) {
        const int caret = showsCaret && line.block.contains(context.cursorPosition)
                              ? context.cursorPosition - line.block.position()
                              : -1;
        const QList<QTextLayout::FormatRange> selections = selectionsIn(line.block, context);
        if (line.block == caretLine) {
            window->draw(&painter, line.offset, selections, area, caret, cursorWidth());
            continue;
        }
        line.block.layout()->draw(&painter, line.offset, selections, area);
        if (caret >= 0)
            line.block.layout()->drawCursor(&painter, line.offset, caret, cursorWidth());
    }
    return true;
}

void TFlatMemo::keyReleaseEvent(QKeyEvent* event)
{
    emit keyUp(event);
    QPlainTextEdit::keyReleaseEvent(event);
}
