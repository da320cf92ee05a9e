#include "LineTransformer.h"

#include "Utf8.h"
#include "GraphemeTable.h"
#include "kernels/KernelSet.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace quorbit {

namespace {

constexpr char Space = ' ';
constexpr char LineFeed = '\n';
static_assert(LineTransformer::TargetSlack == kernels::TargetSlack);

// Lines converted at once go in batches of about this many bytes, so that
// the case pass's result is still in the cache when the word reversal
// reads it.
constexpr std::size_t BatchSize = std::size_t(1) << 13;

// The length of the first batch of `lines`, which end with an LF: up to
// the first LF at or past BatchSize bytes.
std::size_t batchLength(std::string_view lines)
{
    if (lines.size() <= BatchSize)
        return lines.size();
    return lines.find(LineFeed, BatchSize - 1) + 1;
}

// Drops the space that ends a line of `lines`, as Backwards does on a line
// alone, and moves what follows up; returns the bytes left. `lineFeeds`
// says where each line's LF is.
std::size_t dropLastSpaces(std::string_view lines, std::span<const std::size_t> lineFeeds, char* target)
{
    std::size_t written = 0;
    std::size_t start = 0;
    for (const std::size_t lineFeed : lineFeeds) {
        const std::size_t kept = lineFeed - start - (lineFeed > start && lines[lineFeed - 1] == Space ? 1 : 0);
        std::memmove(target + written, target + start, kept);
        written += kept;
        target[written++] = LineFeed;
        start = lineFeed + 1;
    }
    return written;
}

} // namespace

LineTransformer::LineTransformer(ZibblyRandom& random)
    : m_random(random)
{
}

std::string LineTransformer::processLine(std::string_view line, const ConvertOptions& options)
{
    std::string result;
    appendProcessedLine(line, options, result);
    return result;
}

void LineTransformer::appendProcessedLine(std::string_view line, const ConvertOptions& options,
                                          std::string& out)
{
    beginLine(options);
    appendLinePiece(line, options, out, true);
}

void LineTransformer::beginLine(const ConvertOptions& options)
{
    // Seeding matters only to the draws, so a line without ZibblyCase needs
    // no clock reading, and one is read only once the line has a character
    // to draw for: an empty line needs none either.
    m_seedPending = options.zibblyCase;
}

void LineTransformer::seedIfPending()
{
    if (m_seedPending)
        m_random.seedFromClock();
    m_seedPending = false;
}

std::size_t LineTransformer::pieceLength(std::string_view unfinishedLine, const ConvertOptions& options)
{
    if (options.backwards) {
        // The space stays with what follows, so that the line's very last
        // space is always in its last piece.
        const std::size_t lastSpace = unfinishedLine.rfind(Space);
        return lastSpace == std::string_view::npos ? 0 : lastSpace;
    }
    for (std::size_t length = unfinishedLine.size(); length > 0; --length) {
        if (static_cast<unsigned char>(unfinishedLine[length - 1]) < utf8::FirstNonAscii)
            return length;
    }
    return 0;
}

std::size_t LineTransformer::firstPieceLength(std::string_view unfinishedLine, const ConvertOptions& options)
{
    if (options.backwards) {
        const std::size_t firstSpace = unfinishedLine.find(Space, 1);
        return firstSpace == std::string_view::npos ? 0 : firstSpace;
    }
    for (std::size_t length = 1; length <= unfinishedLine.size(); ++length) {
        if (static_cast<unsigned char>(unfinishedLine[length - 1]) < utf8::FirstNonAscii)
            return length;
    }
    return 0;
}

std::uint32_t LineTransformer::lineState()
{
    seedIfPending();
    return m_random.state();
}

void LineTransformer::continueLine(std::uint32_t state)
{
    m_seedPending = false;
    m_random.seed(state);
}

