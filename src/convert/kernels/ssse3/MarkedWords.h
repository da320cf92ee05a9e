// The SSSE3 kernel set's reversal of words whose letters carry marks (most
// words of Arabic with harakat, Devanagari or Thai): a word of up to two
// blocks whose characters are all two bytes long, or all three, from the
// rows of 64 code points around its first character's, reversed cluster by
// cluster at once by byte shuffles. The rows' masks tell, for every
// character at once, whether its key is a letter's, and whether it is a
// mark that joins the one before. Included inside the set's namespace, in
// its target region.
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
// the joining masks, each as tables of two blocks.
struct RowWindow
{
    std::array<ByteBlock, 2> plain;
    std::array<ByteBlock, 2> joins;
};

inline RowWindow rowWindowOf(const grapheme::GraphemeRow& before, const grapheme::GraphemeRow& first,
                             const grapheme::GraphemeRow& after)
{
    return {{rowPairTable(before.plain, first.plain), rowPairTable(after.plain, 0)},
            {rowPairTable(before.joins, first.joins), rowPairTable(after.joins, 0)}};
}

// A word of up to `Blocks` blocks, of characters of `Width` bytes, as the
// cluster reversal reads it: its bytes, each byte's place in the word, the
// leads of its characters, and the last byte of each character that joins
// the one before it, as all ones.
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

// Reverses the word of `size` bytes that `word` reads, cluster by cluster:
// a cluster starts at the word's first character and at the lead of every
// character that does not join; each byte's cluster runs from the last
// start at or before it to the next start after it, or the word's end.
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
        const ByteBlock after = block + 1 < Blocks ? word.joins[block + 1] : ByteBlock {};
        const ByteBlock joinsAtLead = shiftedDownIn<static_cast<int>(Width - 1)>(word.joins[block], after);
        const ByteBlock starts = word.leads[block] & ~joinsAtLead;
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
        // clusterEnd - 1 - m would in a plain mirror of the word (the start
        // is counted from one): read the other way, the byte at place q of
        // the result comes from the one that place size - 1 - q gives.
        from[block] = clusterStart[block] + clusterEnd[block] - 2 - places[block];
    }
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock mirror = static_cast<unsigned char>(size - 1) - places[block];
        storeBlock(target + block * BlockSize, lookUpAcross(word.bytes, lookUpAcross(from, mirror)));
    }
}

// reverseMarkedWord() for a word of `Blocks` blocks at most, of characters
// of `Width` bytes, whose rows `rows` holds.
template <std::size_t Width, std::size_t Blocks>
inline bool reverseMarkedWordOf(const char* word, std::size_t size, char* target, const RowWindow& rows)
{
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char ContinuationBits = 0x80;
    constexpr unsigned char LowThreeBits = 0x07;
    constexpr unsigned ByteOfRowShift = 3;
    constexpr unsigned char RowsInWindow = 3;
    if (size % Width != 0)
        return false;
    // Each character's row is told, as a step from the row before the first
    // character's (0 to 2), by its lead (two bytes) or its second byte
    // (three).
    const auto rowByte = static_cast<unsigned char>(word[Width - 2] - 1);
    const auto sizeByte = static_cast<unsigned char>(size);

    JoinedWord<Width, Blocks> joined;
    unsigned refused = 0;
    ByteBlock stepBefore {};
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock places = ByteIndexes + static_cast<unsigned char>(block * BlockSize);
        const ByteBlock bytes = loadBlock(word + block * BlockSize);
        const auto inWord = reinterpret_cast<ByteBlock>(places < sizeByte);
        const ByteBlock leads = LeadPlaces<Width>[block] & inWord;
        const ByteBlock lasts = LastPlaces<Width>[block] & inWord;
        // The step moves to each character's last byte, whose low six bits
        // pick the character's bits in its row.
        const ByteBlock step = bytes - rowByte;
        const ByteBlock stepAtLast = shiftedIn<1>(step, stepBefore);
        stepBefore = step;
        ByteBlock wellFormed = equalTo(bytes & TopTwoBits, ContinuationBits) | leads;
        wellFormed &= ~lasts | reinterpret_cast<ByteBlock>(stepAtLast < RowsInWindow);
        if constexpr (Width == 3)
            wellFormed &= ~leads | equalTo(bytes, static_cast<unsigned char>(word[0]));
        const ByteBlock byteOfRow = (stepAtLast << ByteOfRowShift) | ((bytes >> ByteOfRowShift) & LowThreeBits);
        const ByteBlock bit = lookUp(BitOfLowThree, bytes & LowThreeBits);
        const ByteBlock plain = ~equalTo(lookUpAcross(rows.plain, byteOfRow) & bit, 0);
        refused |= highBitMask(~(wellFormed & (plain | ~lasts)) & inWord);
        joined.bytes[block] = bytes;
        joined.places[block] = places;
        joined.leads[block] = leads;
        joined.joins[block] = ~equalTo(lookUpAcross(rows.joins, byteOfRow) & bit, 0) & lasts;
    }
    if (refused != 0)
        return false;
    reverseJoinedWord(joined, size, target);
    return true;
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

