// The SSSE3 kernel set's reversal of words whose letters carry marks (most
// words of Arabic with harakat, Devanagari or Thai, and Thai's phrases)
// and of Hangul written as jamo: a word whose characters are all two bytes
// long, or all three, reversed cluster by cluster by byte shuffles. For
// words with marks, the masks of the rows of 64 code points around the
// first character's tell, for every character at once, whether its key is
// a letter's, and whether it is a mark that joins the one before; for jamo,
// their classes. A word of up to two blocks is read as two, whatever its
// length, and has its characters' bytes gathered, a place a character, so
// that one block's work does for all of them; a longer one goes two blocks
// at a time from its end. Included inside the set's namespace, in its
// target region.
#pragma once

// The bit each value of a byte's low three bits picks, for a shuffle.
constexpr ByteBlock BitOfLowThree = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
constexpr ByteBlock FirstPlace = {0xFF};

// For a run of `count` characters (up to a block of them) whose clusters
// start where `starts` holds all ones (and at the first character, always;
// what it holds past the run counts for nothing): the place of the
// character that lands at each place when the run is reversed cluster by
// cluster. Each character's cluster runs from the last start at or before
// it to the next start after it, or the run's end. The character at place
// m lands where the character clusterStart + clusterEnd - 1 - m would in a
// plain mirror of the run (the start is counted from one): read the other
// way, the character at place q of the result comes from the one that
// place count - 1 - q gives.
inline ByteBlock clusterSources(ByteBlock starts, unsigned char count)
{
    const ByteBlock clusterStart = runningMax<1>((ByteIndexes + 1) & (starts | FirstPlace));
    const ByteBlock ends = (starts & ~FirstPlace) | equalTo(ByteIndexes, count);
    // The next end after each place, as the complement of the running
    // maximum of complements from the other end, moved down a place (all
    // ones past the last, which the minimum then caps at a block).
    const ByteBlock nextAfter = ~shifted<-1>(runningMax<-1>(~ByteIndexes & ends));
    const ByteBlock clusterEnd = minOf(nextAfter, ByteBlock {} + BlockSize);
    const ByteBlock from = clusterStart + clusterEnd - 2 - ByteIndexes;
    return lookUp(from, static_cast<unsigned char>(count - 1) - ByteIndexes);
}

// A word of up to two blocks of characters of `Width` bytes, a place for
// each character (sixteen of two bytes fit, ten of three): the
// characters' leads in one block, their second bytes in the next, and for
// three bytes their third in a third.
template <std::size_t Width>
using CharacterParts = std::array<ByteBlock, Width>;
using WordBlocks = std::array<ByteBlock, 2>;

// The shuffle that gathers the `Part`-th byte of each character from block
// `Block` of a word: that byte's place, or a zero where it lies in another.
template <std::size_t Width, std::size_t Part, std::size_t Block, std::size_t... Character>
constexpr ByteBlock gatheringOf(std::index_sequence<Character...>)
{
    constexpr auto placeOf = [](std::size_t character) {
        constexpr std::uint8_t Zero = 0x80;
        const std::size_t at = character * Width + Part;
        return at / BlockSize == Block ? static_cast<std::uint8_t>(at % BlockSize) : Zero;
    };
    return ByteBlock {placeOf(Character)...};
}
template <std::size_t Width, std::size_t Part, std::size_t Block>
constexpr ByteBlock Gathering = gatheringOf<Width, Part, Block>(std::make_index_sequence<BlockSize>());

template <std::size_t Width, std::size_t... Part>
inline CharacterParts<Width> partsOf(const WordBlocks& bytes, std::index_sequence<Part...>)
{
    return {(lookUp(bytes[0], Gathering<Width, Part, 0>) | lookUp(bytes[1], Gathering<Width, Part, 1>))...};
}
template <std::size_t Width>
inline CharacterParts<Width> partsOf(const WordBlocks& bytes)
{
    return partsOf<Width>(bytes, std::make_index_sequence<Width>());
}

// For each byte of block `Block` of a word of characters of `Width` bytes:
// its character's place, and which of its bytes it is.
template <std::size_t Width, std::size_t Block, std::size_t... Place>
constexpr ByteBlock characterOfByte(std::index_sequence<Place...>)
{
    return ByteBlock {static_cast<std::uint8_t>((Block * BlockSize + Place) / Width)...};
}
template <std::size_t Width, std::size_t Block, std::size_t... Place>
constexpr ByteBlock partOfByte(std::index_sequence<Place...>)
{
    return ByteBlock {static_cast<std::uint8_t>((Block * BlockSize + Place) % Width)...};
}
template <std::size_t Width, std::size_t Block>
constexpr ByteBlock CharacterOfByte = characterOfByte<Width, Block>(std::make_index_sequence<BlockSize>());
template <std::size_t Width, std::size_t Block>
constexpr ByteBlock PartOfByte = partOfByte<Width, Block>(std::make_index_sequence<BlockSize>());

