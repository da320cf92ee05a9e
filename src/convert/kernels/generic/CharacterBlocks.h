// What the case and digit passes do to a block: the letters, the digits,
// the characters and the draws they take. Over the vector layer, after the
// kernel set's highBitMask(); included inside a kernel set's namespace.
#pragma once

// The digit pass on a block: as LeetTable, sixteen bytes at once. Only E
// and e fold to e under the case bit, and so on for O, G and I.
inline ByteBlock leetBlock(ByteBlock bytes)
{
    const ByteBlock folded = bytes | CaseBit;
    bytes = where(equalTo(folded, 'e'), ByteBlock {} + '3', bytes);
    bytes = where(equalTo(folded, 'o'), ByteBlock {} + '0', bytes);
    bytes = where(equalTo(folded, 'g'), ByteBlock {} + '6', bytes);
    return where(equalTo(folded, 'i'), ByteBlock {} + '1', bytes);
}

// Which draw each byte of a block takes: the k-th character's, counting
// from 1 at the block's start. A block, as the shuffle that moves each
// character's flip to its bytes takes it.
using DrawNumbers = ByteBlock;

static_assert(utf8::LeadRules[0xC0].length == 0 && utf8::LeadRules[0xC1].length == 0
              && utf8::LeadRules[0xE0].secondLow == 0xA0 && utf8::LeadRules[0xED].secondHigh == 0x9F
              && utf8::LeadRules[0xF0].secondLow == 0x90 && utf8::LeadRules[0xF4].secondHigh == 0x8F
              && utf8::LeadRules[0xF5].length == 0 && utf8::LeadRules[0xF8].length == 0,
              "the checks below are the table's narrowed second bytes");

// Whether the lead bytes after which the table of well-formed sequences
// narrows the second byte are followed by one in range: C0 and C1 never
// (overlong); in blocks with leads of three, E0 by A0 to BF (bit 5 set), ED
// by 80 to 9F (bit 5 clear, no surrogates); in blocks with leads of four,
// F0 by 90 to BF (bit 4 or 5 set), F4 by 80 to 8F (both clear), F5 to F7
// never (past U+10FFFF). A lead that ends the block is checked with the
// next block, where its character is.
inline bool secondBytesInRange(ByteBlock bytes, unsigned bit5, bool leadsOfThree, bool leadsOfFour)
{
    constexpr unsigned char LowBit = 1;
    unsigned refused = maskOf(bytes & ~LowBit, 0xC0);
    if (leadsOfThree) {
        refused |= ((maskOf(bytes, 0xE0) << 1) & ~bit5) | ((maskOf(bytes, 0xED) << 1) & bit5);
        if (leadsOfFour) {
            constexpr unsigned char FirstPastUnicode = utf8::FirstPastLeads;
            constexpr unsigned char LeadsPastUnicode = 3; // F5 to F7; F8 and above start nothing
            const unsigned bit4or5 = bit5 | bitMask<4>(bytes);
            refused |= ((maskOf(bytes, 0xF0) << 1) & ~bit4or5) | ((maskOf(bytes, 0xF4) << 1) & bit4or5)
                | highBitMask(reinterpret_cast<ByteBlock>(static_cast<ByteBlock>(bytes - FirstPastUnicode)
                                                          < LeadsPastUnicode));
        }
    }
    return (refused & EveryByteOfBlock) == 0;
}

// For a block of well-formed characters: numbers each byte with the
// character it belongs to, counts the whole characters and returns the bytes
// they cover, all but a character the block's end cuts. 0 for any other
// block, which the caller then takes character by character. The checks
// work on masks of one bit a byte.
[[gnu::always_inline]] inline std::size_t numberCharacters(ByteBlock bytes, DrawNumbers& draws,
                                                           std::size_t& characters)
{
    const unsigned nonAscii = highBitMask(bytes);
    const unsigned bit6 = bitMask<6>(bytes);
    const unsigned bit5 = bitMask<5>(bytes);
    const unsigned continuations = nonAscii & ~bit6;
    const unsigned leads = nonAscii & bit6;
    const unsigned leadsOfThree = leads & bit5;
    const unsigned leadsOfFour = leadsOfThree & bitMask<4>(bytes);
    // Every lead's continuations follow it, and no others; those of a lead
    // near the end lie past the block.
    const unsigned expected = ((leads << 1) | (leadsOfThree << 2) | (leadsOfFour << 3)) & EveryByteOfBlock;
    if ((leadsOfFour & bitMask<3>(bytes)) != 0 || expected != continuations)
        return 0;
    if (!secondBytesInRange(bytes, bit5, leadsOfThree != 0, leadsOfFour != 0))
        return 0;
    constexpr unsigned LastByte = 1u << (BlockSize - 1);
    std::size_t covered = BlockSize;
    if ((leads & LastByte) != 0)
        covered = BlockSize - 1;
    else if ((leadsOfThree & (LastByte >> 1)) != 0)
        covered = BlockSize - 2;
    else if ((leadsOfFour & (LastByte >> 2)) != 0)
        covered = BlockSize - 3;
    // A one in the first byte of every character covered; their running
    // sums number the bytes, and the last sum counts them. (Sums, not a
    // population count: x86-64 has no such instruction before SSE4.2.)
    const ByteBlock isCovered = reinterpret_cast<ByteBlock>(ByteIndexes < static_cast<std::uint8_t>(covered));
    const ByteBlock isStart = ~continuationsOf(bytes) & isCovered & 1;
    std::uint64_t starts[2];
    std::memcpy(starts, &isStart, sizeof starts);
    constexpr unsigned TopByte = 7 * 8;
    const std::uint64_t lowNumbers = starts[0] * EveryByte;
    const std::uint64_t highNumbers = (starts[1] + (lowNumbers >> TopByte)) * EveryByte;
    using RegisterPair = std::uint64_t __attribute__((vector_size(BlockSize)));
    draws = reinterpret_cast<DrawNumbers>(RegisterPair {lowNumbers, highNumbers});
    characters = static_cast<std::size_t>(highNumbers >> TopByte);
    return covered;
}

inline ByteBlock asciiLetters(ByteBlock bytes)
{
    return reinterpret_cast<ByteBlock>(static_cast<ByteBlock>((bytes | CaseBit) - 'a') < 26);
}

// The case pass on a block, with its flips, and the digit pass if ticked,
// stored to `to`: only ASCII letters change.
inline void storeCased(ByteBlock bytes, ByteBlock flips, bool leetText, char* to)
{
    const ByteBlock cased = where(asciiLetters(bytes), (bytes | CaseBit) ^ flips, bytes);
    storeBlock(to, leetText ? leetBlock(cased) : cased);
}
