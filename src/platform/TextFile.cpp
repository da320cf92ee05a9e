#include "TextFile.h"

#include "FileDescriptor.h"
#include "FileSave.h"
#include "MemoryPages.h"
#include "Utf8.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Utf8ByteOrderMark("\xEF\xBB\xBF");
constexpr qint64 ReadChunkSize = qint64(1) << 20;
// The most bytes a file spends on one character of the pane: UTF-32 spends
// four on each, UTF-8 at most three on each UTF-16 unit, and a CR LF two on
// one line break. A file larger than that many times the capacity, and its
// byte-order mark, cannot fit whatever its encoding.
constexpr qint64 MostBytesPerCharacter = 4;
constexpr qint64 LongestByteOrderMark = 4;

// Encodings known by their byte-order mark, the UTF-32 ones first: the
// UTF-32 LE mark starts with the UTF-16 LE one.
struct MarkedEncoding
{
    QByteArrayView mark;
    QStringConverter::Encoding encoding;
};
constexpr std::array<MarkedEncoding, 4> MarkedEncodings {{
    {QByteArrayView("\xFF\xFE\0\0", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\0\0\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
}};
const QByteArray SavedLineBreak("\r\n");

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five unused
// codes there map to the C1 controls of the same value, as Windows does.
constexpr std::array<char16_t, 32> Windows1252High {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A string of `size` units to be filled, its pages in place: a large file's
// text would otherwise fault them in one by one as it is decoded.
QString unfilledText(qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    quorbit::populatePages(text.data(), sizeof(QChar) * static_cast<std::size_t>(size));
    return text;
}

// The text of well-formed UTF-8 `bytes`, or nothing.
std::optional<QString> decodeUtf8(std::string_view bytes)
{
    // UTF-8 never takes more UTF-16 units than bytes.
    QString text = unfilledText(static_cast<qsizetype>(bytes.size()));
    const std::optional<std::size_t> units = quorbit::utf8::toUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
    if (!units)
        return std::nullopt;
    text.truncate(static_cast<qsizetype>(*units));
    return text;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text = unfilledText(bytes.size());
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code <= 0x9F) ? QChar(Windows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

QString unifyLineBreaks(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

std::string nameOf(const QString& fileName)
{
    return fileName.toStdString();
}

const char* const TextExceedsCapacity = "Text exceeds memo capacity";

TextFileError cannotOpen(const QString& fileName)
{
    return TextFileError("Cannot open file " + nameOf(fileName));
}

// Text that Windows editors save as "Unicode" starts with a UTF-16
// byte-order mark, and iconv's UTF-32 with a UTF-32 one; such text holds
// zero bytes of its own, and ends at its first zero character.
std::optional<QString> decodeByteOrderMarked(const QByteArray& bytes)
{
    const auto marked = std::find_if(MarkedEncodings.begin(), MarkedEncodings.end(),
                                     [&](const MarkedEncoding& known) { return bytes.startsWith(known.mark); });
    if (marked == MarkedEncodings.end())
        return std::nullopt;
    QStringDecoder decoder(marked->encoding, QStringConverter::Flag::Stateless); // a cut last character shows
    QString text = decoder(QByteArrayView(bytes).sliced(marked->mark.size()));
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// Reads at most `limit` bytes; false on a read error.
bool readUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray& bytes)
{
    // A chunk past the size the file claims: the last read, which finds the
    // end, then needs no larger buffer and no copy of all that was read.
    bytes.reserve(std::min(sizeHint + ReadChunkSize, limit));
    quorbit::populatePages(bytes.data(), static_cast<std::size_t>(bytes.capacity()));
    while (bytes.size() < limit) {
        const qint64 chunk = std::min(ReadChunkSize, limit - bytes.size());
        const qsizetype start = bytes.size();
        bytes.resize(start + chunk);
        const ssize_t count = ::read(fd, bytes.data() + start, static_cast<std::size_t>(chunk));
        if (count < 0 && errno == EINTR) {
            bytes.truncate(start);
            continue;
        }
        bytes.truncate(start + std::max<ssize_t>(count, 0));
        if (count < 0)
            return false;
        if (count == 0)
            break;
    }
    return true;
}

} // namespace

QString decodeText(QByteArray bytes)
{
    if (const std::optional<QString> text = decodeByteOrderMarked(bytes))
        return unifyLineBreaks(*text);
    if (const void* zero = std::memchr(bytes.constData(), '\0', static_cast<std::size_t>(bytes.size())))
        bytes.truncate(static_cast<const char*>(zero) - bytes.constData());
    const std::size_t mark = bytes.startsWith(Utf8ByteOrderMark) ? static_cast<std::size_t>(Utf8ByteOrderMark.size()) : 0;
    const std::optional<QString> utf8 =
        decodeUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())).substr(mark));
    return unifyLineBreaks(utf8 ? *utf8 : decodeWindows1252(bytes));
}

QByteArray encodeText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\n', SavedLineBreak);
    return bytes;
}

QString readTextFile(const QString& fileName, qint64 capacity)
{
    // Opening never waits (a FIFO without a writer would hang here), and
    // only a regular file is read: a device or a FIFO has no end to wait for.
    const FileDescriptor file(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw cannotOpen(fileName);
    // The capacity counts characters as the pane does, so whatever the pane
    // holds loads back whatever its encoding and line breaks; the bytes
    // read stay bounded all the same.
    const qint64 mostBytes = capacity * MostBytesPerCharacter + LongestByteOrderMark;
    if (status.st_size > mostBytes)
        throw TextFileError(TextExceedsCapacity);
    // The size may be wrong (files under /proc claim 0, a file may grow
    // while it is read): one byte past the bound is enough to know.
    QByteArray bytes;
    if (!readUpTo(file.get(), mostBytes + 1, status.st_size, bytes))
        throw cannotOpen(fileName);
    if (bytes.size() > mostBytes)
        throw TextFileError(TextExceedsCapacity);
    QString text = decodeText(std::move(bytes));
    if (text.size() > capacity)
        throw TextFileError(TextExceedsCapacity);
    return text;
}

void writeTextFile(const QString& fileName, const QString& text)
{
    switch (saveFile(QFile::encodeName(fileName), encodeText(text))) {
    case SaveOutcome::Saved: return;
    case SaveOutcome::WriteFailed: throw TextFileError("Stream write error");
    case SaveOutcome::CannotCreate: break;
    }
    throw TextFileError("Cannot create file " + nameOf(fileName));
}
