#include "ConversionRun.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr int ProgressStep = 5; // the gauge shows multiples of 5 percent
constexpr qint64 FullPercent = 100;
// A stretch's lines hold about this many characters: few enough to convert
// in well under a keystroke's time, many enough that reading them from the
// pane costs little beside converting them. A longer line is a stretch alone.
constexpr int StretchCharacters = 32 * 1024;
// A change of more characters than this, a paste say, has the whole text
// read again, as reading it a piece at a time costs more.
constexpr int PatchCharacters = 4 * 1024;

} // namespace

ConversionRun::ConversionRun(const LineSource& input, quorbit::LineTransformer& transformer,
                             const quorbit::ConvertOptions& options, ProgressShown showProgress)
    : m_input(input)
    , m_transformer(transformer)
    , m_options(options)
    , m_showProgress(std::move(showProgress))
{
    // Room for the whole output at a byte a character, and for the slack
    // the core writes past a line, so that most text never moves while the
    // output grows.
    m_output.reserve(static_cast<std::size_t>(input.length()) + 1 + quorbit::LineTransformer::TargetSlack);
    m_inputChanges = QObject::connect(&input, &LineSource::changed, [this](int position, int removed, int added) {
        // Lines before the one the change starts in keep their text and
        // their numbers.
        inputChangedFrom(m_input.lineAt(position));
        patchText(position, removed, added);
    });
}

ConversionRun::~ConversionRun()
{
    QObject::disconnect(m_inputChanges);
}

bool ConversionRun::convertUntil(Clock::time_point deadline)
{
    for (;;) {
        const int lineCount = m_input.lineCount();
        if (m_linesDone >= lineCount) {
            m_lastShown = 0; // when the run goes on, its gauge starts again
            return true;
        }
        convertStretch(lineCount);
        if (m_linesDone < lineCount && Clock::now() >= deadline)
            return false;
    }
}

void ConversionRun::convertStretch(int lineCount)
{
    // The pane's text is read whole, as reading parts of it costs many times
    // more a character; then changes are read into this copy as they come.
    if (m_textChanged) {
        m_text = m_input.text();
        m_textChanged = false;
    }
    noteChangeFrom(m_linesDone);
    const qsizetype start = m_input.lineStart(m_linesDone);
    const qsizetype end = m_text.indexOf(u'\n', std::min(start + StretchCharacters, m_text.size()));
    const QByteArray bytes = QStringView(m_text).sliced(start, (end < 0 ? m_text.size() : end) - start).toUtf8();
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    do {
        const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
        m_transformer.appendProcessedLine(rest.substr(0, lineEnd), m_options, m_output);
        m_output += '\n';
        rest.remove_prefix(std::min(lineEnd + 1, rest.size()));
        passLine(lineCount);
    } while (!rest.empty() && m_linesDone < lineCount);
}

void ConversionRun::passLine(int lineCount)
{
    ++m_linesDone;
    const int progress = static_cast<int>(m_linesDone * FullPercent / lineCount);
    if (progress % ProgressStep == 0 && progress != m_lastShown) {
        m_showProgress(progress);
        m_lastShown = progress;
    }
}

void ConversionRun::inputChangedFrom(int line)
{
    if (line >= m_linesDone)
        return;
    m_output.resize(startOfLine(line));
    m_linesDone = line;
    noteChangeFrom(line);
}

void ConversionRun::noteChangeFrom(int line)
{
    if (line < m_firstChangedLine) {
        m_firstChangedLine = line;
        m_firstChangedByte = m_output.size();
    }
}

void ConversionRun::setShownAt(int revision)
{
    m_shownAt = revision;
    m_firstChangedLine = m_linesDone;
    m_firstChangedByte = m_output.size();
}

void ConversionRun::patchText(int position, int removed, int added)
{
    if (m_textChanged)
        return; // read whole when the run goes on
    // A key's change is read alone: reading all the text again would cost
    // a keystroke's time in a large text. The counts Qt gives can take in
    // more than changed, the same on both sides, which does no harm; any
    // that do not add up have the text read whole.
    const int textEnd = m_input.length();
    if (added > PatchCharacters || position < 0 || position + removed > m_text.size() || position + added > textEnd) {
        m_textChanged = true;
        return;
    }
    m_text.replace(position, removed, m_input.text(position, position + added));
    m_textChanged = m_text.size() != textEnd;
}

std::size_t ConversionRun::startOfLine(int line) const
{
    // Counted back from the end, where typing usually changes the text.
    std::size_t start = m_output.size();
    for (int k = m_linesDone; k > line && start > 0; --k) {
        // The line feed at start - 1 ends line k - 1; the one before it
        // ends line k - 2.
        const void* previous = memrchr(m_output.data(), '\n', start - 1);
        start = previous ? static_cast<std::size_t>(static_cast<const char*>(previous) - m_output.data()) + 1 : 0;
    }
    return start;
}
