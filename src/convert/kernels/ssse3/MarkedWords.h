// The SSSE3 kernel set's reversal of words whose letters carry marks (most
// words of Arabic with harakat, Devanagari or Thai) and of Hangul written
// as jamo: a word whose characters are all two bytes long, or all three,
// reversed cluster by cluster by byte shuffles, two blocks at once. For
// words with marks, the masks of the rows of 64 code points around the
// first character's tell, for every character at once, whether its key is
// a letter's, and whether it is a mark that joins the one before; for jamo,
// their classes. Included inside the set's namespace, in its target region.
#pragma once

// Every place of a block that holds the `Part`-th byte of a character, in
// a word of characters of `Width` bytes of which the block is the
// `Block`-th, as all ones.
template <std::size_t Width, std::size_t Part, std::size_t Block, std::size_t... Index>
constexpr ByteBlock placesOfPart(std::index_sequence<Index...>)
{
    return ByteBlock {static_cast<std::uint8_t>((Block * BlockSize + Index) % Width == Part ? 0xFF : 0)...};
}
template <std::size_t Width, std::size_t Part, std::size_t Block>
constexpr ByteBlock PlacesOfPart = placesOfPart<Width, Part, Block>(std::make_index_sequence<BlockSize>());

// The bit each value of a byte's low three bits picks, for a shuffle.
constexpr ByteBlock BitOfLowThree = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
constexpr ByteBlock FirstPlace = {0xFF};

// The block `now` moved `Bytes` places down (toward its start), the first
// bytes of the block after it, `after`, moved in.
template <int Bytes>
inline ByteBlock shiftedDownIn(ByteBlock now, ByteBlock after)
{
    return blockOf(_mm_alignr_epi8(vectorOf(after), vectorOf(now), Bytes));
}

// Two rows' masks side by side, as a shuffle's table: bytes 0 to 7 the
// first row's, 8 to 15 the next's.
inline ByteBlock rowPairTable(std::uint64_t first, std::uint64_t next)
{
    return blockOf(_mm_set_epi64x(static_cast<long long>(next), static_cast<long long>(first)));
}

// The rows a marked word's characters may lie in: the one before its first
// character's, that one and the one after (a script's letters and marks
// mostly span two rows, and a word may start in either), as the plain and
// the joining masks, each as tables of two blocks; and what every other
// character must share with the first: the byte that tells its row, less
// one (for the row before), and for characters of three bytes the lead.
struct RowWindow
{
    std::array<ByteBlock, 2> plain;
    std::array<ByteBlock, 2> joins;
    unsigned char rowBefore;
    unsigned char lead;
};

template <std::size_t Width>
inline RowWindow rowWindowOf(const char* word, const grapheme::GraphemeRow& before,
                             const grapheme::GraphemeRow& first, const grapheme::GraphemeRow& after)
{
    return {{rowPairTable(before.plain, first.plain), rowPairTable(after.plain, 0)},
            {rowPairTable(before.joins, first.joins), rowPairTable(after.joins, 0)},
            static_cast<unsigned char>(word[Width - 2] - 1),
            static_cast<unsigned char>(word[0])};
}

// Up to `Blocks` blocks of a word of characters of `Width` bytes, as the
// cluster reversal reads them: their bytes, each byte's place, the leads
// of the characters, and the last byte of each character that joins the
// one before it, as all ones.
template <std::size_t Width, std::size_t Blocks>
struct JoinedWord
{
    using Text = std::array<ByteBlock, Blocks>;
    Text bytes;
    Text places;
    Text leads;
    Text joins;
};

// The places of a word's characters' leads and last bytes, block by block.
template <std::size_t Width>
constexpr std::array<ByteBlock, 2> LeadPlaces = {PlacesOfPart<Width, 0, 0>, PlacesOfPart<Width, 0, 1>};
template <std::size_t Width>
constexpr std::array<ByteBlock, 2> LastPlaces = {PlacesOfPart<Width, Width - 1, 0>, PlacesOfPart<Width, Width - 1, 1>};

// The leads of the characters of a block of `word` that do not join the
// one before.
template <std::size_t Width, std::size_t Blocks>
inline ByteBlock clusterStartsIn(const JoinedWord<Width, Blocks>& word, std::size_t block)
{
    const ByteBlock after = block + 1 < Blocks ? word.joins[block + 1] : ByteBlock {};
    return word.leads[block] & ~shiftedDownIn<static_cast<int>(Width - 1)>(word.joins[block], after);
}

