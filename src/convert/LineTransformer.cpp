#include "LineTransformer.h"

#include "GraphemeTable.h"
#include "ReversedWordCache.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quorbit {

namespace {

constexpr char Space = ' ';
constexpr char LineFeed = '\n';
constexpr std::uint32_t ZibblyChoices = 3; // a draw of 0 upper-cases, 1 or 2 lower-case
constexpr unsigned char FirstNonAscii = 0x80;
constexpr std::size_t WordWindow = 8; // bytes a short word is reversed in
// A word's last window may run past the word, into the target's slack.
static_assert(LineTransformer::TargetSlack >= WordWindow);
constexpr std::size_t Block = 16;     // bytes the case and digit passes handle at once
// The case pass stores a whole block at a line's last bytes.
static_assert(LineTransformer::TargetSlack >= Block - 1);
// Spaces after the text the word reversal reads: a block, and the two
// bytes past it that tell whether a character of three ends it.
constexpr std::size_t SpacesAfterText = Block + 2;
constexpr unsigned char CaseBit = 0x20;
// Eight-byte windows: a one in every byte, and every byte's high bit.
constexpr std::uint64_t EveryByte = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;

// A draw comes out 0, which upper-cases, exactly for the states below this.
constexpr std::uint32_t FirstChoiceBound =
    static_cast<std::uint32_t>(((std::uint64_t(1) << 32) + ZibblyChoices - 1) / ZibblyChoices);
static_assert(ZibblyRandom::drawFrom(FirstChoiceBound - 1, ZibblyChoices) == 0
              && ZibblyRandom::drawFrom(FirstChoiceBound, ZibblyChoices) == 1);
static_assert(Block <= ZibblyRandom::MaxJump);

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
    const std::uint64_t zeroWhereEqual = window ^ (EveryByte * static_cast<unsigned char>(byte));
    return (zeroWhereEqual - EveryByte) & ~zeroWhereEqual & HighBits;
}

// Sixteen bytes worked on at once, with the compiler's vector extension:
// SSE2 on any x86-64, and whatever the target has elsewhere.
using ByteBlock = std::uint8_t __attribute__((vector_size(Block)));
// Every byte its own place in the block: 0 to 15.
constexpr ByteBlock ByteIndexes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Every byte the block's last place, for a shuffle that spreads that byte.
constexpr ByteBlock EveryLastPlace = ByteBlock {} + (Block - 1);

