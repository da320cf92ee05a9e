#include "LineTransformer.h"

#include "Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quorbit {

namespace {

constexpr char Space = ' ';
constexpr std::uint32_t ZibblyChoices = 3; // a draw of 0 upper-cases, 1 or 2 lower-case
constexpr unsigned char FirstNonAscii = 0x80;
constexpr std::size_t AsciiRun = 4; // characters drawn for at once
constexpr std::size_t WordWindow = 8; // bytes a short word is reversed in

using ByteTable = std::array<unsigned char, 256>;

constexpr unsigned char asciiUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

constexpr unsigned char asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Compares the upper-cased form with E, O, G and I in that order.
constexpr unsigned char leet(unsigned char c)
{
    switch (asciiUpper(c)) {
    case 'E': return '3';
    case 'O': return '0';
    case 'G': return '6';
    case 'I': return '1';
    default: return c;
    }
}

template <typename Map>
constexpr ByteTable makeTable(Map map)
{
    ByteTable table{};
    for (unsigned i = 0; i < table.size(); ++i)
        table[i] = map(static_cast<unsigned char>(i));
    return table;
}

constexpr ByteTable UpperTable = makeTable(asciiUpper);
constexpr ByteTable LowerTable = makeTable(asciiLower);
constexpr ByteTable LeetTable = makeTable(leet);
constexpr ByteTable LeetUpperTable = makeTable([](unsigned char c) { return leet(asciiUpper(c)); });
constexpr ByteTable LeetLowerTable = makeTable([](unsigned char c) { return leet(asciiLower(c)); });

std::uint64_t loadWindow(const char* bytes)
{
    std::uint64_t window = 0;
    std::memcpy(&window, bytes, sizeof window);
    return window;
}

// Flags (in its high bit) every byte of `window` that equals `byte`; the
// lowest flagged byte is always exact, higher ones may be false alarms.
std::uint64_t flagBytesEqualTo(std::uint64_t window, char byte)
{
    constexpr std::uint64_t EveryByte = 0x0101010101010101u;
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    const std::uint64_t zeroWhereEqual = window ^ (EveryByte * static_cast<unsigned char>(byte));
    return (zeroWhereEqual - EveryByte) & ~zeroWhereEqual & HighBits;
}

// Text made only of ASCII bytes can be reversed byte by byte, unless it
// holds a CR, which may pair with an LF into one user-perceived character.
bool isPlainAscii(std::string_view text)
{
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + WordWindow <= text.size(); i += WordWindow) {
        const std::uint64_t window = loadWindow(text.data() + i);
        if ((window & HighBits) != 0 || flagBytesEqualTo(window, '\r') != 0)
            return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= FirstNonAscii || text[i] == '\r')
            return false;
    }
    return true;
}

bool isAsciiRun(const char* bytes)
{
    std::uint32_t run = 0;
    static_assert(sizeof run == AsciiRun);
    std::memcpy(&run, bytes, sizeof run);
    return (run & 0x80808080u) == 0;
}

// Reverses the words of ASCII text in place of `target`, spaces copied.
// Works in eight-byte windows: `text` must have a window of spaces readable
// on either side, and `target` room for a window past its end.
void reverseAsciiWords(std::string_view text, char* target)
{
    static_assert(std::endian::native == std::endian::little);
    const char* source = text.data();
    std::size_t position = 0;
    while (position < text.size()) {
        if (source[position] == Space) {
            target[position++] = Space;
            continue;
        }
        std::size_t wordEnd = position;
        for (;;) {
            const std::uint64_t spaces = flagBytesEqualTo(loadWindow(source + wordEnd), Space);
            if (spaces != 0) {
                wordEnd += static_cast<std::size_t>(std::countr_zero(spaces) / 8);
                break;
            }
            wordEnd += WordWindow;
        }
        // A window ending inside the word, byte-swapped, holds its bytes in
        // reverse; whatever it carries past the word is overwritten later.
        for (std::size_t done = 0; done < wordEnd - position; done += WordWindow) {
            const std::uint64_t reversed = __builtin_bswap64(loadWindow(source + wordEnd - done - WordWindow));
            std::memcpy(target + position + done, &reversed, sizeof reversed);
        }
        position = wordEnd;
    }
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
    // no clock reading.
    if (options.zibblyCase)
        m_random.seedFromClock();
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
        if (static_cast<unsigned char>(unfinishedLine[length - 1]) < FirstNonAscii)
            return length;
    }
    return 0;
}