// Reverses the `size` bytes that `word` reads, cluster by cluster, into
// `target`: a cluster starts at the first character and at the lead of
// every character that does not join; each byte's cluster runs from the
// last start at or before it to the next start after it, or `size`.
template <std::size_t Width, std::size_t Blocks>
inline void reverseJoinedWord(const JoinedWord<Width, Blocks>& word, std::size_t size, char* target)
{
    using Text = typename JoinedWord<Width, Blocks>::Text;
    const auto sizeByte = static_cast<unsigned char>(size);
    const Text& places = word.places;
    Text clusterStart;
    Text clusterEnd;
    Text nextAtOrAfter;
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock starts = clusterStartsIn(word, block);
        const ByteBlock first = block == 0 ? FirstPlace : ByteBlock {};
        clusterStart[block] = runningMax<1>((places[block] + 1) & (starts | first));
        if (block > 0)
            clusterStart[block] = maxOf(clusterStart[block], lookUp(clusterStart[block - 1], EveryLastPlace));
        const ByteBlock ends = (starts & ~first) | equalTo(places[block], sizeByte);
        nextAtOrAfter[block] = ~runningMax<-1>(~places[block] & ends);
    }
    for (std::size_t block = Blocks; block-- > 0;) {
        if (block + 1 < Blocks)
            nextAtOrAfter[block] = minOf(nextAtOrAfter[block], lookUp(nextAtOrAfter[block + 1], ByteBlock {}));
    }
    Text from;
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock above = block + 1 < Blocks ? nextAtOrAfter[block + 1] : ByteBlock {} + 0xFF;
        clusterEnd[block] = minOf(shiftedDownIn<1>(nextAtOrAfter[block], above),
                                  ByteBlock {} + static_cast<unsigned char>(Blocks * BlockSize));
        // The byte at place m lands where the byte clusterStart +
        // clusterEnd - 1 - m would in a plain mirror of the bytes (the
        // start is counted from one): read the other way, the byte at place
        // q of the result comes from the one that place size - 1 - q gives.
        from[block] = clusterStart[block] + clusterEnd[block] - 2 - places[block];
    }
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock mirror = static_cast<unsigned char>(size - 1) - places[block];
        storeBlock(target + block * BlockSize, lookUpAcross(word.bytes, lookUpAcross(from, mirror)));
    }
}

// Reverses the `size` bytes from `word` on, of up to `Blocks` blocks, that
// `read(bytes, size, joined)` reads into a JoinedWord `joined`, into
// `target`; false for bytes it refuses.
template <std::size_t Width, std::size_t Blocks, typename Read>
inline bool reverseJoinedBlocks(const char* word, std::size_t size, char* target, const Read& read)
{
    JoinedWord<Width, Blocks> joined;
    if (!read(word, size, joined))
        return false;
    reverseJoinedWord(joined, size, target);
    return true;
}

// reverseJoined() for a word longer than two blocks, a piece at a time
// from its end: each piece is read with the bytes before it as a window of
// two blocks that ends where the pieces done begin, and runs from the
// first cluster that starts in the window but at its first character
// (which may join one before it). The rest, from the word's start, comes
// last. Out of line: such words are few, and the common ones keep their
// registers.
template <std::size_t Width, typename Read>
[[gnu::noinline]] bool reverseLongJoinedWord(std::string_view word, char* target, const Read read)
{
    constexpr std::size_t Blocks = 2;
    constexpr std::size_t WindowSize = Blocks * BlockSize / Width * Width;
    constexpr unsigned FirstCharacterBits = (1u << Width) - 1;
    std::size_t end = word.size();
    while (end > Blocks * BlockSize) {
        JoinedWord<Width, Blocks> joined;
        if (!read(word.data() + end - WindowSize, WindowSize, joined))
            return false;
        const unsigned starts = (highBitMask(clusterStartsIn(joined, 0))
                                 | highBitMask(clusterStartsIn(joined, 1)) << BlockSize)
                              & ~FirstCharacterBits;
        if (starts == 0)
            return false;
        // Reversed, the piece comes out first: what the window holds before
        // it lands past it, and is written again by the next.
        const auto first = static_cast<std::size_t>(std::countr_zero(starts));
        reverseJoinedWord(joined, WindowSize, target);
        target += WindowSize - first;
        end -= WindowSize - first;
    }
    return end <= BlockSize ? reverseJoinedBlocks<Width, 1>(word.data(), end, target, read)
                            : reverseJoinedBlocks<Width, 2>(word.data(), end, target, read);
}

