#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Text files as the panes load and save them. Loading: UTF-8 when the bytes
// are valid UTF-8 (a leading byte-order mark dropped), Windows-1252
// otherwise; the text ends at the first zero byte; CR LF, lone CR and lone
// LF all become line breaks ('\n'). Saving: UTF-8 without a byte-order
// mark, CR LF line breaks, written to a temporary file that replaces the
// target only once complete, so a failed save leaves the old file as it was.
class TextFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raises TextFileError "Cannot open file NAME" or "Text exceeds memo
// capacity" when the file is larger than `capacity` bytes.
QString readTextFile(const QString& fileName, qint64 capacity);

// Raises TextFileError "Cannot create file NAME" or "Stream write error".
void writeTextFile(const QString& fileName, const QString& text);

QString decodeText(QByteArray bytes);
QByteArray encodeText(const QString& text);
