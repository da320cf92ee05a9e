#include "TextFile.h"

#include "Utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

const QByteArray Utf8ByteOrderMark("\xEF\xBB\xBF");
const QByteArray SavedLineBreak("\r\n");

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five unused
// codes there map to the C1 controls of the same value, as Windows does.
constexpr std::array<char16_t, 32> Windows1252High {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code <= 0x9F) ? QChar(Windows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

QString unifyLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

std::string nameOf(const QString& fileName)
{
    return fileName.toStdString();
}

} // namespace

QString decodeText(QByteArray bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text;
    if (quorbit::utf8::isValid(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        if (bytes.startsWith(Utf8ByteOrderMark))
            bytes.remove(0, Utf8ByteOrderMark.size());
        text = QString::fromUtf8(bytes);
    } else {
        text = decodeWindows1252(bytes);
    }
    return unifyLineBreaks(text);
}

QByteArray encodeText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\n', SavedLineBreak);
    return bytes;
}

QString readTextFile(const QString& fileName, qint64 capacity)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || QFileInfo(fileName).isDir())
        throw TextFileError("Cannot open file " + nameOf(fileName));
    if (file.size() > capacity)
        throw TextFileError("Text exceeds memo capacity");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TextFileError("Cannot open file " + nameOf(fileName));
    return decodeText(bytes);
}

void writeTextFile(const QString& fileName, const QString& text)
{
    const QFileInfo target(fileName);
    // Replacing the file would succeed even where writing to it would not;
    // a read-only file stays as it is.
    if (target.exists() && (!target.isWritable() || target.isDir()))
        throw TextFileError("Cannot create file " + nameOf(fileName));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw TextFileError("Cannot create file " + nameOf(fileName));
    const QByteArray bytes = encodeText(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw TextFileError("Stream write error");
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            throw TextFileError("Stream write error");
        throw TextFileError("Cannot create file " + nameOf(fileName));
    }
}