ByteBlock loadBlock(const char* bytes)
{
    ByteBlock block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

void storeBlock(char* bytes, ByteBlock block)
{
    std::memcpy(bytes, &block, sizeof block);
}

// Two windows, not highBitMask() of the block: the mask measured no
// faster, and up to 5 % slower on text outside ASCII.
bool isAsciiBlock(const char* bytes)
{
    return ((loadWindow(bytes) | loadWindow(bytes + WordWindow)) & HighBits) == 0;
}

// All ones where `mask` is set, from a comparison of blocks.
ByteBlock where(ByteBlock mask, ByteBlock yes, ByteBlock no)
{
    return (yes & mask) | (no & ~mask);
}

ByteBlock equalTo(ByteBlock bytes, unsigned char value)
{
    return reinterpret_cast<ByteBlock>(bytes == value);
}

// The digit pass on a block: as LeetTable, sixteen bytes at once. Only E
// and e fold to e under the case bit, and so on for O, G and I.
ByteBlock leetBlock(ByteBlock bytes)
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

// The high bit of each byte of a block, as one bit each (so for a block
// compared into all ones or all zeros, which bytes compared true): one
// instruction with SSE2, two multiplications elsewhere.
unsigned highBitMask(ByteBlock bytes)
{
#if defined(__SSE2__)
    using SignedBlock = char __attribute__((vector_size(Block)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<SignedBlock>(bytes)));
#else
    constexpr std::uint64_t Gather = 0x0002040810204081u; // each high bit to a bit of the top byte
    constexpr unsigned TopByte = 56;
    std::uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    const auto low = static_cast<unsigned>(((halves[0] & HighBits) * Gather) >> TopByte);
    const auto high = static_cast<unsigned>(((halves[1] & HighBits) * Gather) >> TopByte);
    return low | (high << 8);
#endif
}

// Bit `bit` of every byte of a block, as one bit each.
template <unsigned Bit>
unsigned bitMask(ByteBlock bytes)
{
    return highBitMask(bytes << (7 - Bit));
}

// The bytes of a block equal to `value`, as one bit each.
unsigned maskOf(ByteBlock bytes, unsigned char value)
{
    return highBitMask(equalTo(bytes, value));
}

// Whether the lead bytes after which the table of well-formed sequences
// narrows the second byte are followed by one in range: C0 and C1 never
// (overlong); in blocks with leads of three, E0 by A0 to BF (bit 5 set), ED
// by 80 to 9F (bit 5 clear, no surrogates); in blocks with leads of four,
// F0 by 90 to BF (bit 4 or 5 set), F4 by 80 to 8F (both clear), F5 to F7
// never (past U+10FFFF). A lead that ends the block is checked with the
// next block, where its character is.
bool secondBytesInRange(ByteBlock bytes, unsigned bit5, bool leadsOfThree, bool leadsOfFour)
{
    constexpr unsigned BlockBits = (1u << Block) - 1;
    constexpr unsigned char LowBit = 1;
    unsigned refused = maskOf(bytes & ~LowBit, 0xC0);
    if (leadsOfThree) {
        refused |= ((maskOf(bytes, 0xE0) << 1) & ~bit5) | ((maskOf(bytes, 0xED) << 1) & bit5);
        if (leadsOfFour) {
            constexpr unsigned char FirstPastUnicode = 0xF5;
            constexpr unsigned char LeadsPastUnicode = 3; // F5 to F7; F8 and above start nothing
            const unsigned bit4or5 = bit5 | bitMask<4>(bytes);
            refused |= ((maskOf(bytes, 0xF0) << 1) & ~bit4or5) | ((maskOf(bytes, 0xF4) << 1) & bit4or5)
                | highBitMask(reinterpret_cast<ByteBlock>(static_cast<ByteBlock>(bytes - FirstPastUnicode)
                                                          < LeadsPastUnicode));
        }
    }
    return (refused & BlockBits) == 0;
}

// For a block of well-formed characters: numbers each byte with the
// character it belongs to, counts the whole characters and returns the bytes
// they cover, all but a character the block's end cuts. 0 for any other
// block, which the caller then takes character by character. The checks
// work on masks of one bit a byte.
[[gnu::always_inline]] inline std::size_t numberCharacters(ByteBlock bytes, DrawNumbers& draws,
                                                           std::size_t& characters)
{
    constexpr unsigned BlockBits = (1u << Block) - 1;
    const unsigned nonAscii = highBitMask(bytes);
    const unsigned bit6 = bitMask<6>(bytes);
    const unsigned bit5 = bitMask<5>(bytes);
    const unsigned continuations = nonAscii & ~bit6;
    const unsigned leads = nonAscii & bit6;
    const unsigned leadsOfThree = leads & bit5;
    const unsigned leadsOfFour = leadsOfThree & bitMask<4>(bytes);
    // Every lead's continuations follow it, and no others; those of a lead
    // near the end lie past the block.
    const unsigned expected = ((leads << 1) | (leadsOfThree << 2) | (leadsOfFour << 3)) & BlockBits;
    if ((leadsOfFour & bitMask<3>(bytes)) != 0 || expected != continuations)
        return 0;
    if (!secondBytesInRange(bytes, bit5, leadsOfThree != 0, leadsOfFour != 0))
        return 0;
    constexpr unsigned LastByte = 1u << (Block - 1);
    std::size_t covered = Block;
    if ((leads & LastByte) != 0)
        covered = Block - 1;
    else if ((leadsOfThree & (LastByte >> 1)) != 0)
        covered = Block - 2;
    else if ((leadsOfFour & (LastByte >> 2)) != 0)
        covered = Block - 3;
    // A one in the first byte of every character covered; their running
    // sums number the bytes, and the last sum counts them. (Sums, not a
    // population count: x86-64 has no such instruction before SSE4.2.)
    const ByteBlock isCovered = reinterpret_cast<ByteBlock>(ByteIndexes < static_cast<std::uint8_t>(covered));
    const ByteBlock isStart = ~equalTo(bytes & 0xC0, 0x80) & isCovered & 1;
    std::uint64_t starts[2];
    std::memcpy(starts, &isStart, sizeof starts);
    constexpr unsigned TopByte = 7 * 8;
    const std::uint64_t lowNumbers = starts[0] * EveryByte;
    const std::uint64_t highNumbers = (starts[1] + (lowNumbers >> TopByte)) * EveryByte;
    using WindowPair = std::uint64_t __attribute__((vector_size(Block)));
    draws = reinterpret_cast<DrawNumbers>(WindowPair {lowNumbers, highNumbers});
    characters = static_cast<std::size_t>(highNumbers >> TopByte);
    return covered;
}

ByteBlock asciiLetters(ByteBlock bytes)
{
    return reinterpret_cast<ByteBlock>(static_cast<ByteBlock>((bytes | CaseBit) - 'a') < 26);
}

bool any(ByteBlock mask)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The case bit of every byte of a block, for upper case: the k-th
// character's draw from the state k steps after `state`, upper case for a
// draw of 0.
ByteBlock caseFlips(std::uint32_t state, const DrawNumbers& draws)
{
    std::uint8_t flip[Block];
    for (std::size_t k = 0; k < Block; ++k)
        flip[k] = ZibblyRandom::stateAfter(state, draws[k]) < FirstChoiceBound ? CaseBit : 0;
    ByteBlock flips;
    std::memcpy(&flips, flip, sizeof flips);
    return flips;
}

// The flips of sixteen characters in a row, the k-th at byte k - 1: as
// caseFlips() for bytes numbered 1 to 16. With SSE2 each state is worked
// out in halves of 16 bits, eight states at once, where products of 32 bits
// go two at a time and must be gathered again (`zibbly -z` measured 6 to 7 %
// faster so on ASCII and emoji text).
ByteBlock asciiCaseFlips(std::uint32_t state)
{
#if defined(__SSE2__)
    using HalfWords = std::uint16_t __attribute__((vector_size(Block)));
    constexpr std::size_t Lanes = Block / sizeof(std::uint16_t);
    constexpr unsigned HalfBits = 16;
    constexpr std::uint32_t LowHalf = 0xFFFF;
    // Each jump's multiplier and increment (draws 1 to 16) in halves.
    struct JumpHalves
    {
        std::array<std::uint16_t, Block> multiplierLow, multiplierHigh, incrementLow, incrementHigh;
    };
    static constexpr JumpHalves Jumps = [] {
        JumpHalves halves {};
        for (std::size_t k = 0; k < Block; ++k) {
            const std::uint32_t increment = ZibblyRandom::stateAfter(0, k + 1);
            const std::uint32_t multiplier = ZibblyRandom::stateAfter(1, k + 1) - increment;
            halves.multiplierLow[k] = static_cast<std::uint16_t>(multiplier & LowHalf);
            halves.multiplierHigh[k] = static_cast<std::uint16_t>(multiplier >> HalfBits);
            halves.incrementLow[k] = static_cast<std::uint16_t>(increment & LowHalf);
            halves.incrementHigh[k] = static_cast<std::uint16_t>(increment >> HalfBits);
        }
        return halves;
    }();
    const auto lanesOf = [](const std::array<std::uint16_t, Block>& halves, std::size_t first) {
        HalfWords lanes;
        std::memcpy(&lanes, halves.data() + first, sizeof lanes);
        return lanes;
    };
    const HalfWords stateLow = HalfWords {} + static_cast<std::uint16_t>(state & LowHalf);
    const HalfWords stateHigh = HalfWords {} + static_cast<std::uint16_t>(state >> HalfBits);
    const HalfWords boundLow = HalfWords {} + static_cast<std::uint16_t>(FirstChoiceBound & LowHalf);
    const HalfWords boundHigh = HalfWords {} + static_cast<std::uint16_t>(FirstChoiceBound >> HalfBits);
    __m128i upper[2];
    for (std::size_t set = 0; set < 2; ++set) {
        const std::size_t first = set * Lanes;
        const HalfWords multiplierLow = lanesOf(Jumps.multiplierLow, first);
        // state * multiplier + increment, modulo 2^32: the low halves'
        // product in full, the cross products' low halves, and the carry.
        const HalfWords productLow = multiplierLow * stateLow;
        const auto productHigh = reinterpret_cast<HalfWords>(
            _mm_mulhi_epu16(reinterpret_cast<__m128i>(multiplierLow), reinterpret_cast<__m128i>(stateLow)));
        const HalfWords low = productLow + lanesOf(Jumps.incrementLow, first);
        const auto carry = reinterpret_cast<HalfWords>(low < productLow); // all ones: minus one
        const HalfWords high = productHigh + lanesOf(Jumps.multiplierHigh, first) * stateLow
            + multiplierLow * stateHigh + lanesOf(Jumps.incrementHigh, first) - carry;
        upper[set] = reinterpret_cast<__m128i>((high < boundHigh) | ((high == boundHigh) & (low < boundLow)));
    }
    return reinterpret_cast<ByteBlock>(_mm_packs_epi16(upper[0], upper[1])) & CaseBit;
#else
    return caseFlips(state, ByteIndexes + 1); // every byte a character
#endif
}

// The case pass on a block, with its flips, and the digit pass if ticked,
// stored to `to`: only ASCII letters change.
void storeCased(ByteBlock bytes, ByteBlock flips, bool leetText, char* to)
{
    const ByteBlock cased = where(asciiLetters(bytes), (bytes | CaseBit) ^ flips, bytes);
    storeBlock(to, leetText ? leetBlock(cased) : cased);
}

std::uint32_t loadHalfWindow(const char* bytes)
{
    std::uint32_t half = 0;
    std::memcpy(&half, bytes, sizeof half);
    return half;
}

// A character or cluster, a few bytes long: cheaper copied here, in two
// windows that may overlap, than through a call to memcpy.
void copyShort(const char* from, std::size_t length, char* to)
{
    constexpr std::size_t HalfWindow = WordWindow / 2;
    if (length >= WordWindow && length <= 2 * WordWindow) {
        const std::uint64_t first = loadWindow(from);
        const std::uint64_t last = loadWindow(from + length - WordWindow);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + length - WordWindow, &last, sizeof last);
    } else if (length >= HalfWindow && length < WordWindow) {
        const std::uint32_t first = loadHalfWindow(from);
        const std::uint32_t last = loadHalfWindow(from + length - HalfWindow);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + length - HalfWindow, &last, sizeof last);
    } else if (length > 0 && length < HalfWindow) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    } else {
        std::memcpy(to, from, length);
    }
}

// Whether the three bytes at `bytes` are one well-formed character that
// stands alone, looked up by its code point: for characters that share
// their first two bytes with some that do not, as kana share theirs with
// the combining sound marks.
bool isSoloCharacterOfThree(const unsigned char* bytes)
{
    constexpr std::size_t Width = 3;
    char32_t codePoint = 0;
    return utf8::decode({reinterpret_cast<const char*>(bytes), Width}, codePoint) == Width
        && (grapheme::flagsOf(codePoint) & grapheme::Solo) != 0;
}

// Whether the `Width` bytes at `bytes` are one well-formed character that
// stands alone, mostly as the first byte or two alone tell.
template <std::size_t Width>
bool isSoloUnit(const unsigned char* bytes)
{
    if constexpr (Width == 2)
        return bytes[0] < 0xE0u && grapheme::startsOnlySolo(bytes[0]) && utf8::isContinuation(bytes[1]);
    else
        return (grapheme::startsOnlySolo(bytes[0], bytes[1]) && utf8::isContinuation(bytes[2]))
            || isSoloCharacterOfThree(bytes);
}

// Reverses a word of such characters, all `Width` bytes long, at a fixed
// stride. False, with `target` partly written, for any other word.
template <std::size_t Width>
bool reverseUnits(std::string_view word, char* target)
{
    const std::size_t size = word.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    bool uniform = size % Width == 0;
    for (std::size_t at = 0; uniform && at < size; at += Width) {
        uniform = isSoloUnit<Width>(bytes + at);
        std::memcpy(target + size - at - Width, bytes + at, Width);
    }
    return uniform;
}

// Most words of Cyrillic, Greek, Hebrew, Chinese, Japanese and Korean text
// are made of characters of one length, two or three bytes, that each stand
// alone.
bool reverseUniformWord(std::string_view word, char* target)
{
    constexpr unsigned char FirstLeadOfTwo = 0xC2;
    constexpr unsigned char FirstLeadOfThree = 0xE0;
    constexpr unsigned char FirstLeadOfFour = 0xF0;
    const auto lead = static_cast<unsigned char>(word.front());
    if (lead >= FirstLeadOfTwo && lead < FirstLeadOfThree)
        return reverseUnits<2>(word, target);
    if (lead >= FirstLeadOfThree && lead < FirstLeadOfFour)
        return reverseUnits<3>(word, target);
    return false;
}

