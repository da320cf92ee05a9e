#pragma once

#include <QObject>
#include <QString>

// The text a conversion run reads, as a list of lines: what the run needs
// of the input pane, so that it rests on Qt Core alone. Positions count
// the text's UTF-16 units, a line break one; an empty last line (after a
// final line break) is not counted.
class LineSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int lineCount() const = 0;
    // The text's length.
    virtual int length() const = 0;
    // The whole text, line breaks as '\n'.
    virtual QString text() const = 0;
    // The characters from `start` to `end`, line breaks as '\n'.
    virtual QString text(int start, int end) const = 0;
    // Where line `line` starts.
    virtual int lineStart(int line) const = 0;
    // The line that holds `position`.
    virtual int lineAt(int position) const = 0;

signals:
    // The text changed: `removed` characters at `position` gave way to
    // `added` ones (the counts may take in more than changed, the same on
    // both sides).
    void changed(int position, int removed, int added);
};