// Reverses a word of characters of `Width` bytes that `read(bytes, size,
// joined)` reads into a JoinedWord `joined` of one block or two, false for
// bytes it refuses: a word of up to two blocks at once, a longer one in
// pieces. The blocks are written whole: what lands past a piece is written
// again by the next, past the word again later, or in the target's slack.
// False, with the target written in part, for a word refused. Up to two
// blocks from the word's start are read.
template <std::size_t Width, typename Read>
inline bool reverseJoined(std::string_view word, char* target, const Read& read)
{
    const std::size_t size = word.size();
    if (size % Width != 0)
        return false;
    if (size <= BlockSize)
        return reverseJoinedBlocks<Width, 1>(word.data(), size, target, read);
    if (size <= 2 * BlockSize)
        return reverseJoinedBlocks<Width, 2>(word.data(), size, target, read);
    return reverseLongJoinedWord<Width>(word, target, read);
}

// Reads `size` bytes at `bytes` of a word of characters of `Width` bytes
// whose rows `rows` holds, into `joined`; false for a byte that is not of
// such a character, or a character of a key whose breaks are not a
// letter's.
template <std::size_t Width, std::size_t Blocks>
inline bool readMarkedWord(const char* bytesAt, std::size_t size, const RowWindow& rows,
                           JoinedWord<Width, Blocks>& joined)
{
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char ContinuationBits = 0x80;
    constexpr unsigned char LowThreeBits = 0x07;
    constexpr unsigned ByteOfRowShift = 3;
    constexpr unsigned char RowsInWindow = 3;
    const auto sizeByte = static_cast<unsigned char>(size);
    unsigned refused = 0;
    ByteBlock stepBefore {};
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock places = ByteIndexes + static_cast<unsigned char>(block * BlockSize);
        const ByteBlock bytes = loadBlock(bytesAt + block * BlockSize);
        const ByteBlock inWord = belowSmall(places, sizeByte);
        const ByteBlock leads = LeadPlaces<Width>[block] & inWord;
        const ByteBlock lasts = LastPlaces<Width>[block] & inWord;
        // Each character's row is told, as a step from the row before the
        // first character's (0 to 2), by its lead (two bytes) or its
        // second byte (three). The step moves to each character's last
        // byte, whose low six bits pick the character's bits in its row.
        const ByteBlock step = bytes - rows.rowBefore;
        const ByteBlock stepAtLast = shiftedIn<1>(step, stepBefore);
        stepBefore = step;
        ByteBlock wellFormed = equalTo(bytes & TopTwoBits, ContinuationBits) | leads;
        wellFormed &= ~lasts | reinterpret_cast<ByteBlock>(stepAtLast < RowsInWindow);
        if constexpr (Width == 3)
            wellFormed &= ~leads | equalTo(bytes, rows.lead);
        const ByteBlock byteOfRow = shiftedBitsUp<ByteOfRowShift>(stepAtLast) | ((bytes >> ByteOfRowShift) & LowThreeBits);
        const ByteBlock bit = lookUp(BitOfLowThree, bytes & LowThreeBits);
        const ByteBlock plain = ~equalTo(lookUpAcross(rows.plain, byteOfRow) & bit, 0);
        refused |= highBitMask(~(wellFormed & (plain | ~lasts)) & inWord);
        joined.bytes[block] = bytes;
        joined.places[block] = places;
        joined.leads[block] = leads;
        joined.joins[block] = ~equalTo(lookUpAcross(rows.joins, byteOfRow) & bit, 0) & lasts;
    }
    return refused == 0;
}

// Hangul written as conjoining jamo (as Korean in decomposed form is):
// U+1100 to U+11FF, E1 84 80 to E1 87 BF, the leading consonants, the
// vowels, then the trailing consonants. A jamo's class, numbered in that
// order, is told by its code point's low eight bits.
constexpr unsigned char JamoLead = 0xE1;
constexpr unsigned FirstJamoRow = 0x1100 >> 6;
constexpr unsigned JamoRows = 4;
constexpr unsigned char FirstJamoVowel = 0x60;
constexpr unsigned char FirstJamoTrailing = 0xA8;