// Calls `move(from, length, to)` for every cluster of `word`, as soon as
// its end is known: the cluster at `from` lands at `to` in the reversed word.
template <typename Move>
void forEachClusterMove(std::string_view word, Move&& move)
{
    std::size_t clusterStart = 0;
    utf8::forEachClusterEnd(word, [&](std::size_t clusterEnd) {
        move(clusterStart, clusterEnd - clusterStart, word.size() - clusterEnd);
        clusterStart = clusterEnd;
    });
}

// Reverses a word cluster by cluster. Kept out of line: the word loop's
// common paths then keep their registers (CJK and emoji text measured 10 to
// 20 % faster so).
[[gnu::noinline]] void reverseClusters(std::string_view word, char* target)
{
    forEachClusterMove(word, [&](std::size_t from, std::size_t length, std::size_t to) {
        copyShort(word.data() + from, length, target + to);
    });
}

// The bytes of a block that matter to the word reversal, a bit for each.
struct BlockMarks
{
    unsigned spaces = 0;
    unsigned nonAscii = 0;
    unsigned returns = 0; // CR, which may pair with an LF into one character
};

BlockMarks markBlock(ByteBlock block)
{
    return {highBitMask(equalTo(block, Space)), highBitMask(block), highBitMask(equalTo(block, '\r'))};
}

// Every bit below the lowest one set; all of them when none is.
unsigned bitsBelowLowest(unsigned bits)
{
    constexpr unsigned BlockBits = (1u << Block) - 1;
    return ((bits & (~bits + 1)) - 1) & BlockBits;
}

// What a scan finds of a word: where it ends (the next space), whether it
// is plain ASCII (no byte outside it, and no CR), and whether it has no
// ASCII byte at all, as words of characters of one length have none.
struct WordScan
{
    std::size_t end = 0;
    bool plainAscii = false;
    bool noAscii = false;
};

// Scans the word at `start`, whose first block `marks` describes, and
// which a space must follow within a block. A block at a time: most words
// take one.
WordScan scanWord(const char* text, std::size_t start, BlockMarks marks)
{
    unsigned special = 0;
    unsigned ascii = 0;
    for (std::size_t end = start;;) {
        const unsigned inWord = bitsBelowLowest(marks.spaces);
        special |= (marks.nonAscii | marks.returns) & inWord;
        ascii |= ~marks.nonAscii & inWord;
        if (marks.spaces != 0)
            return {end + static_cast<std::size_t>(std::countr_zero(marks.spaces)), special == 0, ascii == 0};
        end += Block;
        marks = markBlock(loadBlock(text + end));
    }
}

// The high bit of every continuation byte (10xxxxxx) of `window`.
std::uint64_t continuationBytes(std::uint64_t window)
{
    return window & ~(window << 1) & HighBits;
}

// Two-byte lead bytes (C2 to DF) that start only characters standing alone,
// as a bit for each lead's low five bits.
constexpr unsigned LowFiveBits = 0x1F;
constexpr std::uint32_t SoloLeadsOfTwo = [] {
    std::uint32_t leads = 0;
    for (unsigned low = 0; low <= LowFiveBits; ++low)
        leads |= (grapheme::startsOnlySolo(static_cast<unsigned char>(0xC0 | low)) ? 1u : 0u) << low;
    return leads;
}();

// The first run of such leads from C2 on: Latin-1 and Latin Extended, C2
// to CB with utf8proc 2.8. Its leads are told at once, the rest one by one.
constexpr unsigned SoloRunFirst = 0x02;
constexpr unsigned SoloRunEnd = [] {
    unsigned end = SoloRunFirst;
    while (end <= LowFiveBits && (SoloLeadsOfTwo >> end & 1u) != 0)
        ++end;
    return end;
}();

// The high bit of every byte of `window` whose low six bits lie in that
// run (for a lead of two bytes, bit 5 is clear: its low five bits).
std::uint64_t leadsInSoloRun(std::uint64_t window)
{
    constexpr unsigned SixBits = 0x3F;
    constexpr unsigned Carry = SixBits + 1; // a sum past six bits sets bit 6
    const std::uint64_t low = window & (EveryByte * SixBits);
    const std::uint64_t fromFirst = (low + EveryByte * (Carry - SoloRunFirst)) & (EveryByte * Carry);
    const std::uint64_t fromEnd = (low + EveryByte * (Carry - SoloRunEnd)) & (EveryByte * Carry);
    return (fromFirst & ~fromEnd) << 1;
}

// Whether the window's last `length` bytes are a word of ASCII and two-byte
// characters that each stand alone (most words of Latin-script languages,
// accents and all), with no CR.
bool isAsciiAndPairs(std::uint64_t window, std::size_t length)
{
    constexpr unsigned ByteBits = 8;
    const std::uint64_t inWord = ~std::uint64_t(0) << (ByteBits * (WordWindow - length));
    const std::uint64_t continuations = continuationBytes(window) & inWord;
    const std::uint64_t leads = window & HighBits & inWord & ~continuations;
    // Every lead is a two-byte one, with its continuation right after it
    // in the word, and every continuation follows one. (A lead that ends
    // the word is a byte of its own, as a byte-swap leaves it.)
    if (((window << 2) & leads) != 0 || (leads << ByteBits) != continuations)
        return false;
    if ((flagBytesEqualTo(window, '\r') & inWord) != 0)
        return false;
    for (std::uint64_t rest = leads & ~leadsInSoloRun(window); rest != 0; rest &= rest - 1) {
        const auto leadStart = static_cast<unsigned>(std::countr_zero(rest)) - (ByteBits - 1);
        if ((SoloLeadsOfTwo >> (static_cast<unsigned>(window >> leadStart) & LowFiveBits) & 1u) == 0)
            return false;
    }
    return true;
}

// Reverses a word of at most eight bytes, of ASCII and two-byte characters
// that stand alone, at once: the window ending with the word, byte-swapped,
// holds the word in reverse with each two-byte character's bytes swapped
// too, and swapping them back finishes it. What the window carries past the
// word is overwritten later, or lands in the target's slack. False, with
// nothing written, for any other word.
bool reverseShortWord(const char* source, std::size_t start, std::size_t end, char* target)
{
    if (end - start > WordWindow)
        return false;
    const std::uint64_t window = loadWindow(source + end - WordWindow);
    if (!isAsciiAndPairs(window, end - start))
        return false;
    const std::uint64_t reversed = __builtin_bswap64(window);
    const std::uint64_t continuations = continuationBytes(reversed);
    const std::uint64_t swapped = (continuations - (continuations >> 7)) | continuations; // whole bytes
    const std::uint64_t result =
        (reversed & ~(swapped | swapped << 8)) | ((reversed & swapped) << 8) | ((reversed >> 8) & swapped);
    std::memcpy(target + start, &result, sizeof result);
    return true;
}

// Reverses an ASCII word in eight-byte windows: a window ending inside the
// word, byte-swapped, holds its bytes in reverse; whatever it carries past
// the word is overwritten later, or lands in the target's slack. The source
// must be readable a window before the word.
void reverseAsciiWord(const char* source, std::size_t start, std::size_t end, char* target)
{
    static_assert(std::endian::native == std::endian::little);
    for (std::size_t done = 0; done < end - start; done += WordWindow) {
        const std::uint64_t reversed = __builtin_bswap64(loadWindow(source + end - done - WordWindow));
        std::memcpy(target + start + done, &reversed, sizeof reversed);
    }
}

// Several words of a block are reversed at once with the byte shuffle of
// SSSE3, which x86 processors have had since 2006; a processor without it,
// or of another kind, takes the words one by one. Only the functions marked
// for it use SSSE3, and only after the processor was asked.
#if defined(__x86_64__) || defined(__i386__)
#define QUORBIT_BYTE_SHUFFLE 1

using Vector = __m128i;

[[gnu::target("ssse3")]] inline Vector vectorOf(ByteBlock bytes)
{
    return std::bit_cast<Vector>(bytes);
}

[[gnu::target("ssse3")]] inline ByteBlock blockOf(Vector vector)
{
    return std::bit_cast<ByteBlock>(vector);
}

