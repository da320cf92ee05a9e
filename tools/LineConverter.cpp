#include "LineConverter.h"

#include "Tuning.h"

#include <algorithm>
#include <cstring>

namespace {

quorbit::ZibblyRandom makeRandom(std::optional<std::uint32_t> seed)
{
    if (!seed)
        return quorbit::ZibblyRandom();
    return quorbit::ZibblyRandom([value = *seed] { return value; });
}

// Where a copy of `text` goes in `buffer`, which only grows: room for its
// bytes and the slack the core's writes may run into.
char* roomFor(std::string_view text, std::string& buffer)
{
    const std::size_t room = text.size() + quorbit::LineTransformer::TargetSlack;
    if (buffer.size() < room)
        buffer.resize(room);
    return buffer.data();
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
    block.remove_prefix(finishLine(block, output));
    block = convertWholeLines(block, output);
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

std::optional<LineConverter::SharedMiddle> LineConverter::shareLine(std::string_view text, std::string& joint)
{
    if (m_splitter.afterCarriageReturn() || std::memchr(text.data(), '\r', text.size()))
        return std::nullopt;
    const std::size_t first = quorbit::LineTransformer::firstPieceLength(text, m_options);
    const std::string_view held = m_splitter.heldBytes();
    if (first == 0 || held.size() + first > LongWordSize)
        return std::nullopt;
    const std::size_t last = quorbit::LineTransformer::pieceLength(text, m_options);
    if (!m_lineStarted)
        m_transformer.beginLine(m_options);
    m_lineStarted = true;
    const std::uint32_t state = m_transformer.lineState();
    joint.append(held);
    joint.append(text.substr(0, first));
    m_splitter.handedOnElsewhere(text.substr(last));
    return SharedMiddle {text.substr(first, last - first), state};
}

void LineConverter::convertLinePart(std::string_view part, std::uint32_t state, OutputBuffer& output)
{
    m_transformer.continueLine(state);
    convertInto(part, false, output);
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
// when the block starts a line and no CR of those lines stands alone; lines
// that end in CR LF, as text from Windows does, go without their CRs, as
// their line ends become the chosen line break. Gives back the rest.
std::string_view LineConverter::convertWholeLines(std::string_view block, OutputBuffer& output)
{
    if (!m_splitter.holdsNothing())
        return block;
    const auto* lastNewline = static_cast<const char*>(::memrchr(block.data(), '\n', block.size()));
    if (!lastNewline)
        return block;
    const auto wholeLines = static_cast<std::size_t>(lastNewline - block.data()) + 1;
    std::string_view lines = block.substr(0, wholeLines);
    if (std::memchr(lines.data(), '\r', lines.size())) {
        const std::optional<std::size_t> copied =
            quorbit::LineTransformer::copyWithoutLineEndReturns(lines, roomFor(lines, m_linesWithoutReturns));
        if (!copied)
            return block;
        lines = std::string_view(m_linesWithoutReturns).substr(0, *copied);
    }
    if (m_crlf) {
        convertLinesWithCrlf(lines, output);
        return block.substr(wholeLines);
    }
    char* target = output.room(lines.size() + quorbit::LineTransformer::TargetSlack);
    output.commit(m_transformer.convertLines(lines, m_options, target));
    return block.substr(wholeLines);
}

// The core ends whole lines with an LF, so under --crlf they are converted
// aside first, a batch at a time, then copied out with a CR before each LF.
void LineConverter::convertLinesWithCrlf(std::string_view lines, OutputBuffer& output)
{
    while (!lines.empty()) {
        std::size_t batchSize = lines.size();
        if (batchSize > tuning::CrlfBatchSize) {
            const std::size_t lastFeed = lines.substr(0, tuning::CrlfBatchSize).rfind('\n');
            batchSize = (lastFeed != std::string_view::npos ? lastFeed : lines.find('\n', tuning::CrlfBatchSize)) + 1;
        }
        const std::string_view batch = lines.substr(0, batchSize);
        char* convertedStart = roomFor(batch, m_convertedLines);
        const std::string_view converted(convertedStart, m_transformer.convertLines(batch, m_options, convertedStart));
        char* target = output.room(2 * converted.size() + quorbit::LineTransformer::TargetSlack);
        output.commit(quorbit::LineTransformer::copyWithLineEndReturns(converted, target));
        lines.remove_prefix(batchSize);
    }
}

void LineConverter::convertInto(std::string_view part, bool lineEnds, OutputBuffer& output)
{
    if (m_options.backwards && part.size() > LongWordSize)
        convertWithLongWords(part, lineEnds, output);
    else
        convertPiece(part, lineEnds, output);
}

void LineConverter::convertWithLongWords(std::string_view part, bool lineEnds, OutputBuffer& output)
{
    const auto chunkInto = [this, &output](std::string_view chunk) {
        output.append(chunk);
        if (m_drain && output.full())
            m_drain();
    };
    // Every word that starts in a stretch of LongWordSize + 1 bytes and
    // ends by the stretch's last space is short, so the search jumps past
    // that space, looked for back from the stretch's end, where it mostly
    // stands. A stretch without a space starts a long word.
    for (std::size_t wordStart = 0; part.size() - wordStart > LongWordSize;) {
        const std::size_t lastSpace = part.substr(wordStart, LongWordSize + 1).rfind(' ');
        if (lastSpace != std::string_view::npos) {
            wordStart += lastSpace + 1;
            continue;
        }
        const std::size_t wordEnd = std::min(part.find(' ', wordStart), part.size());
        // The words before it, then the spaces before it with the word.
        const std::size_t spacesStart = wordStart == 0 ? 0 : part.find_last_not_of(' ', wordStart - 1) + 1;
        convertInPieces(part.substr(0, spacesStart), false, output);
        m_transformer.convertLongWord(part.substr(spacesStart, wordEnd - spacesStart), m_options, LongWordSize,
                                      chunkInto);
        part.remove_prefix(wordEnd);
        wordStart = 0;
    }
    convertInPieces(part, lineEnds, output);
}

void LineConverter::convertInPieces(std::string_view text, bool lineEnds, OutputBuffer& output)
{
    while (text.size() > LongWordSize) {
        // Its words being no longer, a space stands within every stretch of
        // LongWordSize + 1 bytes.
        std::size_t pieceEnd = text.rfind(' ', LongWordSize + 1);
        if (pieceEnd == 0 || pieceEnd == std::string_view::npos)
            pieceEnd = text.find(' ', 1);
        if (pieceEnd == std::string_view::npos)
            break;
        convertPiece(text.substr(0, pieceEnd), false, output);
        text.remove_prefix(pieceEnd);
    }
    if (!text.empty() || lineEnds)
        convertPiece(text, lineEnds, output);
}

// Converts straight into the output buffer, which is never filled first,
// then writes the line break after a line's last part. The break lands in
// the slack past the converted bytes: lines are short, and a second call
// per line to append it cost a few per cent of the time.
void LineConverter::convertPiece(std::string_view part, bool lineEnds, OutputBuffer& output)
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