namespace {

// Whether the well-formed character of `length` bytes at `at` always breaks
// from its neighbours.
bool alwaysBreaksAt(std::string_view text, std::size_t at, std::size_t length)
{
    char32_t codePoint = 0;
    return utf8::decode(text.substr(at), codePoint) == length && length > 0 && grapheme::alwaysBreaks(codePoint);
}

// The first offset from `from` on between two characters that always break,
// or the text's end: there a cluster ends whatever stands on either side,
// and the text on each side falls into clusters as it does in the whole.
std::size_t firstAlwaysBreakingBoundary(std::string_view text, std::size_t from)
{
    for (std::size_t at = std::max<std::size_t>(from, 1); at < text.size(); ++at) {
        if (utf8::isContinuation(static_cast<unsigned char>(text[at])))
            continue;
        std::size_t before = at - 1;
        while (before > 0 && at - before < utf8::LongestSequence
               && utf8::isContinuation(static_cast<unsigned char>(text[before])))
            --before;
        if (alwaysBreaksAt(text, before, at - before)
            && alwaysBreaksAt(text, at, utf8::sequenceLength(text.substr(at))))
            return at;
    }
    return text.size();
}

} // namespace

// A byte that is not UTF-8 is a character of its own. Eight ASCII bytes at
// a time where it can.
std::uint64_t LineTransformer::drawsOf(std::string_view piece)
{
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::uint64_t count = 0;
    std::size_t at = 0;
    while (at < piece.size()) {
        std::uint64_t eight = 0;
        if (at + sizeof eight <= piece.size()) {
            std::memcpy(&eight, piece.data() + at, sizeof eight);
            if ((eight & HighBits) == 0) {
                at += sizeof eight;
                count += sizeof eight;
                continue;
            }
        }
        at += std::max<std::size_t>(1, utf8::sequenceLength(piece.substr(at)));
        ++count;
    }
    return count;
}

std::vector<LineTransformer::WordCut> LineTransformer::cutLongWord(std::string_view word, std::size_t chunkSize,
                                                                   bool countDraws)
{
    std::vector<WordCut> cuts {{0, 0}};
    while (cuts.back().start < word.size()) {
        const std::size_t start = cuts.back().start;
        const std::size_t end = firstAlwaysBreakingBoundary(word, start + chunkSize);
        const std::uint64_t draws = countDraws ? drawsOf(word.substr(start, end - start)) : 0;
        cuts.push_back({end, cuts.back().drawsBefore + draws});
    }
    return cuts;
}

void LineTransformer::convertLongWord(std::string_view spacesAndWord, const ConvertOptions& options,
                                      std::size_t chunkSize, const std::function<void(std::string_view)>& write)
{
    seedIfPending();
    // Spaces keep their place and case; each takes its draw.
    const std::size_t spaces = std::min(spacesAndWord.find_first_not_of(Space), spacesAndWord.size());
    if (spaces > 0)
        write(spacesAndWord.substr(0, spaces));
    const std::string_view word = spacesAndWord.substr(spaces);
    const std::uint32_t start = ZibblyRandom::stateAfterDraws(m_random.state(), options.zibblyCase ? spaces : 0);
    const std::vector<WordCut> cuts = cutLongWord(word, chunkSize, options.zibblyCase);
    for (std::size_t chunk = cuts.size() - 1; chunk-- > 0;) {
        const std::string_view text = word.substr(cuts[chunk].start, cuts[chunk + 1].start - cuts[chunk].start);
        if (options.zibblyCase)
            m_random.seed(ZibblyRandom::stateAfterDraws(start, cuts[chunk].drawsBefore));
        if (m_chunkBuffer.size() < text.size() + TargetSlack)
            m_chunkBuffer.resize(text.size() + TargetSlack);
        write(std::string_view(m_chunkBuffer.data(), convertLinePiece(text, options, m_chunkBuffer.data(), false)));
    }
    if (options.zibblyCase)
        m_random.seed(ZibblyRandom::stateAfterDraws(start, cuts.back().drawsBefore));
}

void LineTransformer::appendLinePiece(std::string_view piece, const ConvertOptions& options, std::string& out,
                                      bool lastPiece)
{
    const std::size_t start = out.size();
    out.resize(start + piece.size() + TargetSlack);
    try {
        out.resize(start + convertLinePiece(piece, options, out.data() + start, lastPiece));
    } catch (...) {
        out.resize(start); // a failed piece leaves what was there
        throw;
    }
}

std::size_t LineTransformer::convertLinePiece(std::string_view piece, const ConvertOptions& options, char* target,
                                              bool lastPiece)
{
    if (!piece.empty())
        seedIfPending();
    // CR and LF are ordinary characters here, so the pass result is empty
    // only for an empty line: an empty result needs no fallback.
    if (!options.backwards) {
        characterPass(piece, options, target);
        return piece.size();
    }
    const char* passed = passBetweenSpaces(piece, options, false);
    return reverseWords(std::string_view(passed, piece.size()), lastPiece, target);
}