// reverseJamoWord() for a word of `Blocks` blocks at most. A jamo joins the
// one before when its class is that one's or the next: within a syllable a
// leading consonant is followed by leading consonants or a vowel, a vowel
// by vowels or a trailing consonant, a trailing one by trailing ones.
template <std::size_t Blocks>
inline bool reverseJamoWordOf(const char* word, std::size_t size, char* target)
{
    constexpr std::size_t Width = 3;
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char ContinuationBits = 0x80;
    constexpr unsigned char SecondBitsOfRows = 0xFC; // which the four rows share
    constexpr unsigned char FirstJamoSecond = 0x84;
    constexpr unsigned char LowSixBits = 0x3F;
    constexpr unsigned RowShift = 6;
    constexpr unsigned char StepAboveOne = 0xFE; // class steps of 0 and 1 join
    if (size % Width != 0)
        return false;
    const auto sizeByte = static_cast<unsigned char>(size);
    constexpr std::array<ByteBlock, 2> SecondPlaces = {PlacesOfPart<Width, 1, 0>, PlacesOfPart<Width, 1, 1>};

    JoinedWord<Width, Blocks> joined;
    unsigned refused = 0;
    ByteBlock bytesBefore {};
    ByteBlock classesBefore {};
    for (std::size_t block = 0; block < Blocks; ++block) {
        const ByteBlock places = ByteIndexes + static_cast<unsigned char>(block * BlockSize);
        const ByteBlock bytes = loadBlock(word + block * BlockSize);
        const auto inWord = reinterpret_cast<ByteBlock>(places < sizeByte);
        const ByteBlock leads = LeadPlaces<Width>[block] & inWord;
        const ByteBlock lasts = LastPlaces<Width>[block] & inWord;
        const ByteBlock wellFormed = (leads & equalTo(bytes, JamoLead))
                                   | (SecondPlaces[block] & equalTo(bytes & SecondBitsOfRows, FirstJamoSecond))
                                   | (lasts & equalTo(bytes & TopTwoBits, ContinuationBits));
        refused |= highBitMask(~wellFormed & inWord);
        // At each last byte, the code point's low eight bits, and its class.
        const ByteBlock secondAtLast = shiftedIn<1>(bytes, bytesBefore);
        bytesBefore = bytes;
        const ByteBlock low = (secondAtLast << RowShift) | (bytes & LowSixBits);
        const auto atLeast = [&low](unsigned char first) { return reinterpret_cast<ByteBlock>(low >= first); };
        const ByteBlock classes = ByteBlock {} - atLeast(FirstJamoVowel) - atLeast(FirstJamoTrailing);
        const ByteBlock classOfBefore = shiftedIn<static_cast<int>(Width)>(classes, classesBefore);
        classesBefore = classes;
        joined.bytes[block] = bytes;
        joined.places[block] = places;
        joined.leads[block] = leads;
        joined.joins[block] = equalTo((classes - classOfBefore) & StepAboveOne, 0) & lasts;
    }
    if (refused != 0)
        return false;
    reverseJoinedWord(joined, size, target);
    return true;
}

// Reverses a word of up to two blocks of conjoining jamo alone, syllable
// by syllable, as reverseMarkedWord() does words with marks. False, with
// nothing written, for any other word.
inline bool reverseJamoWord(std::string_view word, char* target)
{
    return word.size() <= BlockSize ? reverseJamoWordOf<1>(word.data(), word.size(), target)
                                    : reverseJamoWordOf<2>(word.data(), word.size(), target);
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
    // Most words of other kinds that come here (Hangul jamo, emoji
    // sequences) give themselves away by their first character; that and
    // an ill-formed first row end the try before any block is worked on.
    if (!isPlain<Width>(word.data(), first))
        return false;
    const RowWindow rows = rowWindowOf(rowOf(firstRow - 1), first, rowOf(firstRow + 1));
    return word.size() <= BlockSize ? reverseMarkedWordOf<Width, 1>(word.data(), word.size(), target, rows)
                                    : reverseMarkedWordOf<Width, 2>(word.data(), word.size(), target, rows);
}

// Reverses a word of at most two blocks whose characters are all two bytes
// long, or all three, from the rows of 64 code points around the first
// character's, all of keys whose breaks are a letter's: every cluster is
// then a character and the marks that join it. The word's blocks are
// written whole: what lands past the word is written again later, or lands
// in the target's slack. False, with nothing written, for any other word.
// Up to two blocks from the word's start are read, at most a block past
// its end: the text, or the spaces after it.
inline bool reverseMarkedWord(std::string_view word, char* target)
{
    const std::size_t size = word.size();
    if (size == 0 || size > 2 * BlockSize)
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
            return reverseJamoWord(word, target);
        return reverseMarkedWordIn<3>(word, target, row, grapheme::rowOfThree);
    }
    return false;
}
