#pragma once

#include "LineShapes.h"
#include "text/TextBuffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QTextCursor>

class QMenu;
class QMimeData;

// A plain-text pane over a TextBuffer, for texts of any size: what a paint,
// a key or a scroll costs follows the lines in view, not the size of the
// text. It scrolls by lines and pixels, never wraps, and does what a Qt text
// pane does: typing and the standard editing keys, selection by mouse and
// keys, undo and redo, the clipboard and the X11 selection, drag and drop,
// input methods and the standard context menu, in the user's language.
// Positions count the text's UTF-16 units, a line break one.
class TextPane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TextPane(QWidget* parent = nullptr);
    ~TextPane() override;

    const TextBuffer& buffer() const { return m_buffer; }

    // Replaces the whole text: caret at the start, scrolled to the top left,
    // no undo history.
    void setPlainText(const QString& text);
    // The same for UTF-8 text, decoded straight into the pane's buffer.
    void setPlainTextUtf8(QByteArrayView text);
    // The same for the text from `position` on, the text before it kept.
    void setPlainTextFrom(int position, const QString& text);
    // The whole text, line breaks as '\n'.
    QString toPlainText() const { return m_buffer.text(); }
    // Puts `text` in place of the selection, as one step the user can undo.
    void insertPlainText(const QString& text);
    // Puts `text` in place of the characters from `start` to `end`, as one
    // step the user can undo; the caret goes after it.
    void replaceRange(int start, int end, const QString& text);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width);

    int caretPosition() const { return m_caret; }
    int anchorPosition() const { return m_anchor; }
    int selectionStart() const { return std::min(m_caret, m_anchor); }
    int selectionEnd() const { return std::max(m_caret, m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    QString selectedText() const { return m_buffer.text(selectionStart(), selectionEnd()); }
    // Selects from `anchor` to `position`, the caret at `position`.
    void setSelection(int anchor, int position);
    void setCaretPosition(int position) { setSelection(position, position); }
    // Moves the caret as QTextCursor moves, selecting what it passes over
    // with QTextCursor::KeepAnchor.
    void moveCaret(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
    void ensureCaretVisible();
    // Where the caret is drawn, in the viewport.
    QRect caretRect() const;
    // Where the caret would be drawn at `position`.
    QRect rectAt(int position) const;
    // The first line in view.
    int firstVisibleLine() const;
    // Where a point of the viewport falls in the text.
    int positionAt(QPoint point) const;

    bool canPaste() const;
    QMenu* createStandardContextMenu();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void selectAll();
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();

signals:
    // The text changed: `removed` characters at `position` gave way to
    // `added` ones.
    void contentsChange(int position, int removed, int added);
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();

protected:
    // Every paste and drop comes through these: override them to filter.
    virtual bool canInsertFromMimeData(const QMimeData* source) const;
    virtual void insertFromMimeData(const QMimeData* source);
    virtual QMimeData* createMimeDataFromSelection() const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Whether a caret move scrolls the caret into view.
    enum class Scroll
    {
        No,
        Yes,
    };

    void bufferChanged(int position, int removed, int added);
    void showFromStart();
    // Screen readers hear of every change, as of Qt's own panes.
    void tellScreenReaders(int position, int removed, int added);
    // Every edit of the pane's own: the caret goes after the new text.
    void replaceText(int start, int end, const QString& text, Merge merge);
    bool handleEditingKey(QKeyEvent* event);
    bool handleMovingKey(QKeyEvent* event);
    bool insertTyped(QKeyEvent* event);
    void deleteStep(LineShapes::Step step, bool forward);
    int stepFrom(int position, LineShapes::Step step, bool forward) const;
    int lineMove(int lines) const;
    void moveTo(int position, QTextCursor::MoveMode mode);
    // Puts the anchor and the caret where they go, and tells of the move.
    void placeCaret(int anchor, int position, Scroll scroll);
    // Tells of the caret's move from where it was before an edit moved it.
    void caretMoved(int oldCaret, int oldAnchor, Scroll scroll);
    void startCaretBlink();
    void updateScrollBars();
    void dropCaretAt(QPoint point);
    void startDrag();
    void selectWordAt(int position);
    void pasteFrom(const QMimeData* source);
    void offerSelection();
    int visibleLines() const;
    QPointF lineOrigin(int line) const;
    qreal contentLeft() const;
    QList<QTextLayout::FormatRange> selectionsIn(int line) const;

    TextBuffer m_buffer;
    mutable LineShapes m_shapes;
    int m_caret = 0;
    int m_anchor = 0;
    qreal m_preferredX = -1; // where Up and Down keep the caret, -1 none yet
    bool m_readOnly = false;
    int m_cursorWidth = 1;
    bool m_caretShown = true;
    QBasicTimer m_caretBlink;
    int m_dropCaret = -1; // where dragged text would go
    QPoint m_pressPoint;
    QBasicTimer m_autoScroll; // while a selection is dragged past the edge
    QPoint m_selectingPoint;  // where the pointer selecting stands
    bool m_dragMayStart = false;
    bool m_selecting = false;
};