// Reads `size` bytes at `bytes` of a word of conjoining jamo alone into
// `joined`; false for any other byte. A jamo joins the one before when its
// class is that one's or the next: within a syllable a leading consonant
// is followed by leading consonants or a vowel, a vowel by vowels or a
// trailing consonant, a trailing one by trailing ones. (What is told of the
// first character's joining is told as if a leading consonant came before
// it, and not used.)
template <std::size_t Blocks>
inline bool readJamoWord(const char* bytesAt, std::size_t size, JoinedWord<3, Blocks>& joined)
{
    constexpr std::size_t Width = 3;
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char ContinuationBits = 0x80;
    constexpr unsigned char SecondBitsOfRows = 0xFC; // which the four rows share
    constexpr unsigned char FirstJamoSecond = 0x84;
    constexpr unsigned char LowSixBits = 0x3F;
    constexpr unsigned RowShift = 6;
    constexpr unsigned char StepAboveOne = 0xFE; // class steps of 0 and 1 join
    constexpr std::array<ByteBlock, 2> SecondPlaces = {PlacesOfPart<Width, 1, 0>, PlacesOfPart<Width, 1, 1>};
    const auto sizeByte = static_cast<unsigned char>(size);
    unsigned refused = 0;
    ByteBlock bytesBefore {};
    ByteBlock classesBefore {};
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock places = ByteIndexes + static_cast<unsigned char>(block * BlockSize);
        const ByteBlock bytes = loadBlock(bytesAt + block * BlockSize);
        const ByteBlock inWord = belowSmall(places, sizeByte);
        const ByteBlock leads = LeadPlaces<Width>[block] & inWord;
        const ByteBlock lasts = LastPlaces<Width>[block] & inWord;
        const ByteBlock wellFormed = (leads & equalTo(bytes, JamoLead))
                                   | (SecondPlaces[block] & equalTo(bytes & SecondBitsOfRows, FirstJamoSecond))
                                   | (lasts & equalTo(bytes & TopTwoBits, ContinuationBits));
        refused |= highBitMask(~wellFormed & inWord);
        // At each last byte, the code point's low eight bits, and its class.
        const ByteBlock secondAtLast = shiftedIn<1>(bytes, bytesBefore);
        bytesBefore = bytes;
        const ByteBlock low = shiftedBitsUp<RowShift>(secondAtLast) | (bytes & LowSixBits);
        const auto atLeast = [&low](unsigned char first) { return reinterpret_cast<ByteBlock>(low >= first); };
        const ByteBlock classes = ByteBlock {} - atLeast(FirstJamoVowel) - atLeast(FirstJamoTrailing);
        const ByteBlock classOfBefore = shiftedIn<static_cast<int>(Width)>(classes, classesBefore);
        classesBefore = classes;
        joined.bytes[block] = bytes;
        joined.places[block] = places;
        joined.leads[block] = leads;
        joined.joins[block] = equalTo((classes - classOfBefore) & StepAboveOne, 0) & lasts;
    }
    return refused == 0;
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
    const RowWindow rows = rowWindowOf<Width>(word.data(), rowOf(firstRow - 1), first, rowOf(firstRow + 1));
    return reverseJoined<Width>(word, target, [&rows](const char* bytes, std::size_t size, auto& joined) {
        return readMarkedWord(bytes, size, rows, joined);
    });
}

// Reverses a word whose characters are all two bytes long, or all three,
// from the rows of 64 code points around the first character's, all of
// keys whose breaks are a letter's (every cluster is then a character and
// the marks that join it), or all conjoining jamo (every cluster is a
// syllable), as reverseJoined() does. False, with the target written in
// part, for any other word. Up to two blocks from the word's start are
// read, at most a block past its end: the text, or the spaces after it.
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
        if (row - FirstJamoRow < JamoRows)
            return reverseJoined<3>(word, target, [](const char* bytes, std::size_t size, auto& joined) {
                return readJamoWord(bytes, size, joined);
            });
        return reverseMarkedWordIn<3>(word, target, row, grapheme::rowOfThree);
    }
    return false;
}
