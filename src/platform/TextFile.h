#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Text files as the panes load and save them. Loading: UTF-32 or UTF-16
// after their byte-order mark, else UTF-8 when the bytes are valid UTF-8 (a
// leading byte-order mark dropped), Windows-1252 otherwise; the text ends at
// its first zero character; CR LF, lone CR and lone
// LF all become line breaks ('\n'). Saving: UTF-8 without a byte-order
// mark, CR LF line breaks, as saveFile() writes a file: an ordinary file is
// replaced only once the new one is complete, anything else written in place.
class TextFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raises TextFileError "Cannot open file NAME" or "Text exceeds memo
// capacity" when the text holds more than `capacity` characters as the panes
// count them (UTF-16 units, a line break one).
QString readTextFile(const QString& fileName, qint64 capacity);

// Raises TextFileError "Cannot create file NAME" or "Stream write error".
void writeTextFile(const QString& fileName, const QString& text);

QString decodeText(QByteArray bytes);
QByteArray encodeText(const QString& text);