// Reverses the word of `characters` characters of `Width` bytes whose
// blocks `bytes` holds, cluster by cluster as `starts` (a place a
// character) tells, into `target`. Both blocks are written whole.
template <std::size_t Width>
inline void reverseByCharacters(const WordBlocks& bytes, ByteBlock starts, unsigned char characters,
                                char* target)
{
    // The character at place q of the result is the one at place source[q]
    // of the word, whose bytes start `Width` times as far in.
    const ByteBlock source = clusterSources(starts, characters);
    ByteBlock sourceLead = source;
    for (std::size_t part = 1; part < Width; ++part)
        sourceLead += source;
    const auto bytesOf = [&](auto block) {
        return lookUpAcross(bytes, lookUp(sourceLead, CharacterOfByte<Width, block()>) + PartOfByte<Width, block()>);
    };
    storeBlock(target, bytesOf(std::integral_constant<std::size_t, 0>()));
    storeBlock(target + BlockSize, bytesOf(std::integral_constant<std::size_t, 1>()));
}

// Two rows' masks side by side, as a shuffle's table: bytes 0 to 7 the
// first row's, 8 to 15 the next's.
inline ByteBlock rowPairTable(std::uint64_t first, std::uint64_t next)
{
    return blockOf(_mm_set_epi64x(static_cast<long long>(next), static_cast<long long>(first)));
}

// How a word with marks is read: by the rows its characters may lie in,
// the one before its first character's, that one and the one after (a
// script's letters and marks mostly span two rows, and a word may start in
// either), as the plain and the joining masks, each as tables of two
// blocks; and by what every other character must share with the first:
// the byte that tells its row, less one (for the row before), and for
// characters of three bytes the lead.
template <std::size_t Width>
class MarkedReading
{
public:
    MarkedReading(const char* word, const grapheme::GraphemeRow& before, const grapheme::GraphemeRow& first,
                  const grapheme::GraphemeRow& after)
        : m_plain {rowPairTable(before.plain, first.plain), rowPairTable(after.plain, 0)}
        , m_joins {rowPairTable(before.joins, first.joins), rowPairTable(after.joins, 0)}
        , m_rowBefore(static_cast<unsigned char>(word[Width - 2] - 1))
        , m_lead(static_cast<unsigned char>(word[0]))
    {
    }

    // The first `characters` characters of `bytes` that start a cluster,
    // a place a character, into `starts`; false for a byte that is not of a
    // character of the rows, or a character of a key whose breaks are not
    // a letter's.
    bool startsOfCharacters(const WordBlocks& bytes, unsigned char characters, ByteBlock& starts) const
    {
        const CharacterParts<Width> parts = partsOf<Width>(bytes);
        const ByteBlock step = parts[Width - 2] - m_rowBefore;
        ByteBlock wellFormed = continuationsOf(parts[Width - 1]) & inRowWindow(step);
        if constexpr (Width == 3)
            wellFormed &= continuationsOf(parts[1]) & equalTo(parts[0], m_lead);
        const KeyBits bits = keyBitsOf(step, parts[Width - 1]);
        if (highBitMask(~(wellFormed & bits.plain) & belowSmall(ByteIndexes, characters)) != 0)
            return false;
        starts = ~bits.joins;
        return true;
    }

private:
    // What the rows tell of characters, each told by the step of its row
    // from the row before the first character's (0 to 2) and its last
    // byte, whose low six bits pick its bits in the row: whether its key is
    // a letter's, and whether it joins the one before, each as all ones.
    struct KeyBits
    {
        ByteBlock plain;
        ByteBlock joins;
    };

    KeyBits keyBitsOf(ByteBlock step, ByteBlock last) const
    {
        constexpr unsigned char LowThreeBits = 0x07;
        constexpr unsigned ByteOfRowShift = 3;
        const ByteBlock byteOfRow = shiftedBitsUp<ByteOfRowShift>(step) | ((last >> ByteOfRowShift) & LowThreeBits);
        const ByteBlock bit = lookUp(BitOfLowThree, last & LowThreeBits);
        const auto hasBit = [&](const std::array<ByteBlock, 2>& table) {
            return ~equalTo(lookUpAcross(table, byteOfRow) & bit, 0);
        };
        return {hasBit(m_plain), hasBit(m_joins)};
    }