// The bytes of `table` that `indexes` (0 to 15 each) pick.
[[gnu::target("ssse3")]] inline ByteBlock lookUp(ByteBlock table, ByteBlock indexes)
{
    return blockOf(_mm_shuffle_epi8(vectorOf(table), vectorOf(indexes)));
}

// A block with its bytes moved `Bytes` places up (toward its end; down for
// a negative count), zeros shifted in.
template <int Bytes>
[[gnu::target("ssse3")]] inline ByteBlock shifted(ByteBlock bytes)
{
    if constexpr (Bytes >= 0)
        return blockOf(_mm_slli_si128(vectorOf(bytes), Bytes));
    else
        return blockOf(_mm_srli_si128(vectorOf(bytes), -Bytes));
}

[[gnu::target("ssse3")]] inline ByteBlock maxOf(ByteBlock a, ByteBlock b)
{
    return blockOf(_mm_max_epu8(vectorOf(a), vectorOf(b)));
}

// Every byte the largest of itself and those below it (Direction 1) or
// above it (Direction -1).
template <int Direction>
[[gnu::target("ssse3")]] inline ByteBlock runningMax(ByteBlock bytes)
{
    bytes = maxOf(bytes, shifted<Direction>(bytes));
    bytes = maxOf(bytes, shifted<2 * Direction>(bytes));
    bytes = maxOf(bytes, shifted<4 * Direction>(bytes));
    return maxOf(bytes, shifted<8 * Direction>(bytes));
}

// Two-byte lead bytes that start only characters standing alone, as all
// ones: for leads C0 to CF and D0 to DF, by their low four bits.
constexpr unsigned LowFourBits = 0x0F;
constexpr unsigned LeadBit4 = 0x10;
template <unsigned FirstLead, std::size_t... Low>
constexpr ByteBlock soloLeadsFrom(std::index_sequence<Low...>)
{
    return ByteBlock {static_cast<std::uint8_t>(grapheme::startsOnlySolo(FirstLead | Low) ? 0xFF : 0)...};
}
constexpr ByteBlock SoloLeadsC = soloLeadsFrom<0xC0>(std::make_index_sequence<Block>());
constexpr ByteBlock SoloLeadsD = soloLeadsFrom<0xD0>(std::make_index_sequence<Block>());

