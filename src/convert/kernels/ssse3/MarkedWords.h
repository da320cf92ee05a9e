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

// All ones at each continuation byte (10xxxxxx).
inline ByteBlock continuationsOf(ByteBlock bytes)
{
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char ContinuationBits = 0x80;
    return equalTo(bytes & TopTwoBits, ContinuationBits);
}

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

// What the rows of `rows` tell of characters, each told by the step of its
// row from the row before the first character's (0 to 2) and its last
// byte, whose low six bits pick the character's bits in its row: whether
// its key is a letter's, and whether it joins the character before, each
// as all ones.
struct KeyBits
{
    ByteBlock plain;
    ByteBlock joins;
};

inline KeyBits keyBitsOf(const RowWindow& rows, ByteBlock step, ByteBlock last)
{
    constexpr unsigned char LowThreeBits = 0x07;
    constexpr unsigned ByteOfRowShift = 3;
    const ByteBlock byteOfRow = shiftedBitsUp<ByteOfRowShift>(step) | ((last >> ByteOfRowShift) & LowThreeBits);
    const ByteBlock bit = lookUp(BitOfLowThree, last & LowThreeBits);
    return {~equalTo(lookUpAcross(rows.plain, byteOfRow) & bit, 0), ~equalTo(lookUpAcross(rows.joins, byteOfRow) & bit, 0)};
}

// Whether each step of `step` lies within the rows a RowWindow holds.
inline ByteBlock inRowWindow(ByteBlock step)
{
    constexpr unsigned char RowsInWindow = 3;
    return reinterpret_cast<ByteBlock>(step < RowsInWindow);
}

// Reads `size` bytes at `bytes` of a word of characters of `Width` bytes
// whose rows `rows` holds, into `joined`; false for a byte that is not of
// such a character, or a character of a key whose breaks are not a
// letter's.
template <std::size_t Width, std::size_t Blocks>
inline bool readMarkedWord(const char* bytesAt, std::size_t size, const RowWindow& rows,
                           JoinedWord<Width, Blocks>& joined)
{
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
        // first character's, by its lead (two bytes) or its second byte
        // (three). The step moves to each character's last byte.
        const ByteBlock step = bytes - rows.rowBefore;
        const ByteBlock stepAtLast = shiftedIn<1>(step, stepBefore);
        stepBefore = step;
        ByteBlock wellFormed = continuationsOf(bytes) | leads;
        wellFormed &= ~lasts | inRowWindow(stepAtLast);
        if constexpr (Width == 3)
            wellFormed &= ~leads | equalTo(bytes, rows.lead);
        const KeyBits bits = keyBitsOf(rows, stepAtLast, bytes);
        refused |= highBitMask(~(wellFormed & (bits.plain | ~lasts)) & inWord);
        joined.bytes[block] = bytes;
        joined.places[block] = places;
        joined.leads[block] = leads;
        joined.joins[block] = bits.joins & lasts;
    }
    return refused == 0;
}

// A word of more than one block and up to two, of characters of `Width`
// bytes, a place for each character (sixteen of two bytes fit, ten of
// three): the characters' leads in one block, their second bytes in the
// next, and for three bytes their third in a third. The rows are then read
// and the clusters found for all the characters at once, where the word's
// bytes would take two blocks each.
template <std::size_t Width>
using CharacterParts = std::array<ByteBlock, Width>;

// The shuffle that gathers the `Part`-th byte of each character from block
// `Block` of two: that byte's place, or a zero where it lies in the other.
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
inline CharacterParts<Width> partsOf(const std::array<ByteBlock, 2>& bytes, std::index_sequence<Part...>)
{
    return {(lookUp(bytes[0], Gathering<Width, Part, 0>) | lookUp(bytes[1], Gathering<Width, Part, 1>))...};
}

// For each byte of block `Block` of two, of a word of characters of
// `Width` bytes: its character's place, and which of its bytes it is.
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

// Reverses the word of `characters` characters whose two blocks `bytes`
// holds, cluster by cluster, into `target`, as reverseJoinedWord() does
// byte by byte: a cluster starts at the first character and at each that
// `starts` holds all ones for (those past the word count for nothing).
// Both blocks are written whole.
template <std::size_t Width>
inline void reverseByCharacters(const std::array<ByteBlock, 2>& bytes, ByteBlock starts, unsigned char characters,
                                char* target)
{
    const ByteBlock clusterStart = runningMax<1>((ByteIndexes + 1) & (starts | FirstPlace));
    const ByteBlock ends = (starts & ~FirstPlace) | equalTo(ByteIndexes, characters);
    const ByteBlock nextAtOrAfter = ~runningMax<-1>(~ByteIndexes & ends);
    const ByteBlock clusterEnd = minOf(shiftedDownIn<1>(nextAtOrAfter, ByteBlock {} + 0xFF), ByteBlock {} + BlockSize);
    const ByteBlock from = clusterStart + clusterEnd - 2 - ByteIndexes;
    // The character at place q of the result is the one at place source[q]
    // of the word, whose bytes start `Width` times as far in.
    const ByteBlock source = lookUp(from, static_cast<unsigned char>(characters - 1) - ByteIndexes);
    ByteBlock sourceLead = source;
    for (std::size_t part = 1; part < Width; ++part)
        sourceLead += source;
    storeBlock(target, lookUpAcross(bytes, lookUp(sourceLead, CharacterOfByte<Width, 0>) + PartOfByte<Width, 0>));
    storeBlock(target + BlockSize,
               lookUpAcross(bytes, lookUp(sourceLead, CharacterOfByte<Width, 1>) + PartOfByte<Width, 1>));
}