    static ByteBlock inRowWindow(ByteBlock step)
    {
        constexpr unsigned char RowsInWindow = 3;
        return reinterpret_cast<ByteBlock>(step < RowsInWindow);
    }

    std::array<ByteBlock, 2> m_plain;
    std::array<ByteBlock, 2> m_joins;
    unsigned char m_rowBefore;
    unsigned char m_lead;
};

// How Hangul written as conjoining jamo (as Korean in decomposed form is)
// is read: U+1100 to U+11FF, E1 84 80 to E1 87 BF, the leading consonants,
// the vowels, then the trailing consonants. A jamo's class, numbered in
// that order, is told by its code point's low eight bits, and it joins the
// one before when its class is that one's or the next: within a syllable a
// leading consonant is followed by leading consonants or a vowel, a vowel
// by vowels or a trailing consonant, a trailing one by trailing ones.
// (What is told of the first character's joining is told as if a leading
// consonant came before it, and not used.)
class JamoReading
{
public:
    static constexpr unsigned FirstRow = 0x1100 >> 6;
    static constexpr unsigned Rows = 4;

    // As MarkedReading::startsOfCharacters(), for jamo.
    static bool startsOfCharacters(const WordBlocks& bytes, unsigned char characters, ByteBlock& starts)
    {
        const CharacterParts<Width> parts = partsOf<Width>(bytes);
        const ByteBlock wellFormed = isLead(parts[0]) & isSecond(parts[1]) & continuationsOf(parts[2]);
        if (highBitMask(~wellFormed & belowSmall(ByteIndexes, characters)) != 0)
            return false;
        const ByteBlock classes = classesOf(parts[1], parts[2]);
        starts = ~joinsOf(classes, shifted<1>(classes));
        return true;
    }

private:
    static constexpr std::size_t Width = 3;

    static ByteBlock isLead(ByteBlock bytes)
    {
        constexpr unsigned char Lead = 0xE1;
        return equalTo(bytes, Lead);
    }

    static ByteBlock isSecond(ByteBlock bytes)
    {
        constexpr unsigned char RowsBits = 0xFC; // the bits the four rows' second bytes share
        constexpr unsigned char FirstSecond = 0x84;
        return equalTo(bytes & RowsBits, FirstSecond);
    }

    // The classes of jamo, each told by its second byte and its last.
    static ByteBlock classesOf(ByteBlock seconds, ByteBlock lasts)
    {
        constexpr unsigned char LowSixBits = 0x3F;
        constexpr unsigned RowShift = 6;
        constexpr unsigned char FirstVowel = 0x60;
        constexpr unsigned char FirstTrailing = 0xA8;
        const ByteBlock low = shiftedBitsUp<RowShift>(seconds) | (lasts & LowSixBits);
        const auto atLeast = [&low](unsigned char first) { return reinterpret_cast<ByteBlock>(low >= first); };
        return ByteBlock {} - atLeast(FirstVowel) - atLeast(FirstTrailing);
    }

    static ByteBlock joinsOf(ByteBlock classes, ByteBlock classesBefore)
    {
        constexpr unsigned char StepAboveOne = 0xFE;
        return equalTo((classes - classesBefore) & StepAboveOne, 0);
    }
};

template <std::size_t Width, typename Reading>
bool reverseLongWord(std::string_view word, char* target, const Reading& reading);

// Reverses the word of `characters` characters of `Width` bytes at `word`,
// of up to two blocks, that `reading` reads, into `target`; false for one
// it refuses.
template <std::size_t Width, typename Reading>
inline bool reverseCharacters(const char* word, unsigned char characters, char* target, const Reading& reading)
{
    const WordBlocks bytes = {loadBlock(word), loadBlock(word + BlockSize)};
    ByteBlock starts;
    if (!reading.startsOfCharacters(bytes, characters, starts))
        return false;
    reverseByCharacters<Width>(bytes, starts, characters, target);
    return true;
}

// Reverses a word of characters of `Width` bytes that `reading` reads: up
// to two blocks gathered a place a character, a longer word in pieces. A
// word of one block is read and written as two all the same: whether a
// word fits one is as random as the lengths of words are, and once the
// scan no longer branches on it (see scanWord()), a branch here, which the
// processor mispredicts as often, measured dearer than the second block's
// work. The blocks are written whole: what lands past a piece is written
// again by the next, past the word again later, or in the target's slack.
// False, with the target written in part, for a word refused. Two blocks
// from the word's start are read.
template <std::size_t Width, typename Reading>
inline bool reverseJoined(std::string_view word, char* target, const Reading& reading)
{
    const std::size_t size = word.size();
    if (size % Width != 0)
        return false;
    if (size > 2 * BlockSize)
        return reverseLongWord<Width>(word, target, reading);
    const auto characters = static_cast<unsigned char>(size / Width);
    return reverseCharacters<Width>(word.data(), characters, target, reading);
}

