#include "LineConverter.h"

#include <algorithm>
#include <cstring>

namespace {

quorbit::ZibblyRandom makeRandom(std::optional<std::uint32_t> seed)
{
    if (!seed)
        return quorbit::ZibblyRandom();
    return quorbit::ZibblyRandom([value = *seed] { return value; });
}

} // namespace

LineConverter::LineConverter(const Settings& settings)
    : m_options(settings.options)
    , m_random(makeRandom(settings.seed))
    , m_transformer(m_random)
    , m_splitter([options = settings.options](std::string_view unfinishedLine) {
        return quorbit::LineTransformer::pieceLength(unfinishedLine, options);
    })
    , m_crlf(settings.crlf)
{
}

auto LineConverter::linesInto(OutputBuffer& output)
{
    return [this, &output](std::string_view part, bool lineEnds) { onLine(part, lineEnds, output); };
}

void LineConverter::feed(std::string_view block, OutputBuffer& output)
{
    // The core ends whole lines with the LF they came with.
    if (!m_crlf) {
        block.remove_prefix(finishLine(block, output));
        block = convertWholeLines(block, output);
    }
    m_splitter.feed(block, linesInto(output));
}

std::size_t LineConverter::finishLine(std::string_view block, OutputBuffer& output)
{
    if (m_splitter.holdsNothing())
        return 0;
    const std::size_t lineEnd = std::min(block.find('\n'), block.size() - 1) + 1; // 0 for an empty block
    m_splitter.feed(block.substr(0, lineEnd), linesInto(output));
    return lineEnd;
}

void LineConverter::finish(OutputBuffer& output)
{
    m_splitter.finish(linesInto(output));
}

void LineConverter::onLine(std::string_view part, bool lineEnds, OutputBuffer& output)
{
    if (!m_lineStarted)
        m_transformer.beginLine(m_options);
    m_lineStarted = !lineEnds;
    convertInto(part, lineEnds, output);
}

// Converts the block's lines up to its last LF in one call to the core,
// when the block starts a line and none of its lines holds a CR (whose line
// end becomes LF); gives back the rest.
std::string_view LineConverter::convertWholeLines(std::string_view block, OutputBuffer& output)
{
    if (!m_splitter.holdsNothing() || std::memchr(block.data(), '\r', block.size()))
        return block;
    const auto* lastNewline = static_cast<const char*>(::memrchr(block.data(), '\n', block.size()));
    if (!lastNewline)
        return block;
    const auto wholeLines = static_cast<std::size_t>(lastNewline - block.data()) + 1;
    char* target = output.room(wholeLines + quorbit::LineTransformer::TargetSlack);
    output.commit(m_transformer.convertLines(block.substr(0, wholeLines), m_options, target));
    return block.substr(wholeLines);
}

// Converts straight into the output buffer, which is never filled first,
// then writes the line break after a line's last part. The break lands in
// the slack past the converted bytes: lines are short, and a second call
// per line to append it cost a few per cent of the time.
void LineConverter::convertInto(std::string_view part, bool lineEnds, OutputBuffer& output)
{
    static_assert(quorbit::LineTransformer::TargetSlack >= 2);
    char* target = output.room(part.size() + quorbit::LineTransformer::TargetSlack);
    std::size_t written = m_transformer.convertLinePiece(part, m_options, target, lineEnds);
    if (lineEnds) {
        if (m_crlf)
            target[written++] = '\r';
        target[written++] = '\n';
    }
    output.commit(written);
}