void LineTransformer::appendLinePiece(std::string_view piece, const ConvertOptions& options, std::string& out,
                                      bool lastPiece)
{
    // CR and LF are ordinary characters here, so the pass result is empty
    // only for an empty line: an empty result needs no fallback.
    if (!options.backwards) {
        appendCharacterPass(piece, options, out);
        return;
    }
    // The pass result sits between windows of spaces, so that the word
    // reversal may read whole windows beyond either end of the piece.
    m_passResult.assign(WordWindow, Space);
    appendCharacterPass(piece, options, m_passResult);
    m_passResult.append(WordWindow, Space);
    appendWordsReversed(std::string_view(m_passResult).substr(WordWindow, piece.size()), lastPiece, out);
}

void LineTransformer::appendCharacterPass(std::string_view line, const ConvertOptions& options,
                                          std::string& out)
{
    // The pass changes bytes but never their number.
    const std::size_t start = out.size();
    out.resize(start + line.size());
    char* target = out.data() + start;

    if (options.zibblyCase) {
        appendZibblyCase(line, options.leetText, target);
    } else if (options.leetText) {
        std::transform(line.begin(), line.end(), target, [](char c) {
            return static_cast<char>(LeetTable[static_cast<unsigned char>(c)]);
        });
    } else if (!line.empty()) {
        std::memcpy(target, line.data(), line.size());
    }
}

void LineTransformer::appendZibblyCase(std::string_view line, bool leetText, char* out)
{
    // Indexed by the draw, so the one-in-three choice costs no branch.
    const ByteTable* const tableByDraw[ZibblyChoices] = {
        leetText ? &LeetUpperTable : &UpperTable,
        leetText ? &LeetLowerTable : &LowerTable,
        leetText ? &LeetLowerTable : &LowerTable,
    };
    std::size_t i = 0;
    while (i < line.size()) {
        if (i + AsciiRun <= line.size() && isAsciiRun(line.data() + i)) {
            std::uint32_t draws[AsciiRun];
            m_random.drawFour(ZibblyChoices, draws);
            for (std::size_t k = 0; k < AsciiRun; ++k)
                out[i + k] = static_cast<char>((*tableByDraw[draws[k]])[static_cast<unsigned char>(line[i + k])]);
            i += AsciiRun;
            continue;
        }
        const auto byte = static_cast<unsigned char>(line[i]);
        const ByteTable& table = *tableByDraw[m_random.draw(ZibblyChoices)];
        if (byte < FirstNonAscii) {
            out[i] = static_cast<char>(table[byte]);
            ++i;
            continue;
        }
        // Any other character keeps its bytes but still takes its draw.
        const std::size_t length = std::max<std::size_t>(1, utf8::sequenceLength(line.substr(i)));
        std::memcpy(out + i, line.data() + i, length);
        i += length;
    }
}

void LineTransformer::appendWordsReversed(std::string_view text, bool lineEnds, std::string& out)
{
    // Every run of spaces in front of a word is copied, every word reversed,
    // and the space that ends the last word is dropped. When the text ends in
    // spaces, its very last space is that end mark: "ab " gives "ba", and a
    // final run of two or more spaces keeps all but one ("ab   " gives
    // "ba  ", a line of two spaces one space).
    if (lineEnds && !text.empty() && text.back() == Space)
        text.remove_suffix(1);

    // Reversing words moves characters only within their word, so every
    // word lands where it stood.
    const std::size_t start = out.size();
    out.resize(start + text.size() + WordWindow);
    char* target = out.data() + start;
    if (isPlainAscii(text))
        reverseAsciiWords(text, target);
    else
        reverseUnicodeWords(text, target);
    out.resize(start + text.size());
}

void LineTransformer::reverseUnicodeWords(std::string_view text, char* target)
{
    std::size_t position = 0;
    while (position < text.size()) {
        if (text[position] == Space) {
            target[position++] = Space;
            continue;
        }
        const std::size_t wordEnd = std::min(text.find(Space, position), text.size());
        const std::string_view word = text.substr(position, wordEnd - position);
        // Most words of most lines are ASCII even where the line is not:
        // such a word is reversed byte by byte.
        if (isPlainAscii(word))
            std::reverse_copy(word.begin(), word.end(), target + position);
        else
            reverseClusters(word, target + position);
        position = wordEnd;
    }
}

void LineTransformer::reverseClusters(std::string_view word, char* target)
{
    m_clusterEnds.clear();
    utf8::appendClusterEnds(word, m_clusterEnds);
    for (auto it = m_clusterEnds.rbegin(); it != m_clusterEnds.rend(); ++it) {
        const std::size_t clusterStart = std::next(it) == m_clusterEnds.rend() ? 0 : *std::next(it);
        const std::size_t length = *it - clusterStart;
        std::memcpy(target, word.data() + clusterStart, length);
        target += length;
    }
}

} // namespace quorbit