// reverseJoined() for a word longer than two blocks, a piece at a time
// from its end: each piece is read with the characters before it as a
// window of two blocks that ends where the pieces done begin, and runs
// from the first cluster that starts in the window but at its first
// character (which may join one before it). The rest, from the word's
// start, comes last. Out of line: such words are few, and the common ones
// keep their registers.
template <std::size_t Width, typename Reading>
[[gnu::noinline]] bool reverseLongWord(std::string_view word, char* target, const Reading& reading)
{
    constexpr std::size_t WindowCharacters = 2 * BlockSize / Width;
    constexpr unsigned InWindowPastFirst = ((1u << WindowCharacters) - 1) & ~1u;
    std::size_t end = word.size();
    while (end > 2 * BlockSize) {
        const char* window = word.data() + end - WindowCharacters * Width;
        const WordBlocks bytes = {loadBlock(window), loadBlock(window + BlockSize)};
        ByteBlock starts;
        if (!reading.startsOfCharacters(bytes, WindowCharacters, starts))
            return false;
        const unsigned later = highBitMask(starts) & InWindowPastFirst;
        if (later == 0)
            return false;
        // Reversed, the piece comes out first: what the window holds before
        // it lands past it, and is written again by the next.
        const std::size_t pieceSize = (WindowCharacters - static_cast<std::size_t>(std::countr_zero(later))) * Width;
        reverseByCharacters<Width>(bytes, starts, WindowCharacters, target);
        target += pieceSize;
        end -= pieceSize;
    }
    return reverseJoined<Width>(word.substr(0, end), target, reading);
}

// Whether the character of `Width` bytes at `character`, of row `row`, is
// of a key whose breaks are a letter's.
template <std::size_t Width>
inline bool isPlain(const char* character, const grapheme::GraphemeRow& row)
{
    constexpr unsigned LowSixBits = 0x3F;
    return (row.plain >> (static_cast<unsigned char>(character[Width - 1]) & LowSixBits) & 1u) != 0;
}

// reverseMarkedWord() for characters of `Width` bytes, the first of which
// lies in row `firstRow` of the rows `rowOf` gives.
template <std::size_t Width, typename RowOf>
inline bool reverseMarkedWordIn(std::string_view word, char* target, unsigned firstRow, RowOf rowOf)
{
    const grapheme::GraphemeRow& first = rowOf(firstRow);
    // Most words of other kinds that come here (emoji sequences, most of
    // all) give themselves away by their first character; that and an
    // ill-formed first row end the try before any block is worked on.
    if (!isPlain<Width>(word.data(), first))
        return false;
    return reverseJoined<Width>(word, target,
                                MarkedReading<Width>(word.data(), rowOf(firstRow - 1), first, rowOf(firstRow + 1)));
}

// Reverses a word whose characters are all two bytes long, or all three,
// from the rows of 64 code points around the first character's, all of
// keys whose breaks are a letter's (every cluster is then a character and
// the marks that join it), or all conjoining jamo (every cluster is a
// syllable), as reverseJoined() does. False, with the target written in
// part, for any other word. Two blocks from the word's start are read (a
// longer word's own bytes too): the word, and the text or the spaces after
// it.
inline bool reverseMarkedWord(std::string_view word, char* target)
{
    if (word.empty())
        return false;
    const auto lead = static_cast<unsigned char>(word[0]);
    const auto second = static_cast<unsigned char>(word[1]);
    // The first row of either kind is never row 0 (C0, E0 80: ill-formed,
    // and so empty), so the row before it is a row too.
    if (lead >= utf8::FirstLeadOfTwo && lead < utf8::FirstLeadOfThree)
        return reverseMarkedWordIn<2>(word, target, lead - grapheme::FirstRowLeadOfTwo, grapheme::rowOfTwo);
    if (lead >= utf8::FirstLeadOfThree && lead < utf8::FirstLeadOfFour && utf8::isContinuation(second)) {
        const unsigned row = (lead - grapheme::FirstLeadOfThree) * grapheme::ContinuationValues
                           + (second - grapheme::FirstContinuation);
        if (row - JamoReading::FirstRow < JamoReading::Rows)
            return reverseJoined<3>(word, target, JamoReading {});
        return reverseMarkedWordIn<3>(word, target, row, grapheme::rowOfThree);
    }
    return false;
}
