#pragma once

#include "CodePointIndex.h"
#include "pane/TextPane.h"

#include <QColor>

// A text pane with a flat three-pixel frame: the outer pixel in
// ColorBorder, the inner two, the text area and the scroll-bar corner in
// the current background colour (ColorFocused while it has the focus, or
// while the pointer is over it in the active window and no pane has the
// focus; ColorFlat otherwise). No wrapping, Tab moves the focus on, and the
// selection shows only while the pane has the focus.
//
// Its text is also a list of lines: an empty last line (after a final line
// break) is not counted, so an empty pane has no lines.
class TFlatMemo : public TextPane
{
    Q_OBJECT
    Q_PROPERTY(QColor ColorFlat READ colorFlat WRITE setColorFlat)
    Q_PROPERTY(QColor ColorFocused READ colorFocused WRITE setColorFocused)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)

public:
    static constexpr int FrameWidth = 3;
    // The largest file the pane loads: 64 MiB.
    static constexpr qint64 DefaultCapacity = qint64(64) << 20;

    explicit TFlatMemo(QWidget* parent = nullptr);

    QColor colorFlat() const { return m_colorFlat; }
    void setColorFlat(const QColor& color);
    QColor colorFocused() const { return m_colorFocused; }
    void setColorFocused(const QColor& color);
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor& color);

    QColor backgroundColor() const;

    // The colour of the text, whatever the window's state.
    QColor fontColor() const;
    void setFontColor(const QColor& color);

    // Empties the pane without raising changed(), as the program's own
    // clearing is no edit of the user's; the user can undo it as one step.
    void clearLines();

    // Pastes the clipboard's text in place of the selection: one changed()
    // if that changed the text, none if the clipboard held no text. False,
    // the pane unchanged and refused() raised, when the text would grow
    // past capacity() characters.
    bool pasteFromClipboard();

    // Replaces the whole text, with one changed() and as one step the user
    // can undo, the caret at the start and scrolled to the top left; the
    // same text leaves the pane untouched, caret and scroll position
    // included. (A file's text, when loading.)
    void replaceText(const QString& text);

    // Sets the whole text to UTF-8 `text` as setPlainText() does (caret at
    // the start, scrolled to the top left, no undo history, no changed()),
    // decoded straight into the pane. (A conversion's output.)
    void showText(QByteArrayView text);
    // The same for the lines from `line` on, the lines before it kept as
    // they are: `text` takes the place of all the text from that line's
    // start.
    void showTextFrom(int line, QByteArrayView text);

    // The characters from `start` to `end`; line breaks are '\n'.
    QString text(int start, int end) const { return buffer().text(start, end); }
    // The pane's whole text, every character as it was put in; line breaks
    // are '\n'.
    QString text() const { return buffer().text(); }

    // The most characters the pane takes, whichever way the text comes
    // (typed, pasted, dropped or loaded), counted as lengthInPane() does.
    qint64 capacity() const { return m_capacity; }
    void setCapacity(qint64 characters) { m_capacity = characters; }
    // How many characters `text` takes in the pane: its UTF-16 units, a
    // CR LF one line break.
    static qint64 lengthInPane(const QString& text);
    // The local files a drag carries, in its order.
    static QStringList droppedFiles(const QMimeData* data);

    // The key press the pane is handling, or nullptr: lets a change
    // handler tell typing from other changes.
    const QKeyEvent* keyInProgress() const { return m_keyInProgress; }

    // Where the characters (code points) stand among the text's UTF-16 units.
    CodePointIndex& codePoints() const { return m_codePoints; }

    int lineCount() const;
    QString line(int index) const;
    // The line of the caret, or of the selection start when text is selected.
    int caretLine() const;

signals:
    // Once for every change of the text by the user or the program (typing,
    // Enter, cut, paste, undo, from the keyboard or the context menu),
    // never for clearLines(). One key press is one change, however many
    // steps the text takes to make it.
    void changed();
    void keyDown(QKeyEvent* event);
    // A paste or a drop was refused, the pane left as it was; `reason` is
    // what to tell the user. For a drop, once the drop is over.
    void refused(const QString& reason);
    // Files were dropped on the pane (a file manager's drag): their names,
    // in the drag's order, for the owner to load; the pane inserts no text.
    // Told once the drop is over.
    void filesDropped(const QStringList& fileNames);
    void keyUp(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Every paste (command, keys, context menu, middle button, drop) takes
    // plain text only and comes through here.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // A drop that would not fit is refused, the pane as it was; dropped
    // files are told of with filesDropped().
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs one piece of event handling; the text changes it makes raise
    // changed() once, when it is done.
    template <typename Handler>
    bool asOneEdit(Handler handle);
    void updateColors();
    void paintFrame();
    // Whether a drag brings files for the pane to tell of, not text.
    bool takesFiles(const QMimeData* data) const;
    // Whether `inserted` fits in place of `replaced` characters.
    bool fits(const QString& inserted, qint64 replaced) const;
    void textChangedBy(int removed, int added);

    // First: events reach event() while the members below are still being
    // made (creating the scroll corner sends one).
    bool m_silent = false; // the text changes, but raises no changed()
    int m_editDepth = 0;
    bool m_changePending = false;
    const QKeyEvent* m_keyInProgress = nullptr;
    qint64 m_capacity = DefaultCapacity;
    bool m_insertRefused = false; // the last insertion did not fit
    QColor m_colorFlat;
    QColor m_colorFocused;
    QColor m_colorBorder;
    QWidget* m_scrollCorner;
    mutable CodePointIndex m_codePoints{buffer()};
};
