// Which characters of two and three bytes always break from their
// neighbours, found for every byte of a block at once by byte shuffles over
// tables made at compile time from the grapheme table. Included inside the
// SSSE3 kernel set's namespace, in its target region.
#pragma once

// Two-byte lead bytes that start only characters standing alone, as all
// ones: for leads C0 to CF and D0 to DF, by their low four bits.
constexpr unsigned LowFourBits = 0x0F;
constexpr unsigned LeadBit4 = 0x10;
template <unsigned FirstLead, std::size_t... Low>
constexpr ByteBlock alwaysBreakingLeadsFrom(std::index_sequence<Low...>)
{
    return ByteBlock {static_cast<std::uint8_t>(grapheme::startsOnlyAlwaysBreaking(FirstLead | Low) ? 0xFF : 0)...};
}
constexpr ByteBlock AlwaysBreakingLeadsC = alwaysBreakingLeadsFrom<0xC0>(std::make_index_sequence<BlockSize>());
constexpr ByteBlock AlwaysBreakingLeadsD = alwaysBreakingLeadsFrom<0xD0>(std::make_index_sequence<BlockSize>());

// Three-byte characters (leads E0 to EF) that stand alone, by their first
// two bytes, in two shuffles. The table of such pairs has a row of 64
// second bytes for each of the 16 leads, and few rows differ: the lead's
// low four bits pick a bit for its row, and the second byte's low four
// bits pick, in the table for its top two (of six), the bits of the rows
// that hold it. Leads past eight distinct rows would be refused, as those
// with no second byte at all are: slower, never wrong.
constexpr unsigned RowBits = 8;
constexpr unsigned SecondByteQuarters = 4;
using BlockTable = std::array<std::uint8_t, BlockSize>;
struct AlwaysBreakingPairTables
{
    BlockTable rowOfLead;                             // by the lead's low four bits
    std::array<BlockTable, SecondByteQuarters> rows; // by the second byte's low four bits
};
constexpr AlwaysBreakingPairTables alwaysBreakingPairTables()
{
    constexpr unsigned SecondBytes = 64;
    std::array<std::uint64_t, RowBits> distinctRows {};
    unsigned rowCount = 0;
    AlwaysBreakingPairTables tables {};
    for (unsigned low = 0; low < BlockSize; ++low) {
        std::uint64_t row = 0;
        for (unsigned second = 0; second < SecondBytes; ++second) {
            const auto lead = static_cast<unsigned char>(0xE0 | low);
            if (grapheme::startsOnlyAlwaysBreaking(lead, static_cast<unsigned char>(0x80 | second)))
                row |= std::uint64_t(1) << second;
        }
        unsigned index = 0;
        while (index < rowCount && distinctRows[index] != row)
            ++index;
        if (row == 0 || (index == rowCount && rowCount == RowBits))
            continue;
        if (index == rowCount)
            distinctRows[rowCount++] = row;
        tables.rowOfLead[low] = static_cast<std::uint8_t>(1u << index);
    }
    for (unsigned second = 0; second < SecondBytes; ++second) {
        for (unsigned index = 0; index < rowCount; ++index) {
            if ((distinctRows[index] >> second & 1u) != 0)
                tables.rows[second / BlockSize][second % BlockSize] |= static_cast<std::uint8_t>(1u << index);
        }
    }
    return tables;
}
// As blocks. (A constant block is built from its bytes: clang cannot yet
// bit_cast one at compile time.)
template <std::size_t... Index>
constexpr ByteBlock constantBlock(const BlockTable& table, std::index_sequence<Index...>)
{
    return ByteBlock {table[Index]...};
}
constexpr ByteBlock constantBlock(const BlockTable& table)
{
    return constantBlock(table, std::make_index_sequence<BlockSize>());
}
constexpr AlwaysBreakingPairTables AlwaysBreakingPairs = alwaysBreakingPairTables();
constexpr ByteBlock AlwaysBreakingPairRowOfLead = constantBlock(AlwaysBreakingPairs.rowOfLead);
constexpr std::array<ByteBlock, SecondByteQuarters> AlwaysBreakingPairRows = {
    constantBlock(AlwaysBreakingPairs.rows[0]), constantBlock(AlwaysBreakingPairs.rows[1]), constantBlock(AlwaysBreakingPairs.rows[2]),
    constantBlock(AlwaysBreakingPairs.rows[3])};
static_assert(!grapheme::startsOnlyAlwaysBreaking(0xE0, 0x9F) && !grapheme::startsOnlyAlwaysBreaking(0xED, 0xA0),
              "the pair table refuses overlong forms and surrogates");