char* LineTransformer::passBetweenSpaces(std::string_view text, const ConvertOptions& options, bool wholeLines)
{
    const std::size_t needed = kernels::SpacesBeforeText + text.size() + kernels::SpacesAfterText;
    if (m_passBuffer.size() < needed)
        m_passBuffer.resize(needed);
    char* passed = m_passBuffer.data() + kernels::SpacesBeforeText;
    std::memset(passed - kernels::SpacesBeforeText, Space, kernels::SpacesBeforeText);
    if (wholeLines)
        characterPassByLine(text, options, passed);
    else
        characterPass(text, options, passed);
    // After the pass, which may write into the slack past its result.
    std::memset(passed + text.size(), Space, kernels::SpacesAfterText);
    return passed;
}

// Looked at 64 bytes at a time, as eight 8-byte words, each loaded into a
// register of its own (an array of them would go through the stack), then
// eight.
std::size_t LineTransformer::emptyLinesAtStart(std::string_view lines)
{
    constexpr std::uint64_t EightLineFeeds = 0x0a0a0a0a0a0a0a0au;
    static_assert(LineFeed == 0x0a);
    constexpr std::size_t WordSize = sizeof EightLineFeeds;
    constexpr std::size_t WordsAtOnce = 8;
    const auto differenceAt = [&lines](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, lines.data() + at, WordSize);
        return word ^ EightLineFeeds;
    };
    std::size_t length = 0;
    for (; length + WordsAtOnce * WordSize <= lines.size(); length += WordsAtOnce * WordSize) {
        std::uint64_t differences = 0;
        for (std::size_t word = 0; word < WordsAtOnce; ++word)
            differences |= differenceAt(length + word * WordSize);
        if (differences != 0)
            break;
    }
    while (length + WordSize <= lines.size() && differenceAt(length) == 0)
        length += WordSize;
    while (length < lines.size() && lines[length] == LineFeed)
        ++length;
    return length;
}

std::size_t LineTransformer::convertLines(std::string_view lines, const ConvertOptions& options, char* target)
{
    // An LF is a character the digit pass leaves alone.
    if (!options.zibblyCase && !options.backwards) {
        characterPass(lines, options, target);
        return lines.size();
    }
    std::size_t written = 0;
    while (!lines.empty()) {
        // An empty line comes out as it went in under every option, so a
        // run of them goes at once, spared the work of a line each.
        const std::size_t emptyLines = emptyLinesAtStart(lines);
        std::memcpy(target + written, lines.data(), emptyLines);
        written += emptyLines;
        lines.remove_prefix(emptyLines);
        if (lines.empty())
            break;
        const std::size_t length = batchLength(lines);
        written += convertBatch(lines.substr(0, length), options, target + written);
        lines.remove_prefix(length);
    }
    return written;
}

std::optional<std::size_t> LineTransformer::copyWithoutLineEndReturns(std::string_view lines, char* out)
{
    return kernels::activeKernels().dropLineEndReturns(lines, out);
}

std::size_t LineTransformer::copyWithLineEndReturns(std::string_view lines, char* out)
{
    return kernels::activeKernels().addLineEndReturns(lines, out);
}

std::size_t LineTransformer::convertBatch(std::string_view lines, const ConvertOptions& options, char* target)
{
    if (!options.backwards) {
        characterPassByLine(lines, options, target);
        return lines.size();
    }
    char* passed = passBetweenSpaces(lines, options, true);
    // The word reversal ends a line's last word at its LF as at a space,
    // and leaves every byte that is not a word's where it stood.
    bool someLineEndsInSpace = false;
    const std::span<const std::size_t> lineFeeds = lineFeedsFound();
    for (const std::size_t lineFeed : lineFeeds) {
        passed[lineFeed] = Space;
        someLineEndsInSpace |= lineFeed > 0 && lines[lineFeed - 1] == Space;
    }
    kernels::activeKernels().reverseWords(std::string_view(passed, lines.size()), target, m_recentWords);
    for (const std::size_t lineFeed : lineFeeds)
        target[lineFeed] = LineFeed;
    return someLineEndsInSpace ? dropLastSpaces(lines, lineFeeds, target) : lines.size();
}

