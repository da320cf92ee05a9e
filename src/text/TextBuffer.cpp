#include "TextBuffer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t LineFeed = u'\n';
constexpr char16_t CarriageReturn = u'\r';
constexpr char16_t ParagraphSeparator = 0x2029;

bool isOtherLineBreak(char16_t unit)
{
    return unit == CarriageReturn || unit == ParagraphSeparator;
}

bool holdsOtherLineBreaks(QStringView text)
{
    return std::any_of(text.utf16(), text.utf16() + text.size(), isOtherLineBreak);
}

// Where the lines after the first start in `text` when it stands at `offset`.
std::vector<int> lineStartsIn(QStringView text, int offset)
{
    std::vector<int> starts;
    const char16_t* units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] == LineFeed)
            starts.push_back(offset + static_cast<int>(i) + 1);
    }
    return starts;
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

QString TextBuffer::withLineFeeds(QStringView text)
{
    if (!holdsOtherLineBreaks(text))
        return text.toString();
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == CarriageReturn && i + 1 < text.size() && text[i + 1] == LineFeed)
            continue; // the line feed after it is the break
        kept.append(isOtherLineBreak(unit) ? QChar(LineFeed) : QChar(unit));
    }
    return kept;
}

void TextBuffer::setText(QStringView text)
{
    const int removed = length();
    m_history.clear();
    if (holdsOtherLineBreaks(text)) {
        setText(withLineFeeds(text));
        return;
    }
    m_units.assign(text.utf16(), text.size());
    std::vector<int> starts = lineStartsIn(text, 0);
    starts.insert(starts.begin(), 0);
    m_lines.assign(starts);
    ++m_revision;
    emit changed(0, removed, length());
}

int TextBuffer::replace(int start, int end, QStringView text, Merge merge)
{
    const QString kept = withLineFeeds(text);
    if (start == end && kept.isEmpty())
        return start;
    m_history.record({start, this->text(start, end), kept}, merge);
    edit(start, end, kept);
    return start + static_cast<int>(kept.size());
}

void TextBuffer::edit(int start, int end, QStringView text)
{
    const int line = lineAt(start);
    const int lastRemoved = lineAt(end);
    const int added = static_cast<int>(text.size());
    m_units.remove(start, end - start);
    m_units.insert(start, text.utf16(), text.size());
    m_lines.replace(line, lastRemoved, added - (end - start), lineStartsIn(text, start));
    ++m_revision;
    emit changed(start, end - start, added);
}

void TextBuffer::applyInReverse(const EditHistory::Step& step)
{
    for (auto edit = step.rbegin(); edit != step.rend(); ++edit)
        this->edit(edit->position, edit->position + static_cast<int>(edit->inserted.size()), edit->removed);
}

int TextBuffer::undo()
{
    const EditHistory::Step& step = m_history.takeUndo();
    applyInReverse(step);
    const TextEdit& first = step.first();
    return first.position + static_cast<int>(first.removed.size());
}

int TextBuffer::redo()
{
    const EditHistory::Step& step = m_history.takeRedo();
    for (const TextEdit& done : step)
        edit(done.position, done.position + static_cast<int>(done.removed.size()), done.inserted);
    const TextEdit& last = step.last();
    return last.position + static_cast<int>(last.inserted.size());
}