// First two bytes of three after which all characters stand alone but a
// few in a row, by their third byte. Both pairs are common: the first
// holds the dashes, curly quotes and ellipsis of text in any script (and
// the zero-width joiners), the second the kana of Japanese (and the sound
// marks that combine with them).
struct MixedPairOfThree
{
    unsigned char lead;
    unsigned char second;
    unsigned char firstJoining; // the third bytes of those that do not stand alone
    unsigned char joiningCount;
};
constexpr MixedPairOfThree mixedPair(unsigned char lead, unsigned char second)
{
    MixedPairOfThree pair {lead, second, 0, 0};
    for (unsigned third = 0x80; third <= 0xBF; ++third) {
        const char32_t codePoint = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
        if (grapheme::alwaysBreaks(codePoint))
            continue;
        if (pair.joiningCount == 0)
            pair.firstJoining = static_cast<unsigned char>(third);
        if (third != pair.firstJoining + pair.joiningCount)
            return {}; // not in a row: the pair never qualifies
        ++pair.joiningCount;
    }
    return pair;
}
constexpr std::array<MixedPairOfThree, 2> MixedPairsOfThree = {mixedPair(0xE2, 0x80), mixedPair(0xE3, 0x82)};
static_assert(MixedPairsOfThree[0].joiningCount == 2 && MixedPairsOfThree[1].joiningCount == 2,
              "U+200C and U+200D, U+3099 and U+309A");

// The leads of the characters of two and of three bytes that stand alone
// and are well formed, as all ones, among the block's bytes: found from the
// block and the bytes that follow it, so that a character the block's end
// cuts is one as well.
struct AlwaysBreakingLeads
{
    ByteBlock ofTwo;
    ByteBlock ofThree;
};

// The leads of the three-byte characters that stand alone, of `leads`,
// whose second and third bytes are in `second` and `third`.
inline ByteBlock alwaysBreakingLeadsOfThree(ByteBlock bytes, ByteBlock second, ByteBlock third,
                                                          ByteBlock leads)
{
    constexpr unsigned QuarterShift = 4;
    constexpr unsigned char QuarterMask = SecondByteQuarters - 1;
    const ByteBlock quarter = (second >> QuarterShift) & QuarterMask;
    const ByteBlock secondLow = second & LowFourBits;
    ByteBlock rowsHolding {};
#pragma GCC unroll 4
    for (unsigned k = 0; k < SecondByteQuarters; ++k)
        rowsHolding |= lookUp(AlwaysBreakingPairRows[k], secondLow) & equalTo(quarter, static_cast<unsigned char>(k));
    ByteBlock alwaysBreaking = ~equalTo(rowsHolding & lookUp(AlwaysBreakingPairRowOfLead, bytes & LowFourBits), 0);
    for (const MixedPairOfThree& pair : MixedPairsOfThree) {
        const auto joining = reinterpret_cast<ByteBlock>(static_cast<ByteBlock>(third - pair.firstJoining)
                                                         < pair.joiningCount);
        alwaysBreaking |= equalTo(bytes, pair.lead) & equalTo(second, pair.second) & ~joining;
    }
    return leads & alwaysBreaking;
}


// The leads of a block's characters that stand alone, given the blocks of
// the bytes one and two places on from its own.
template <TextBytes Text>
inline AlwaysBreakingLeads alwaysBreakingLeadsOf(ByteBlock bytes, ByteBlock second,
                                                     [[maybe_unused]] ByteBlock third)
{
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char TopThreeBits = 0xE0;
    constexpr unsigned char TopFourBits = 0xF0;
    const ByteBlock lowBits = bytes & LowFourBits;
    const ByteBlock alwaysBreakingLead = where(reinterpret_cast<ByteBlock>((bytes & LeadBit4) != 0),
                                     lookUp(AlwaysBreakingLeadsD, lowBits), lookUp(AlwaysBreakingLeadsC, lowBits));
    const ByteBlock followed = continuationsOf(second);
    AlwaysBreakingLeads leads {equalTo(bytes & TopThreeBits, TopTwoBits) & alwaysBreakingLead & followed, ByteBlock {}};
    if constexpr (Text == TextBytes::UpToThree) {
        const ByteBlock leadsOfThree =
            equalTo(bytes & TopFourBits, TopThreeBits) & followed & continuationsOf(third);
        leads.ofThree = alwaysBreakingLeadsOfThree(bytes, second, third, leadsOfThree);
    }
    return leads;
}

// The characters of a block, of two or three bytes, that stand alone and
// are well formed: all ones on each of their bytes, and how far each byte
// moves to be back in order once its word's bytes are reversed (a lead
// lies then where its last continuation belongs, and the other way round;
// the middle byte of three stays). `before` holds the leads of the block
// before, whose characters may reach into this one.
struct AlwaysBreakingCharacters
{
    ByteBlock bytes;
    ByteBlock backInOrder;
};

template <TextBytes Text>
inline AlwaysBreakingCharacters alwaysBreakingCharactersOf(const AlwaysBreakingLeads& now, const AlwaysBreakingLeads& before)
{
    constexpr unsigned char Two = 2;
    const ByteBlock endsOfTwo = shiftedIn<1>(now.ofTwo, before.ofTwo);
    AlwaysBreakingCharacters alwaysBreaking {now.ofTwo | endsOfTwo, (now.ofTwo & 1) | endsOfTwo};
    if constexpr (Text == TextBytes::UpToThree) {
        const ByteBlock endsOfThree = shiftedIn<2>(now.ofThree, before.ofThree);
        alwaysBreaking.bytes |= now.ofThree | shiftedIn<1>(now.ofThree, before.ofThree) | endsOfThree;
        alwaysBreaking.backInOrder |= (now.ofThree & Two) | (endsOfThree & static_cast<unsigned char>(-Two));
    }
    return alwaysBreaking;
}