// Three-byte characters (leads E0 to EF) that stand alone, by their first
// two bytes, in two shuffles. The table of such pairs has a row of 64
// second bytes for each of the 16 leads, and few rows differ: the lead's
// low four bits pick a bit for its row, and the second byte's low four
// bits pick, in the table for its top two (of six), the bits of the rows
// that hold it. Leads past eight distinct rows would be refused, as those
// with no second byte at all are: slower, never wrong.
constexpr unsigned RowBits = 8;
constexpr unsigned SecondByteQuarters = 4;
using BlockTable = std::array<std::uint8_t, Block>;
struct SoloPairTables
{
    BlockTable rowOfLead;                             // by the lead's low four bits
    std::array<BlockTable, SecondByteQuarters> rows; // by the second byte's low four bits
};
constexpr SoloPairTables soloPairTables()
{
    constexpr unsigned SecondBytes = 64;
    std::array<std::uint64_t, RowBits> distinctRows {};
    unsigned rowCount = 0;
    SoloPairTables tables {};
    for (unsigned low = 0; low < Block; ++low) {
        std::uint64_t row = 0;
        for (unsigned second = 0; second < SecondBytes; ++second) {
            const auto lead = static_cast<unsigned char>(0xE0 | low);
            if (grapheme::startsOnlySolo(lead, static_cast<unsigned char>(0x80 | second)))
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
                tables.rows[second / Block][second % Block] |= static_cast<std::uint8_t>(1u << index);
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
    return constantBlock(table, std::make_index_sequence<Block>());
}
constexpr SoloPairTables SoloPairs = soloPairTables();
constexpr ByteBlock SoloPairRowOfLead = constantBlock(SoloPairs.rowOfLead);
constexpr std::array<ByteBlock, SecondByteQuarters> SoloPairRows = {
    constantBlock(SoloPairs.rows[0]), constantBlock(SoloPairs.rows[1]), constantBlock(SoloPairs.rows[2]),
    constantBlock(SoloPairs.rows[3])};
static_assert(!grapheme::startsOnlySolo(0xE0, 0x9F) && !grapheme::startsOnlySolo(0xED, 0xA0),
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
        if ((grapheme::flagsOf(codePoint) & grapheme::Solo) != 0)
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
// and are well formed, as all ones, among the block's bytes: told from the
// block and the bytes that follow it, so that a character the block's end
// cuts is one as well.
struct SoloLeads
{
    ByteBlock ofTwo;
    ByteBlock ofThree;
};

// The leads of the three-byte characters that stand alone, of `leads`,
// whose second and third bytes are in `second` and `third`.
[[gnu::target("ssse3")]] inline ByteBlock soloLeadsOfThree(ByteBlock bytes, ByteBlock second, ByteBlock third,
                                                          ByteBlock leads)
{
    constexpr unsigned QuarterShift = 4;
    constexpr unsigned char QuarterMask = SecondByteQuarters - 1;
    const ByteBlock quarter = (second >> QuarterShift) & QuarterMask;
    const ByteBlock secondLow = second & LowFourBits;
    ByteBlock rowsHolding {};
#pragma GCC unroll 4
    for (unsigned k = 0; k < SecondByteQuarters; ++k)
        rowsHolding |= lookUp(SoloPairRows[k], secondLow) & equalTo(quarter, static_cast<unsigned char>(k));
    ByteBlock solo = ~equalTo(rowsHolding & lookUp(SoloPairRowOfLead, bytes & LowFourBits), 0);
    for (const MixedPairOfThree& pair : MixedPairsOfThree) {
        const auto joining = reinterpret_cast<ByteBlock>(static_cast<ByteBlock>(third - pair.firstJoining)
                                                         < pair.joiningCount);
        solo |= equalTo(bytes, pair.lead) & equalTo(second, pair.second) & ~joining;
    }
    return leads & solo;
}

// What a text holds, as far as the block word reversal cares.
enum class TextBytes
{
    Ascii,     // nothing but ASCII: no character to search for
    UpToTwo,   // characters of up to two bytes
    UpToThree, // characters of up to three bytes
    Any,       // characters of four bytes too: emoji, mostly, whose
               // three-byte characters are mostly the joiners and
               // selectors between them, which do not qualify; the search
               // for those measured dearer than it gains there
};

// The leads of a block's characters that stand alone, given the blocks of
// the bytes one and two places on from its own.
template <TextBytes Text>
[[gnu::target("ssse3")]] inline SoloLeads soloLeadsOf(ByteBlock bytes, ByteBlock second,
                                                     [[maybe_unused]] ByteBlock third)
{
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char TopThreeBits = 0xE0;
    constexpr unsigned char TopFourBits = 0xF0;
    constexpr unsigned char ContinuationBits = 0x80;
    const ByteBlock lowBits = bytes & LowFourBits;
    const ByteBlock soloLead = where(reinterpret_cast<ByteBlock>((bytes & LeadBit4) != 0),
                                     lookUp(SoloLeadsD, lowBits), lookUp(SoloLeadsC, lowBits));
    const ByteBlock followed = equalTo(second & TopTwoBits, ContinuationBits);
    SoloLeads leads {equalTo(bytes & TopThreeBits, TopTwoBits) & soloLead & followed, ByteBlock {}};
    if constexpr (Text == TextBytes::UpToThree) {
        const ByteBlock leadsOfThree =
            equalTo(bytes & TopFourBits, TopThreeBits) & followed & equalTo(third & TopTwoBits, ContinuationBits);
        leads.ofThree = soloLeadsOfThree(bytes, second, third, leadsOfThree);
    }
    return leads;
}

// The block `now` moved `Bytes` places up (toward its end), the last bytes
// of the block before it, `before`, moved in.
template <int Bytes>
[[gnu::target("ssse3")]] inline ByteBlock shiftedIn(ByteBlock now, ByteBlock before)
{
    return blockOf(_mm_alignr_epi8(vectorOf(now), vectorOf(before), Block - Bytes));
}

// The characters of a block, of two or three bytes, that stand alone and
// are well formed: all ones on each of their bytes, and how far each byte
// moves to be back in order once its word's bytes are reversed (a lead
// lies then where its last continuation belongs, and the other way round;
// the middle byte of three stays). `before` holds the leads of the block
// before, whose characters may reach into this one.
struct SoloCharacters
{
    ByteBlock bytes;
    ByteBlock backInOrder;
};

template <TextBytes Text>
[[gnu::target("ssse3")]] inline SoloCharacters soloCharactersOf(const SoloLeads& now, const SoloLeads& before)
{
    constexpr unsigned char Two = 2;
    const ByteBlock endsOfTwo = shiftedIn<1>(now.ofTwo, before.ofTwo);
    SoloCharacters solo {now.ofTwo | endsOfTwo, (now.ofTwo & 1) | endsOfTwo};
    if constexpr (Text == TextBytes::UpToThree) {
        const ByteBlock endsOfThree = shiftedIn<2>(now.ofThree, before.ofThree);
        solo.bytes |= now.ofThree | shiftedIn<1>(now.ofThree, before.ofThree) | endsOfThree;
        solo.backInOrder |= (now.ofThree & Two) | (endsOfThree & static_cast<unsigned char>(-Two));
    }
    return solo;
}

// What the word loop reads of the block at a position: the bytes outside
// ASCII that are not of a character standing alone, a bit for each, how
// far each byte moves back in order (modulo a block: a shuffle reads only
// the low four bits of an index), and how many of its bytes run up to and
// with its last space (0 for none).
struct BlockRead
{
    unsigned refused = 0;
    ByteBlock backInOrder {};
    unsigned throughLastSpace = 0;
};

// A block as told from its bytes alone: a character its end cuts is refused.
template <TextBytes Text>
[[gnu::target("ssse3")]] inline BlockRead readBlockAlone(ByteBlock bytes, const BlockMarks& marks)
{
    BlockRead read;
    read.throughLastSpace = static_cast<unsigned>(std::bit_width(marks.spaces));
    if constexpr (Text != TextBytes::Ascii) {
        const SoloLeads leads = soloLeadsOf<Text>(bytes, shifted<-1>(bytes), shifted<-2>(bytes));
        const SoloCharacters solo = soloCharactersOf<Text>(leads, SoloLeads {});
        read.refused = highBitMask(bytes & ~solo.bytes);
        read.backInOrder = solo.backInOrder;
    }
    return read;
}

// Whether the word loop is told its blocks ahead, a chunk at a time: over
// text with characters of three bytes, and no more. There the search for
// them is made once for every byte, not again where the blocks overlap,
// and a block's end is a load away from its start, not the chain of a
// load, a comparison and a bit count that each block would otherwise wait
// on: `zibbly -b` on CJK text took 0.90 of the time so, on one processor.
// ASCII text took 1.03 of it, text with characters of two bytes at most
// 1.04 to 1.05, and text with emoji 1.04, so they read each block alone.
template <TextBytes Text>
constexpr bool ReadsAhead = Text == TextBytes::UpToThree;

// The blocks of a text told ahead of the word loop, a chunk at a time as
// it asks, into buffers that stay in the first-level cache, where
// ReadsAhead says. A chunk starts where a block of the word loop does,
// never inside a character.
template <TextBytes Text>
class BlocksAhead
{
public:
    explicit BlocksAhead(std::string_view text) : m_text(text) {}

    // The block at `position`, which must follow a space or start the text.
    [[gnu::target("ssse3")]] BlockRead at(std::size_t position)
    {
        if (position + Block > m_end)
            tellFrom(position);
        const std::size_t offset = position - m_start;
        const unsigned sinceSpace = static_cast<unsigned char>(m_sinceSpace[offset + Block - 1]);
        BlockRead read;
        read.throughLastSpace = sinceSpace < Block ? static_cast<unsigned>(Block) - sinceSpace : 0;
        const ByteBlock classes = loadBlock(m_classes.data() + offset);
        read.refused = highBitMask(classes);
        read.backInOrder = classes & LowFourBits;
        return read;
    }

private:
    static constexpr std::size_t ChunkSize = std::size_t(1) << 11;
    using ChunkBuffer = std::array<char, ChunkSize + 2 * Block>;

    // The text's next two bytes are readable past every block: the spaces
    // after it hold them.
    [[gnu::target("ssse3")]] void tellFrom(std::size_t start)
    {
        m_start = start;
        const std::size_t end = std::min(m_text.size(), start + ChunkSize);
        SoloLeads before {};
        ByteBlock sinceSpace {};
        std::size_t at = start;
        for (; at < end; at += Block) {
            const char* bytesAt = m_text.data() + at;
            const ByteBlock bytes = loadBlock(bytesAt);
            sinceSpace = bytesSinceSpace(bytes, sinceSpace);
            storeBlock(m_sinceSpace.data() + (at - start), sinceSpace);
            const SoloLeads now = soloLeadsOf<Text>(bytes, loadBlock(bytesAt + 1), loadBlock(bytesAt + 2));
            storeBlock(m_classes.data() + (at - start), classesOf(bytes, soloCharactersOf<Text>(now, before)));
            before = now;
        }
        m_end = at;
        if (end == m_text.size()) {
            // Past the text, spaces.
            storeBlock(m_sinceSpace.data() + (at - start), ByteBlock {});
            storeBlock(m_classes.data() + (at - start), ByteBlock {});
            m_end += Block;
        }
    }

    // A byte's class: its high bit set for a byte refused, how far it moves
    // back in order in its low four bits.
    [[gnu::target("ssse3")]] static ByteBlock classesOf(ByteBlock bytes, const SoloCharacters& solo)
    {
        constexpr unsigned char RefusedBit = 0x80;
        return (solo.backInOrder & LowFourBits) | (bytes & ~solo.bytes & RefusedBit);
    }

    // For each byte, how far the last space at or before it lies (0 for a
    // space), counted on from the last byte of the block before, `before`
    // (which a space precedes at the chunk's start), and held at 255.
    [[gnu::target("ssse3")]] static ByteBlock bytesSinceSpace(ByteBlock bytes, ByteBlock before)
    {
        const ByteBlock placesFromOne = ByteIndexes + 1;
        const ByteBlock lastSpaceFromOne = runningMax<1>(placesFromOne & equalTo(bytes, Space));
        const ByteBlock countedOn =
            blockOf(_mm_adds_epu8(vectorOf(lookUp(before, EveryLastPlace)), vectorOf(placesFromOne)));
        return where(equalTo(lastSpaceFromOne, 0), countedOn, placesFromOne - lastSpaceFromOne);
    }

    std::string_view m_text;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
    ChunkBuffer m_sinceSpace;
    ChunkBuffer m_classes;
};

// Whether a block that starts with `first` is worth reverseBlockWords():
// in text with characters of four bytes, not when it starts with the lead
// of one of three or four. Such a block mostly starts with an emoji longer
// than a block, or with one the block cannot take at its first sight:
// trying those too measured 2 to 9 % slower on text with emoji, in five
// runs of six.
template <TextBytes Text>
bool mayStartBlockWord(unsigned char first)
{
    constexpr unsigned char FirstLeadOfThree = 0xE0;
    return Text != TextBytes::Any || first < FirstLeadOfThree;
}

// In text with emoji, the block's words that the search for characters
// refuses, as they came out when they were seen lately: each word found
// has its bytes' shuffle indexes, in `indexes`, replaced by the order
// remembered for it. Returns the bytes done: up to the first word refused
// and not found, or `all` (up to the last space). An emoji between short
// words so stays in the block, where leaving it for the word loop cost
// more in branches the processor mispredicts than the word itself. A block
// is read from each word's start: a refused word lies within the text,
// which a block of spaces follows.
[[gnu::target("ssse3")]] inline std::size_t rememberedWordsOfBlock(const char* block, unsigned spaces,
                                                                  unsigned refused, unsigned all,
                                                                  ByteBlock& indexes, const RecentWords& recent)
{
    for (unsigned pending = refused & ((1u << all) - 1); pending != 0;) {
        const auto refusedByte = static_cast<unsigned>(std::countr_zero(pending));
        const auto start = static_cast<std::uint8_t>(std::bit_width(spaces & ((1u << refusedByte) - 1)));
        const auto end = static_cast<std::uint8_t>(refusedByte + std::countr_zero(spaces >> refusedByte));
        const auto size = static_cast<std::uint8_t>(end - start);
        const auto* order = recent.shortWords.find(block + start, size);
        if (order == nullptr)
            return start;
        const ByteBlock fromStart = ByteIndexes - start;
        const ByteBlock placed = lookUp(std::bit_cast<ByteBlock>(*order), fromStart) + start;
        const auto inWord = reinterpret_cast<ByteBlock>(fromStart < size);
        indexes = where(inWord, placed, indexes);
        pending &= ~0u << end;
    }
    return all;
}

// Reverses, all at once, the block's words that lie wholly in it before
// any CR and any byte outside ASCII but those of characters of two bytes
// (or three, but in text with emoji) that each stand alone, and copies the
// spaces around them. Each byte takes the one as far from its word's end as
// it stands from its start; then each character of two or three bytes,
// whose bytes that turned round too, takes them back in order. In text
// with emoji, words seen lately go too, as remembered.
// Returns the bytes done, up to and with the last such word's ending
// space; 0 when no word qualifies. The block, at `source`, must follow a
// space or start the text, and `read` tells what it holds. All sixteen
// bytes of the target are written: those past the bytes done are written
// again later, or land in the target's slack.
template <TextBytes Text>
[[gnu::target("ssse3")]] inline std::size_t reverseBlockWords(const char* source, ByteBlock bytes,
                                                             const BlockRead& read, const BlockMarks& marks,
                                                             char* target, [[maybe_unused]] const RecentWords& recent)
{
    const unsigned refused = marks.returns | read.refused;
    const unsigned all = read.throughLastSpace;
    if (all == 0)
        return 0;
    const ByteBlock isSpace = equalTo(bytes, Space);
    // Where each byte's word starts, one past the last space at or before
    // it (0 for the block's first word), and where it ends, at the next
    // space at or after it: the latter as a running maximum of complements
    // from the other end, so that the zeros shifted in count for nothing.
    const ByteBlock start = runningMax<1>((ByteIndexes + 1) & isSpace);
    const ByteBlock end = ~runningMax<-1>(~ByteIndexes & isSpace);
    const ByteBlock reversed = start + end - 1 - ByteIndexes;
    ByteBlock indexes = reversed;
    if constexpr (Text != TextBytes::Ascii)
        indexes += lookUp(read.backInOrder, reversed);
    // Mostly every word up to the last space qualifies. The bytes done are
    // then known from the spaces alone, and the next block's load need not
    // wait for the search for characters that do not qualify: a branch the
    // processor predicts, not a value it computes.
    if (__builtin_expect((refused & ((1u << all) - 1)) == 0, 1)) {
        storeBlock(target, lookUp(bytes, indexes));
        return all;
    }
    std::size_t done = 0;
    if constexpr (Text == TextBytes::Any)
        done = rememberedWordsOfBlock(source, marks.spaces, refused, all, indexes, recent);
    else
        done = static_cast<std::size_t>(std::bit_width(marks.spaces & bitsBelowLowest(refused)));
    storeBlock(target, lookUp(bytes, indexes));
    return done;
}

// Reverses a word cluster by cluster, as reverseClusters(), and remembers
// the order its bytes came out in: the numbers of its bytes, reversed
// alike.
template <typename Cache>
[[gnu::noinline]] void reverseAndRemember(std::string_view word, char* target, Cache& cache)
{
    static constexpr auto ByteNumbers = [] {
        std::array<char, Cache::MaxWordSize> numbers {};
        for (std::size_t k = 0; k < numbers.size(); ++k)
            numbers[k] = static_cast<char>(k);
        return numbers;
    }();
    std::array<char, Cache::MaxWordSize> order {};
    forEachClusterMove(word, [&](std::size_t from, std::size_t length, std::size_t to) {
        copyShort(word.data() + from, length, target + to);
        copyShort(ByteNumbers.data() + from, length, order.data() + to);
    });
    cache.remember(word.data(), word.size(), std::bit_cast<typename Cache::ByteOrder>(order));
}

// Reverses the word at `word`, of 1 to 32 bytes, as it came out when it was
// seen lately: by the order its bytes came out in then, in a shuffle a
// block. All the blocks' bytes of the target are written; those past the
// word are written again later, or land in the target's slack. False, with
// nothing written, for a word not seen lately.
[[gnu::target("ssse3")]] inline bool reverseAsRemembered(const char* word, std::size_t size, char* target,
                                                        const RecentWords& recent)
{
    static_assert(decltype(recent.shortWords)::MaxWordSize == Block
                  && decltype(recent.longWords)::MaxWordSize == 2 * Block);
    if (size <= Block) {
        const auto* order = recent.shortWords.find(word, size);
        if (order == nullptr)
            return false;
        storeBlock(target, lookUp(loadBlock(word), std::bit_cast<ByteBlock>(*order)));
        return true;
    }
    const auto* order = recent.longWords.find(word, size);
    if (order == nullptr)
        return false;
    // A shuffle gives zero where an index has its high bit set, and reads
    // only the low four bits of the others.
    constexpr unsigned char Zero = 0x80;
    const ByteBlock first = loadBlock(word);
    const ByteBlock second = loadBlock(word + Block);
    const auto indexes = std::bit_cast<std::array<ByteBlock, 2>>(*order);
    for (std::size_t half = 0; half < 2; ++half) {
        const auto fromSecond = reinterpret_cast<ByteBlock>(indexes[half] >= Block);
        storeBlock(target + half * Block, lookUp(first, indexes[half] | (fromSecond & Zero))
                                              | lookUp(second, indexes[half] | (~fromSecond & Zero)));
    }
    return true;
}

// Reverses a word that takes the cluster walk, as remembered if it was seen
// lately (unless it was `lookedFor` already), and remembers it if not. Out
// of line, as reverseClusters().
[[gnu::target("ssse3"), gnu::noinline]] void reverseRecurringWord(std::string_view word, char* target,
                                                                 RecentWords& recent, bool lookedFor)
{
    if (word.size() > 2 * Block)
        reverseClusters(word, target);
    else if (!lookedFor && reverseAsRemembered(word.data(), word.size(), target, recent))
        return;
    else if (word.size() <= Block)
        reverseAndRemember(word, target, recent.shortWords);
    else
        reverseAndRemember(word, target, recent.longWords);
}

// What reverseRememberedWord() did with a word: looked for it (when it
// ends within two blocks), and found it.
struct Lookup
{
    bool lookedFor = false;
    bool found = false;
    std::size_t size = 0;
};

// In text with emoji, the word at `word`, whose first block `marks`
// describes, when it ends within two blocks and was seen lately: mostly an
// emoji sequence or a word with combining marks, spared the scan and the
// shortcuts that never take it. Nothing is written for a word not found.
template <TextBytes Text>
[[gnu::target("ssse3")]] inline Lookup reverseRememberedWord(const char* word, const BlockMarks& marks,
                                                            char* target, const RecentWords& recent)
{
    if (Text != TextBytes::Any || (marks.spaces & 1u) != 0)
        return {};
    auto size = static_cast<std::size_t>(std::countr_zero(marks.spaces));
    if (marks.spaces == 0) {
        // The text is followed by a block of spaces, so a first block
        // without one lies within it, and the next can be read.
        const unsigned spaces = maskOf(loadBlock(word + Block), Space);
        if (spaces == 0)
            return {};
        size = Block + static_cast<std::size_t>(std::countr_zero(spaces));
    }
    return {true, reverseAsRemembered(word, size, target, recent), size};
}
#else
#define QUORBIT_BYTE_SHUFFLE 0
#endif

// The word loop of LineTransformer::reverseWords(): with Blocks, for a
// text that holds what Text says; without, word by word.
template <bool Blocks, TextBytes Text>
[[gnu::always_inline]] inline void reverseWordsOf(std::string_view text, char* target,
                                                  [[maybe_unused]] RecentWords& recent)
{
    const char* source = text.data();
    std::size_t position = 0;
#if QUORBIT_BYTE_SHUFFLE
    [[maybe_unused]] BlocksAhead<Text> blocksAhead(text);
#endif
    while (position < text.size()) {
        const ByteBlock bytes = loadBlock(source + position);
        const BlockMarks marks = markBlock(bytes);
#if QUORBIT_BYTE_SHUFFLE
        [[maybe_unused]] Lookup lookup;
        if constexpr (Blocks) {
            if (mayStartBlockWord<Text>(static_cast<unsigned char>(source[position]))) {
                BlockRead read;
                if constexpr (ReadsAhead<Text>)
                    read = blocksAhead.at(position);
                else
                    read = readBlockAlone<Text>(bytes, marks);
                if (const std::size_t done =
                        reverseBlockWords<Text>(source + position, bytes, read, marks, target + position, recent);
                    done > 0) {
                    position += done;
                    continue;
                }
            }
            lookup = reverseRememberedWord<Text>(source + position, marks, target + position, recent);
            if (lookup.found) {
                target[position + lookup.size] = Space;
                position += lookup.size + 1;
                continue;
            }
        }
#endif
        // Spaces: with Blocks, the block has taken them.
        if (source[position] == Space) {
            target[position++] = Space;
            continue;
        }
        // A word with a byte outside ASCII or a CR, or longer than a block;
        // without Blocks, any word.
        const WordScan scan = scanWord(source, position, marks);
        const std::string_view word = text.substr(position, scan.end - position);
        if (scan.plainAscii)
            reverseAsciiWord(source, position, scan.end, target);
        else if (!(scan.noAscii ? reverseUniformWord(word, target + position)
                                : reverseShortWord(source, position, scan.end, target))) {
#if QUORBIT_BYTE_SHUFFLE
            if constexpr (Blocks) {
                reverseRecurringWord(word, target + position, recent, lookup.lookedFor);
            } else
#endif
            {
                reverseClusters(word, target + position);
            }
        }
        // The space that ends the word goes with it. (After the last word it
        // lands in the target's slack.)
        target[scan.end] = Space;
        position = scan.end + 1;
    }
}

#if QUORBIT_BYTE_SHUFFLE
// What the text, which a block of spaces follows, holds.
[[gnu::target("ssse3")]] TextBytes textBytesOf(std::string_view text)
{
    ByteBlock largest {};
    for (std::size_t at = 0; at < text.size(); at += Block)
        largest = maxOf(largest, loadBlock(text.data() + at));
    const auto reaches = [&](unsigned char lead) {
        return highBitMask(reinterpret_cast<ByteBlock>(largest >= lead)) != 0;
    };
    constexpr unsigned char FirstLeadOfThree = 0xE0;
    constexpr unsigned char FirstLeadOfFour = 0xF0;
    if (reaches(FirstLeadOfFour))
        return TextBytes::Any;
    if (reaches(FirstLeadOfThree))
        return TextBytes::UpToThree;
    return reaches(FirstNonAscii) ? TextBytes::UpToTwo : TextBytes::Ascii;
}

[[gnu::target("ssse3"), gnu::flatten]] void reverseWordsInBlocks(std::string_view text, char* target,
                                                                 RecentWords& recent)
{
    // A text of ASCII alone, as most lines of most text, spares every block
    // the search for characters of two or three bytes, and one without
    // characters of three the search for those.
    switch (textBytesOf(text)) {
    case TextBytes::Ascii:
        reverseWordsOf<true, TextBytes::Ascii>(text, target, recent);
        break;
    case TextBytes::UpToTwo:
        reverseWordsOf<true, TextBytes::UpToTwo>(text, target, recent);
        break;
    case TextBytes::UpToThree:
        reverseWordsOf<true, TextBytes::UpToThree>(text, target, recent);
        break;
    case TextBytes::Any:
        reverseWordsOf<true, TextBytes::Any>(text, target, recent);
        break;
    }
}

bool hasByteShuffle()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

// The case flips of a block whose bytes `draws` numbers. With the byte
// shuffle, those of sixteen characters in a row, as for ASCII, each moved
// to the bytes of its character: one shuffle in place of sixteen jumps.
template <bool Shuffle>
[[gnu::always_inline]] inline ByteBlock flipsFor(std::uint32_t state, const DrawNumbers& draws)
{
#if QUORBIT_BYTE_SHUFFLE
    if constexpr (Shuffle) {
        return lookUp(asciiCaseFlips(state), draws - 1);
    }
#endif
    return caseFlips(state, draws);
}

#if QUORBIT_BYTE_SHUFFLE
// The case pass on the last bytes of a line of a block or more, short of a
// block from `start` on: taken from the block that ends the line and moved
// to its start by a shuffle, zeros after them, each a character of its own
// that changes nothing. The store runs into the slack past the line. False,
// with nothing done, when the bytes are not well-formed characters
// throughout. (Bytes gathered by small stores and loaded as a block would
// wait for the stores, and cost as much as the draws one by one.)
[[gnu::always_inline]] inline bool caseLineEnd(std::string_view line, std::size_t start, bool leetText,
                                               std::uint32_t& state, char* out)
{
    // Added with saturation, lifts an index of 16 or more to 0x80 or more,
    // for which the shuffle gives zero, and keeps the low four bits of the
    // others.
    constexpr ByteBlock PastBlock = ByteBlock {} + 0x70;
    const std::size_t size = line.size() - start;
    const auto padding = static_cast<std::uint8_t>(Block - size);
    const ByteBlock indexes = blockOf(_mm_adds_epu8(vectorOf(ByteIndexes + padding), vectorOf(PastBlock)));
    const ByteBlock bytes = lookUp(loadBlock(line.data() + line.size() - Block), indexes);
    if (highBitMask(bytes) == 0) {
        storeCased(bytes, asciiCaseFlips(state), leetText, out + start);
        state = ZibblyRandom::stateAfter(state, size);
        return true;
    }
    DrawNumbers numbering {};
    std::size_t characters = 0;
    if (numberCharacters(bytes, numbering, characters) == 0)
        return false;
    storeCased(bytes, flipsFor<true>(state, numbering), leetText, out + start);
    state = ZibblyRandom::stateAfter(state, characters - padding);
    return true;
}
#endif

// The case pass on a line, its draws from `state` on; returns the state
// after the last. With Shuffle, for a processor with SSSE3 only.
template <bool Shuffle>
[[gnu::always_inline]] inline std::uint32_t zibblyPassOf(std::string_view line, bool leetText, std::uint32_t state,
                                                         char* out)
{
    const ByteTable& upperTable = leetText ? LeetUpperTable : UpperTable;
    const ByteTable& lowerTable = leetText ? LeetLowerTable : LowerTable;
    const std::size_t size = line.size();
    std::size_t i = 0;
    // The whole block is stored, cased or as it is; bytes past those
    // covered are not ASCII, so they keep their value until the next block
    // stores them again. Every draw's state is reached from `state` by a
    // jump, so that no multiplication waits for the one before. (No lambda
    // here: one would not be compiled for SSSE3 with the rest.)
    while (i < size) {
        // Mostly a block of ASCII; else, in most text, one of well-formed
        // characters, numbered at once.
        if (i + Block <= size) {
            const ByteBlock bytes = loadBlock(line.data() + i);
            if (isAsciiBlock(line.data() + i)) {
                if (any(asciiLetters(bytes)))
                    storeCased(bytes, asciiCaseFlips(state), leetText, out + i);
                else
                    storeBlock(out + i, bytes);
                state = ZibblyRandom::stateAfter(state, Block);
                i += Block;
                continue;
            }
            DrawNumbers draws {};
            std::size_t characters = 0;
            if (const std::size_t covered = numberCharacters(bytes, draws, characters); covered > 0) {
                if (any(asciiLetters(bytes)))
                    storeCased(bytes, flipsFor<Shuffle>(state, draws), leetText, out + i);
                else
                    storeBlock(out + i, bytes);
                state = ZibblyRandom::stateAfter(state, characters);
                i += covered;
                continue;
            }
        }
#if QUORBIT_BYTE_SHUFFLE
        else if constexpr (Shuffle) {
            if (size >= Block && caseLineEnd(line, i, leetText, state, out))
                break;
        }
#endif
        // A stretch with other characters: one draw a character, ASCII or
        // not.
        std::size_t draws = 0;
        for (; i < size && draws < Block; ++draws) {
            const auto byte = static_cast<unsigned char>(line[i]);
            if (byte < FirstNonAscii) {
                const bool upper = ZibblyRandom::stateAfter(state, draws + 1) < FirstChoiceBound;
                out[i++] = static_cast<char>((upper ? upperTable : lowerTable)[byte]);
                continue;
            }
            // Every character outside ASCII keeps its bytes.
            const std::size_t length = std::max<std::size_t>(1, utf8::sequenceLength(line.substr(i)));
            copyShort(line.data() + i, length, out + i);
            i += length;
        }
        state = ZibblyRandom::stateAfter(state, draws);
    }
    return state;
}

#if QUORBIT_BYTE_SHUFFLE
[[gnu::target("ssse3"), gnu::flatten]] std::uint32_t zibblyPassWithShuffle(std::string_view line, bool leetText,
                                                                           std::uint32_t state, char* out)
{
    return zibblyPassOf<true>(line, leetText, state, out);
}
#endif

void reverseAllWords(std::string_view text, char* target, RecentWords& recent)
{
#if QUORBIT_BYTE_SHUFFLE
    if (hasByteShuffle()) {
        reverseWordsInBlocks(text, target, recent);
        return;
    }
#endif
    reverseWordsOf<false, TextBytes::Any>(text, target, recent);
}

// Lines converted at once go in stretches of about this many bytes, so
// that the case pass's result is still in the cache when the word reversal
// reads it.
constexpr std::size_t StretchSize = std::size_t(1) << 13;

// The length of the first stretch of `lines`, which end with an LF: up to
// the first LF at or past StretchSize bytes.
std::size_t stretchLength(std::string_view lines)
{
    if (lines.size() <= StretchSize)
        return lines.size();
    return lines.find(LineFeed, StretchSize - 1) + 1;
}

// Calls `onLine(start, end)` for every line of `lines`, which end with an
// LF: the line's bytes, its LF the last. The LFs are found a block at a
// time, where a search for each would cost a call a line.
template <typename OnLine>
void forEachLine(std::string_view lines, OnLine&& onLine)
{
    std::size_t start = 0;
    std::size_t at = 0;
    for (; at + Block <= lines.size(); at += Block) {
        for (unsigned feeds = maskOf(loadBlock(lines.data() + at), LineFeed); feeds != 0; feeds &= feeds - 1) {
            const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
            onLine(start, end);
            start = end;
        }
    }
    for (; at < lines.size(); ++at) {
        if (lines[at] == LineFeed) {
            onLine(start, at + 1);
            start = at + 1;
        }
    }
}

// Drops the space that ends a line of `lines`, as Backwards does on a line
// alone, and moves what follows up; returns the bytes left. `lineFeeds`
// says where each line's LF is.
std::size_t dropLastSpaces(std::string_view lines, const std::vector<std::size_t>& lineFeeds, char* target)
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

namespace {

// Whether the well-formed character of `length` bytes at `at` always breaks
// from its neighbours (grapheme::Solo).
bool isSoloAt(std::string_view text, std::size_t at, std::size_t length)
{
    char32_t codePoint = 0;
    return utf8::decode(text.substr(at), codePoint) == length && length > 0
        && (grapheme::flagsOf(codePoint) & grapheme::Solo) != 0;
}

// The first offset from `from` on between two characters that always break,
// or the text's end: there a cluster ends whatever stands on either side,
// and the text on each side falls into clusters as it does in the whole.
std::size_t firstSoloBoundary(std::string_view text, std::size_t from)
{
    constexpr std::size_t LongestSequence = 4;
    for (std::size_t at = std::max<std::size_t>(from, 1); at < text.size(); ++at) {
        if (utf8::isContinuation(static_cast<unsigned char>(text[at])))
            continue;
        std::size_t before = at - 1;
        while (before > 0 && at - before < LongestSequence && utf8::isContinuation(static_cast<unsigned char>(text[before])))
            --before;
        if (isSoloAt(text, before, at - before) && isSoloAt(text, at, utf8::sequenceLength(text.substr(at))))
            return at;
    }
    return text.size();
}

// The characters the case pass counts in `text`, one draw each: a byte
// that is not UTF-8 is a character of its own.
std::uint64_t characterCount(std::string_view text)
{
    std::uint64_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count)
        at += std::max<std::size_t>(1, utf8::sequenceLength(text.substr(at)));
    return count;
}

} // namespace

std::vector<LineTransformer::WordCut> LineTransformer::cutLongWord(std::string_view word, std::size_t chunkSize,
                                                                   bool countDraws)
{
    std::vector<WordCut> cuts {{0, 0}};
    while (cuts.back().start < word.size()) {
        const std::size_t start = cuts.back().start;
        const std::size_t end = firstSoloBoundary(word, start + chunkSize);
        const std::uint64_t draws = countDraws ? characterCount(word.substr(start, end - start)) : 0;
        cuts.push_back({end, cuts.back().drawsBefore + draws});
    }
    return cuts;
}

void LineTransformer::convertLongWord(std::string_view spacesAndWord, const ConvertOptions& options,
                                      std::size_t chunkSize, const std::function<void(std::string_view)>& write)
{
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
    out.resize(start + convertLinePiece(piece, options, out.data() + start, lastPiece));
}

std::size_t LineTransformer::convertLinePiece(std::string_view piece, const ConvertOptions& options, char* target,
                                              bool lastPiece)
{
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
    const std::size_t needed = WordWindow + text.size() + SpacesAfterText;
    if (m_passBuffer.size() < needed)
        m_passBuffer.resize(needed);
    char* passed = m_passBuffer.data() + WordWindow;
    std::memset(passed - WordWindow, Space, WordWindow);
    if (wholeLines)
        characterPassByLine(text, options, passed);
    else
        characterPass(text, options, passed);
    // After the pass, which may write into the slack past its result.
    std::memset(passed + text.size(), Space, SpacesAfterText);
    return passed;
}

std::size_t LineTransformer::convertLines(std::string_view lines, const ConvertOptions& options, char* target)
{
    if (!options.backwards) {
        // An LF is a character the digit pass leaves alone.
        if (options.zibblyCase) {
            forEachLine(lines, [&](std::size_t start, std::size_t end) {
                zibblyPassOnOwnSeed(lines.substr(start, end - start), options.leetText, target + start);
            });
        } else {
            characterPass(lines, options, target);
        }
        return lines.size();
    }
    std::size_t written = 0;
    while (!lines.empty()) {
        const std::size_t length = stretchLength(lines);
        written += convertStretch(lines.substr(0, length), options, target + written);
        lines.remove_prefix(length);
    }
    return written;
}

std::size_t LineTransformer::convertStretch(std::string_view lines, const ConvertOptions& options, char* target)
{
    char* passed = passBetweenSpaces(lines, options, true);
    // The word reversal ends a line's last word at its LF as at a space,
    // and leaves every byte that is not a word's where it stood.
    bool someLineEndsInSpace = false;
    for (const std::size_t lineFeed : m_lineFeeds) {
        passed[lineFeed] = Space;
        someLineEndsInSpace |= lineFeed > 0 && lines[lineFeed - 1] == Space;
    }
    reverseAllWords(std::string_view(passed, lines.size()), target, m_recentWords);
    for (const std::size_t lineFeed : m_lineFeeds)
        target[lineFeed] = LineFeed;
    return someLineEndsInSpace ? dropLastSpaces(lines, m_lineFeeds, target) : lines.size();
}

void LineTransformer::characterPassByLine(std::string_view lines, const ConvertOptions& options, char* out)
{
    // Without ZibblyCase no line needs a seed of its own.
    if (!options.zibblyCase)
        characterPass(lines, options, out);
    m_lineFeeds.clear();
    forEachLine(lines, [&](std::size_t start, std::size_t end) {
        if (options.zibblyCase)
            zibblyPassOnOwnSeed(lines.substr(start, end - start), options.leetText, out + start);
        m_lineFeeds.push_back(end - 1);
    });
}

void LineTransformer::zibblyPassOnOwnSeed(std::string_view line, bool leetText, char* out)
{
    m_random.seedFromClock();
    zibblyPass(line, leetText, out);
}

void LineTransformer::characterPass(std::string_view line, const ConvertOptions& options, char* out)
{
    // The pass changes bytes but never their number.
    if (options.zibblyCase)
        zibblyPass(line, options.leetText, out);
    else if (options.leetText)
        leetPass(line, out);
    else if (!line.empty())
        std::memcpy(out, line.data(), line.size());
}

void LineTransformer::leetPass(std::string_view line, char* out)
{
    std::size_t i = 0;
    for (; i + Block <= line.size(); i += Block)
        storeBlock(out + i, leetBlock(loadBlock(line.data() + i)));
    for (; i < line.size(); ++i)
        out[i] = static_cast<char>(LeetTable[static_cast<unsigned char>(line[i])]);
}

void LineTransformer::zibblyPass(std::string_view line, bool leetText, char* out)
{
    std::uint32_t state = m_random.state();
#if QUORBIT_BYTE_SHUFFLE
    if (hasByteShuffle())
        state = zibblyPassWithShuffle(line, leetText, state, out);
    else
#endif
        state = zibblyPassOf<false>(line, leetText, state, out);
    m_random.seed(state); // the next line's draws carry on from here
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
    reverseAllWords(text, target, m_recentWords);
    return text.size();
}

} // namespace quorbit
