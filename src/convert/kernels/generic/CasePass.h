// The case and digit passes and the search for line ends, written once:
// over the vector layer, the character blocks and the kernel set's case
// flips. Included inside a kernel set's namespace.
#pragma once

static_assert(CaseFlipBlock == BlockSize);

// The flips of `blocks` blocks of draws from `state` on into `flips`, and
// the states the blocks start from, and the one after them, into
// `blockStates`.
inline void caseFlipsAheadOf(std::uint32_t state, std::size_t blocks, char* flips, std::uint32_t* blockStates)
{
    for (std::size_t block = 0; block < blocks; ++block) {
        blockStates[block] = state;
        storeBlock(flips + block * BlockSize, asciiCaseFlips(state));
        state = ZibblyRandom::stateAfter(state, BlockSize);
    }
    blockStates[blocks] = state;
}

// The case pass on a line whose draws' flips `flips` holds (and a block
// past them), `readableBefore` bytes before it readable; returns the draws
// made.
[[gnu::always_inline]] inline std::size_t casePassOf(std::string_view line, std::size_t readableBefore,
                                                     bool leetText, const char* flips, char* out)
{
    const ByteTable& upperTable = leetText ? LeetUpperTable : UpperTable;
    const ByteTable& lowerTable = leetText ? LeetLowerTable : LowerTable;
    const std::size_t size = line.size();
    std::size_t i = 0;
    // The whole block is stored, cased or as it is; bytes past those
    // covered are not ASCII, so they keep their value until the next block
    // stores them again. Each block's flips are read from where the draws
    // made so far end.
    std::size_t drawn = 0;
    while (i < size) {
        // Mostly a block of ASCII; else, in most text, one of well-formed
        // characters, numbered at once.
        if (i + BlockSize <= size) {
            const ByteBlock bytes = loadBlock(line.data() + i);
            if (isAsciiBlock(line.data() + i)) {
                if (any(asciiLetters(bytes)))
                    storeCased(bytes, loadBlock(flips + drawn), leetText, out + i);
                else
                    storeBlock(out + i, bytes);
                drawn += BlockSize;
                i += BlockSize;
                continue;
            }
            DrawNumbers draws {};
            std::size_t characters = 0;
            if (const std::size_t covered = numberCharacters(bytes, draws, characters); covered > 0) {
                if (any(asciiLetters(bytes)))
                    storeCased(bytes, flipsOfCharacters(flips + drawn, draws), leetText, out + i);
                else
                    storeBlock(out + i, bytes);
                drawn += characters;
                i += covered;
                continue;
            }
        } else if (readableBefore + size >= BlockSize && caseLineEnd(line, i, leetText, flips, drawn, out)) {
            // A line shorter than a block too, read from the lines before
            // it: one word to a line is common enough.
            break;
        }
        // A run of other characters: one draw a character, ASCII or
        // not.
        std::size_t draws = 0;
        for (; i < size && draws < BlockSize; ++draws) {
            const auto byte = static_cast<unsigned char>(line[i]);
            if (byte < utf8::FirstNonAscii) {
                const bool upper = flips[drawn + draws] != 0;
                out[i++] = static_cast<char>((upper ? upperTable : lowerTable)[byte]);
                continue;
            }
            // Every character outside ASCII keeps its bytes.
            const std::size_t length = std::max<std::size_t>(1, utf8::sequenceLength(line.substr(i)));
            copyShort(line.data() + i, length, out + i);
            i += length;
        }
        drawn += draws;
    }
    return drawn;
}

// The digit pass alone: a block at a time, then byte by byte.
inline void digitPassOf(std::string_view line, char* out)
{
    std::size_t i = 0;
    for (; i + BlockSize <= line.size(); i += BlockSize)
        storeBlock(out + i, leetBlock(loadBlock(line.data() + i)));
    for (; i < line.size(); ++i)
        out[i] = static_cast<char>(LeetTable[static_cast<unsigned char>(line[i])]);
}

// The LFs of the bytes from `bytes` on, `size` of at most 64, a bit each.
inline std::uint64_t lineFeedBits(const char* bytes, std::size_t size)
{
    std::uint64_t feeds = 0;
    std::size_t at = 0;
    for (; at + BlockSize <= size; at += BlockSize)
        feeds |= std::uint64_t(maskOf(loadBlock(bytes + at), LineFeed)) << at;
    for (; at < size; ++at)
        feeds |= std::uint64_t(bytes[at] == LineFeed) << at;
    return feeds;
}

