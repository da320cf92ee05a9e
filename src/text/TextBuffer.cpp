/*
 * Keeps a text, its line starts and its history in step while the text is filled, edited, undone
 * and read out. New text has its line breaks turned into line feeds first, then reaches the
 * characters through one of two ways: fill() for a whole new text, edit() for a range. Both bring
 * the line index up to date, raise the revision and emit changed() last, so that a slot reads a
 * text and lines that agree. replace() alone records history; undo() and redo() swap recorded
 * edits back through edit().
 */
#include "TextBuffer.h"

#include "MemoryPages.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

constexpr char16_t LineFeed = u'\n';
constexpr char16_t CarriageReturn = u'\r';
constexpr char16_t ParagraphSeparator = 0x2029;
constexpr qsizetype MostUtf8BytesPerUnit = 3;

bool isOtherLineBreak(char16_t unit)
{
    return unit == CarriageReturn || unit == ParagraphSeparator;
}

// Turns the line breaks of the `count` units at `units` into line feeds,
// where they stand; returns how many units are left (a CR LF becomes one).
qsizetype keepLineFeeds(char16_t* units, qsizetype count)
{
    // Writing never overtakes reading, so one array serves both: the six units of "a\r\nb\rc"
    // become the five of "a\nb\nc".
    char16_t* const end = units + count;
    char16_t* read = std::find_if(units, end, isOtherLineBreak);
    char16_t* write = read;
    for (; read != end; ++read) {
        if (*read == CarriageReturn && read + 1 != end && read[1] == LineFeed)
            continue; // the line feed after it is the break
        *write++ = isOtherLineBreak(*read) ? LineFeed : *read;
    }
    return write - units;
}

} // namespace

int TextBuffer::lineEnd(int line) const
{
    return line + 1 < lineCount() ? lineStart(line + 1) - 1 : length();
}

QString TextBuffer::text(int start, int end) const
{
    QString part(end - start, Qt::Uninitialized);
    m_units.copyTo(start, end - start, reinterpret_cast<char16_t*>(part.data()));
    return part;
}

QByteArray TextBuffer::utf8(int start, int end) const
{
    // Room for the most a unit can take; the pages past what the text takes
    // are never touched, and those it takes are faulted in huge pages.
    QByteArray bytes(qsizetype(end - start) * MostUtf8BytesPerUnit, Qt::Uninitialized);
    quorbit::adviseHugePages(bytes.data(), static_cast<std::size_t>(bytes.size()));
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* out = bytes.data();
    const auto encode = [&](const char16_t* units, qsizetype count) {
        out = encoder.appendToBuffer(out, QStringView(units, count));
    };
    auto [before, after] = m_units.pieces(start, end - start);
    // A pair of surrogates that the gap splits is encoded whole.
    const bool pairSplit = !before.empty() && !after.empty() && QChar::isHighSurrogate(before.back())
        && QChar::isLowSurrogate(after.front());
    // The encoder keeps no state between calls, so either half encoded alone would come out as
    // U+FFFD.
    if (pairSplit)
        before = before.first(before.size() - 1);
    encode(before.data(), static_cast<qsizetype>(before.size()));
    if (pairSplit) {
        // The span was only shortened, so the unit just past its end is still the high surrogate.
        const char16_t pair[] = {before.data()[before.size()], after.front()};
        encode(pair, std::size(pair));
        after = after.subspan(1);
    }
    encode(after.data(), static_cast<qsizetype>(after.size()));
    bytes.truncate(out - bytes.data());
    return bytes;
}

QString TextBuffer::withLineFeeds(QString text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    if (std::none_of(units, units + text.size(), isOtherLineBreak))
        return text;
    text.truncate(keepLineFeeds(reinterpret_cast<char16_t*>(text.data()), text.size()));
    return text;
}

void TextBuffer::setText(QStringView text)
{
    fill(text.size(), [&](char16_t* out) {
        std::copy_n(text.utf16(), text.size(), out);
        return text.size();
    });
}

void TextBuffer::setUtf8(QByteArrayView text)
{
    // UTF-8 never takes more UTF-16 units than bytes. Stateless, so that a
    // character cut at the end shows as U+FFFD rather than waiting for more.
    fill(text.size(), [&](char16_t* out) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        auto* const start = reinterpret_cast<QChar*>(out);
        return decoder.appendToBuffer(start, text) - start;
    });
}

void TextBuffer::setTextFrom(int position, QString text)
{
    m_history.clear();
    edit(position, length(), withLineFeeds(std::move(text)));
}

template <typename Fill>
void TextBuffer::fill(qsizetype most, Fill write)
{
    // Read before the units are replaced, since changed() must tell the old length.
    const int removed = length();
    m_history.clear();
    m_units.assign(most, [&](char16_t* out) { return keepLineFeeds(out, write(out)); });
    m_lines.assign(QStringView(m_units.contiguous(0, m_units.size()), m_units.size()));
    ++m_revision;
    emit changed(0, removed, length());
}

int TextBuffer::replace(int start, int end, QString text, Merge merge)
{
    const QString kept = withLineFeeds(std::move(text));
    // Nothing goes and nothing comes: no step is recorded and no change is told.
    if (start == end && kept.isEmpty())
        return start;
    const bool holdsLineBreak = kept.contains(u'\n') || lineAt(start) != lineAt(end);
    // Recorded before the edit, while the range still holds the text that goes. The length is that
    // of the converted text, as undo counts units in the buffer.
    m_history.record({start, static_cast<int>(kept.size()), this->text(start, end)}, merge, holdsLineBreak);
    edit(start, end, kept);
    return start + static_cast<int>(kept.size());
}

void TextBuffer::edit(int start, int end, QStringView text)
{
    const int added = static_cast<int>(text.size());
    m_lines.replace(start, end, text);
    m_units.remove(start, end - start);
    m_units.insert(start, text.utf16(), text.size());
    ++m_revision;
    emit changed(start, end - start, added);
}

// If "xyz" took the place of "ab" at 5, the edit is {5, 3, "ab"}; swapping puts "ab" back and
// leaves {5, 2, "xyz"}, ready for the opposite swap.
void TextBuffer::swap(TextEdit& done)
{
    const int end = done.position + done.length;
    // Copied out first, as the edit below overwrites it.
    QString out = text(done.position, end);
    edit(done.position, end, done.swapped);
    done.length = static_cast<int>(done.swapped.size());
    done.swapped = std::move(out);
}

int TextBuffer::undo()
{
    EditHistory::Step& step = m_history.takeUndo();
    // Last first, since the position of each edit counts on those before it being in the text.
    for (auto edit = step.rbegin(); edit != step.rend(); ++edit)
        swap(*edit);
    const TextEdit& first = step.first();
    return first.position + first.length;
}

int TextBuffer::redo()
{
    EditHistory::Step& step = m_history.takeRedo();
    for (TextEdit& edit : step)
        swap(edit);
    const TextEdit& last = step.last();
    return last.position + last.length;
}