void LineTransformer::characterPassByLine(std::string_view lines, const ConvertOptions& options, char* out)
{
    findLineFeeds(lines);
    // Without ZibblyCase no line needs a seed of its own.
    if (options.zibblyCase)
        zibblyPassByLine(lines, options.leetText, out);
    else
        characterPass(lines, options, out);
}

void LineTransformer::findLineFeeds(std::string_view lines)
{
    m_lineFeedCount = kernels::activeKernels().findLineFeeds(lines, m_lineFeeds);
}

std::span<const std::size_t> LineTransformer::lineFeedsFound() const
{
    return std::span(m_lineFeeds).first(m_lineFeedCount);
}

void LineTransformer::zibblyPassByLine(std::string_view lines, bool leetText, char* out)
{
    std::size_t start = 0;
    for (const std::size_t lineFeed : lineFeedsFound()) {
        // An empty line has no character to draw for: its LF goes as it is,
        // with no clock reading, as for an empty line alone.
        if (lineFeed == start) {
            out[start] = LineFeed;
        } else {
            m_random.seedFromClock();
            zibblyPass(lines.substr(start, lineFeed + 1 - start), leetText, out + start, start);
        }
        start = lineFeed + 1;
    }
}

void LineTransformer::characterPass(std::string_view line, const ConvertOptions& options, char* out)
{
    // The pass changes bytes but never their number.
    if (options.zibblyCase)
        zibblyPass(line, options.leetText, out);
    else if (options.leetText)
        kernels::digitPass(line, out);
    else if (!line.empty())
        std::memcpy(out, line.data(), line.size());
}

void LineTransformer::zibblyPass(std::string_view line, bool leetText, char* out, std::size_t readableBefore)
{
    std::uint32_t state = m_random.state();
    while (!line.empty()) {
        // A character takes a draw, so a stretch takes no more draws than it
        // has bytes.
        const std::size_t length = caseStretchLength(line);
        const char* flips = m_caseFlips.from(state, length);
        const std::size_t draws =
            kernels::activeKernels().casePass(line.substr(0, length), readableBefore, leetText, flips, out);
        state = m_caseFlips.stateAfter(draws);
        line.remove_prefix(length);
        out += length;
        readableBefore += length;
    }
    // The next line's draws carry on from here.
    m_random.seed(state);
}

std::size_t LineTransformer::caseStretchLength(std::string_view line)
{
    constexpr std::size_t Longest = CaseFlipTable::MaxDraws;
    if (line.size() <= Longest)
        return line.size();
    // A stretch ends before a byte that is not a continuation, as close to
    // the longest as can be; where the byte past the longest and the three
    // before it are all continuations, no character can span that end.
    std::size_t end = Longest;
    while (end > Longest - (utf8::LongestSequence - 1) && utf8::isContinuation(static_cast<unsigned char>(line[end])))
        --end;
    return utf8::isContinuation(static_cast<unsigned char>(line[end])) ? Longest : end;
}

std::size_t LineTransformer::reverseWords(std::string_view text, bool lineEnds, char* target)
{
    // Every run of spaces in front of a word is copied, every word reversed,
    // and the space that ends the last word is dropped. When the text ends in
    // spaces, its very last space is that end mark: "ab " gives "ba", and a
    // final run of two or more spaces keeps all but one ("ab   " gives
    // "ba  ", a line of two spaces one space).
    if (lineEnds && !text.empty() && text.back() == Space)
        text.remove_suffix(1);

    // Reversing words moves characters only within their word, so every
    // word lands where it stood. Most words of most lines are made of ASCII
    // and two-byte characters that each stand alone (Latin, Greek,
    // Cyrillic): those go a block of several words at a time. Of the rest,
    // most are short accented words or made of characters of one length
    // that each stand alone, and take a shortcut of their own; only the
    // others are walked cluster by cluster, and a short one walked once is
    // remembered, for when it comes again. The scan tells which shortcut
    // can apply: a word of characters of one length has no ASCII byte, a
    // short accented word has some (trying only that one spares accented
    // text a failed attempt and its mispredicted branches).
    kernels::activeKernels().reverseWords(text, target, m_recentWords);
    return text.size();
}

} // namespace quorbit