// As the search for line ends asks (see LineFeedSearch): where the LFs of
// `lines` are, 64 bytes at a time. Most lines are longer than that, so the
// first few offsets of each 64 bytes are written whether or not they hold
// as many LFs: a branch on each, which lines of every length take in no
// order the processor learns, cost more than the search.
inline std::size_t lineFeedsOf(std::string_view lines, std::vector<std::size_t>& lineFeeds)
{
    constexpr std::size_t ChunkSize = 64;
    constexpr int OffsetsWrittenAhead = 4;
    std::size_t found = 0;
    const auto note = [&](std::uint64_t feeds, std::size_t chunkStart) {
        if (lineFeeds.size() < found + ChunkSize)
            lineFeeds.resize(std::max(2 * lineFeeds.size(), found + ChunkSize));
        std::size_t* offsets = lineFeeds.data() + found;
        // Counted as written: a count of the bits is a call where the
        // build's baseline has no instruction for it.
        std::size_t count = 0;
        for (int k = 0; k < OffsetsWrittenAhead; ++k, feeds &= feeds - 1) {
            offsets[k] = chunkStart + static_cast<std::size_t>(std::countr_zero(feeds));
            count += feeds != 0 ? 1 : 0;
        }
        for (; feeds != 0; feeds &= feeds - 1)
            offsets[count++] = chunkStart + static_cast<std::size_t>(std::countr_zero(feeds));
        found += count;
    };
    std::size_t at = 0;
    for (; at + ChunkSize <= lines.size(); at += ChunkSize)
        note(lineFeedBits(lines.data() + at, ChunkSize), at);
    note(lineFeedBits(lines.data() + at, lines.size() - at), at);
    return found;
}

// As the adding of line ends' CRs asks (see LineEndReturnAdd): a half
// block at a time, a CR before each of its LFs, with no branch on how
// many it has or where they stand.
inline std::size_t withLineEndReturnsOf(std::string_view lines, char* out)
{
    constexpr unsigned HalfBits = BlockSize / 2;
    std::size_t copied = 0;
    std::size_t at = 0;
    for (; at + BlockSize <= lines.size(); at += BlockSize) {
        const ByteBlock bytes = loadBlock(lines.data() + at);
        const unsigned feeds = maskOf(bytes, LineFeed);
        copied += storeHalfWithReturnsBefore<0>(bytes, feeds, out + copied);
        copied += storeHalfWithReturnsBefore<1>(bytes, feeds >> HalfBits, out + copied);
    }
    for (; at < lines.size(); ++at) {
        if (lines[at] == LineFeed)
            out[copied++] = CarriageReturn;
        out[copied++] = lines[at];
    }
    return copied;
}

// As the drop of line ends' CRs asks (see LineEndReturnDrop): a block at a
// time, every block with one CR or none taken by the same shuffle, with no
// branch on where its CR stands; blocks of more CRs, as empty lines make,
// take one shuffle for each.
inline std::optional<std::size_t> withoutLineEndReturnsOf(std::string_view lines, char* out)
{
    constexpr unsigned PastBlock = 1u << BlockSize;
    std::size_t copied = 0;
    std::size_t at = 0;
    // A block with a byte after it, which is an LF where its last CR ends a
    // line.
    for (; at + BlockSize < lines.size(); at += BlockSize) {
        const ByteBlock bytes = loadBlock(lines.data() + at);
        const unsigned returns = maskOf(bytes, CarriageReturn);
        const unsigned feeds = maskOf(bytes, LineFeed) | (lines[at + BlockSize] == LineFeed ? PastBlock : 0);
        if (((returns << 1) & ~feeds) != 0)
            return std::nullopt;
        ByteBlock kept = withoutByteAt(bytes, static_cast<unsigned>(std::countr_zero(returns | PastBlock)));
        std::size_t dropped = returns != 0 ? 1 : 0;
        // Each later CR stands a place lower for every one dropped before.
        for (unsigned later = returns & (returns - 1); later != 0; later &= later - 1, ++dropped)
            kept = withoutByteAt(kept, static_cast<unsigned>(std::countr_zero(later)) - static_cast<unsigned>(dropped));
        storeBlock(out + copied, kept);
        copied += BlockSize - dropped;
    }
    for (; at < lines.size(); ++at) {
        if (lines[at] != CarriageReturn)
            out[copied++] = lines[at];
        else if (at + 1 == lines.size() || lines[at + 1] != LineFeed)
            return std::nullopt;
    }
    return copied;
}
