#pragma once

#include "EditHistory.h"
#include "GapVector.h"
#include "LineIndex.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>

// A pane's text: its characters (UTF-16 units) in one gap buffer, where each
// line starts, and the history of its edits. What an edit costs follows the
// edit, not the size of the text, and a text of millions of lines costs
// little more than its characters. Positions count UTF-16 units, a line
// break one. Line breaks are kept as '\n': CR LF, a lone CR and U+2029 put
// in become one, as in every Qt text pane; every other character is kept
// as it came. An empty text has one empty line; a text that ends in a line
// break has an empty last line.
class TextBuffer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    int length() const { return static_cast<int>(m_units.size()); }
    bool isEmpty() const { return m_units.isEmpty(); }
    int lineCount() const { return m_lines.lineCount(); }
    int lineStart(int line) const { return m_lines.lineStart(line); }
    // Where line `line` ends: at its line break, or at the text's end.
    int lineEnd(int line) const;
    int lineAt(int position) const { return m_lines.lineAt(position); }
    QChar at(int position) const { return QChar(m_units.at(position)); }

    QString text() const { return text(0, length()); }
    QString text(int start, int end) const;
    QString lineText(int line) const { return text(lineStart(line), lineEnd(line)); }
    // The characters from `start` to `end` in UTF-8, a lone surrogate as
    // U+FFFD: what other programs are handed, at half the size of UTF-16
    // for most text.
    QByteArray utf8(int start, int end) const;

    // Whether the text is `text`, line breaks as the buffer keeps them.
    bool equals(QStringView text) const { return m_units.equals(text.utf16(), text.size()); }

    // Counts every change of the text, whatever made it.
    int revision() const { return m_revision; }

    // Puts `text` in place of all the text, the history dropped.
    void setText(QStringView text);
    // The same for UTF-8 text, decoded straight into the buffer.
    void setUtf8(QByteArrayView text);
    // Puts `text` in place of the characters from `position` to the end,
    // the history dropped.
    void setTextFrom(int position, QString text);
    // Puts `text` in place of the characters from `start` to `end`, as one
    // step of the history or part of the step under way; returns where the
    // inserted text ends.
    int replace(int start, int end, QString text, Merge merge = Merge::Never);

    // The edits from here to endStep() are one step of the history.
    void beginStep() { m_history.beginStep(); }
    void endStep() { m_history.endStep(); }
    // The next typed edit starts a step of its own.
    void sealStep() { m_history.seal(); }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // Undoes, or redoes, the last step; returns where its last edit ends
    // now, for the caret.
    int undo();
    int redo();

    // `text` with its line breaks as the buffer keeps them (the same
    // string, not a copy, when they are so already).
    static QString withLineFeeds(QString text);

signals:
    // `removed` characters at `position` gave way to `added` ones.
    void changed(int position, int removed, int added);

private:
    // Fills the buffer afresh: `write` puts at most `most` units in the
    // array it is given and returns how many.
    template <typename Fill>
    void fill(qsizetype most, Fill write);
    // Replaces the characters and the lines, with no history; `text` holds
    // line feeds only.
    void edit(int start, int end, QStringView text);
    // Undoes or redoes one edit: what it put in the text and what it took
    // away change places.
    void swap(TextEdit& done);

    GapVector<char16_t> m_units;
    LineIndex m_lines;
    EditHistory m_history;
    int m_revision = 0;
};