// reverseMarkedWord() for a word of more than one block and up to two, of
// characters of `Width` bytes, whose rows `rows` holds, its characters'
// parts gathered.
template <std::size_t Width>
inline bool reverseMarkedCharacters(const char* word, std::size_t size, char* target, const RowWindow& rows)
{
    const std::array<ByteBlock, 2> bytes = {loadBlock(word), loadBlock(word + BlockSize)};
    const CharacterParts<Width> parts = partsOf<Width>(bytes, std::make_index_sequence<Width>());
    const auto characters = static_cast<unsigned char>(size / Width);
    // Each character's row, as a step from the row before the first
    // character's, is told by its lead (two bytes) or its second byte
    // (three).
    const ByteBlock step = parts[Width - 2] - rows.rowBefore;
    ByteBlock wellFormed = continuationsOf(parts[Width - 1]) & inRowWindow(step);
    if constexpr (Width == 3)
        wellFormed &= continuationsOf(parts[1]) & equalTo(parts[0], rows.lead);
    const KeyBits bits = keyBitsOf(rows, step, parts[Width - 1]);
    if (highBitMask(~(wellFormed & bits.plain) & belowSmall(ByteIndexes, characters)) != 0)
        return false;
    reverseByCharacters<Width>(bytes, ~bits.joins, characters, target);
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
constexpr unsigned char JamoSecondBits = 0xFC; // which the four rows' second bytes share
constexpr unsigned char FirstJamoSecond = 0x84;

// The classes of jamo, each told by its second byte and its last.
inline ByteBlock jamoClassesOf(ByteBlock seconds, ByteBlock lasts)
{
    constexpr unsigned char LowSixBits = 0x3F;
    constexpr unsigned RowShift = 6;
    const ByteBlock low = shiftedBitsUp<RowShift>(seconds) | (lasts & LowSixBits);
    const auto atLeast = [&low](unsigned char first) { return reinterpret_cast<ByteBlock>(low >= first); };
    return ByteBlock {} - atLeast(FirstJamoVowel) - atLeast(FirstJamoTrailing);
}

// Whether each jamo of `classes` joins the one before, of `classesBefore`:
// when its class is that one's or the next.
inline ByteBlock jamoJoins(ByteBlock classes, ByteBlock classesBefore)
{
    constexpr unsigned char StepAboveOne = 0xFE;
    return equalTo((classes - classesBefore) & StepAboveOne, 0);
}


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
                                   | (SecondPlaces[block] & equalTo(bytes & JamoSecondBits, FirstJamoSecond))
                                   | (lasts & continuationsOf(bytes));
        refused |= highBitMask(~wellFormed & inWord);
        // At each last byte, the jamo's class.
        const ByteBlock classes = jamoClassesOf(shiftedIn<1>(bytes, bytesBefore), bytes);
        bytesBefore = bytes;
        const ByteBlock classOfBefore = shiftedIn<static_cast<int>(Width)>(classes, classesBefore);
        classesBefore = classes;
        joined.bytes[block] = bytes;
        joined.places[block] = places;
        joined.leads[block] = leads;
        joined.joins[block] = jamoJoins(classes, classOfBefore) & lasts;
    }
    return refused == 0;
}

// reverseJamoWord() for a word of more than one block and up to two, its
// characters' parts gathered.
inline bool reverseJamoCharacters(const char* word, std::size_t size, char* target)
{
    constexpr std::size_t Width = 3;
    const std::array<ByteBlock, 2> bytes = {loadBlock(word), loadBlock(word + BlockSize)};
    const CharacterParts<Width> parts = partsOf<Width>(bytes, std::make_index_sequence<Width>());
    const auto characters = static_cast<unsigned char>(size / Width);
    const ByteBlock wellFormed = equalTo(parts[0], JamoLead) & equalTo(parts[1] & JamoSecondBits, FirstJamoSecond)
                               & continuationsOf(parts[2]);
    if (highBitMask(~wellFormed & belowSmall(ByteIndexes, characters)) != 0)
        return false;
    const ByteBlock classes = jamoClassesOf(parts[1], parts[2]);
    reverseByCharacters<Width>(bytes, ~jamoJoins(classes, shifted<1>(classes)), characters, target);
    return true;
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
    if (word.size() > BlockSize && word.size() <= 2 * BlockSize)
        return word.size() % Width == 0 && reverseMarkedCharacters<Width>(word.data(), word.size(), target, rows);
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
        if (row - FirstJamoRow < JamoRows) {
            if (word.size() > BlockSize && word.size() <= 2 * BlockSize)
                return word.size() % 3 == 0 && reverseJamoCharacters(word.data(), word.size(), target);
            return reverseJoined<3>(word, target, [](const char* bytes, std::size_t size, auto& joined) {
                return readJamoWord(bytes, size, joined);
            });
        }
        return reverseMarkedWordIn<3>(word, target, row, grapheme::rowOfThree);
    }
    return false;
}
