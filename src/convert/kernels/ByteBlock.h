// The vector layer every kernel set shares: sixteen bytes worked on at once
// with the compiler's vector extension (a "block"), and eight as one 64-bit
// integer (a "register"). Portable C++: each kernel set adds what its
// instruction set does better, highBitMask() first of all, in its own
// Vector.h. Included inside a kernel set's namespace.
#pragma once

constexpr std::size_t BlockSize = 16;
constexpr std::size_t RegisterSize = 8;
constexpr char Space = ' ';
constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
// A word's last register may run past the word, the case pass stores a
// whole block at a line's last bytes, and a word with marks is written as
// two whole blocks: all into the target's slack.
static_assert(TargetSlack >= RegisterSize && TargetSlack >= 2 * BlockSize - 1);
static_assert(SpacesBeforeText == RegisterSize && SpacesAfterText == 2 * BlockSize + 2);
// Registers: a one in every byte, and every byte's high bit.
constexpr std::uint64_t EveryByte = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;
// A mask of one bit for each byte of a block.
constexpr unsigned EveryByteOfBlock = (1u << BlockSize) - 1;

inline std::uint64_t loadRegister(const char* bytes)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    return bits;
}

inline std::uint32_t loadHalfRegister(const char* bytes)
{
    std::uint32_t half = 0;
    std::memcpy(&half, bytes, sizeof half);
    return half;
}

// Flags (in its high bit) every byte of `bits` that equals `byte`; the
// lowest flagged byte is always exact, higher ones may be false alarms.
inline std::uint64_t flagBytesEqualTo(std::uint64_t bits, char byte)
{
    const std::uint64_t zeroWhereEqual = bits ^ (EveryByte * static_cast<unsigned char>(byte));
    return (zeroWhereEqual - EveryByte) & ~zeroWhereEqual & HighBits;
}

using ByteBlock = std::uint8_t __attribute__((vector_size(BlockSize)));
// Every byte its own place in the block: 0 to 15.
constexpr ByteBlock ByteIndexes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

inline ByteBlock loadBlock(const char* bytes)
{
    ByteBlock block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

inline void storeBlock(char* bytes, ByteBlock block)
{
    std::memcpy(bytes, &block, sizeof block);
}

// Two registers, not highBitMask() of the block: measured no slower, and
// faster on text outside ASCII (docs/PERFORMANCE.md).
inline bool isAsciiBlock(const char* bytes)
{
    return ((loadRegister(bytes) | loadRegister(bytes + RegisterSize)) & HighBits) == 0;
}

// All ones where `mask` is set, from a comparison of blocks.
inline ByteBlock where(ByteBlock mask, ByteBlock yes, ByteBlock no)
{
    return (yes & mask) | (no & ~mask);
}

inline ByteBlock equalTo(ByteBlock bytes, unsigned char value)
{
    return reinterpret_cast<ByteBlock>(bytes == value);
}

// All ones at each UTF-8 continuation byte (10xxxxxx).
inline ByteBlock continuationsOf(ByteBlock bytes)
{
    constexpr unsigned char TopTwoBits = 0xC0;
    constexpr unsigned char ContinuationBits = 0x80;
    return equalTo(bytes & TopTwoBits, ContinuationBits);
}

inline bool any(ByteBlock mask)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The high bit of each byte of a block, as one bit each, with two
// multiplications: the portable form of a kernel set's highBitMask().
inline unsigned gatheredHighBits(ByteBlock bytes)
{
    constexpr std::uint64_t Gather = 0x0002040810204081u; // each high bit to a bit of the top byte
    constexpr unsigned TopByte = 56;
    constexpr unsigned BitsPerHalf = 8;
    std::uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    const auto low = static_cast<unsigned>(((halves[0] & HighBits) * Gather) >> TopByte);
    const auto high = static_cast<unsigned>(((halves[1] & HighBits) * Gather) >> TopByte);
    return low | (high << BitsPerHalf);
}

// A character or cluster, a few bytes long: cheaper copied here, in two
// registers (or halves) that may overlap, than through a call to memcpy.
inline void copyShort(const char* from, std::size_t length, char* to)
{
    constexpr std::size_t HalfRegister = RegisterSize / 2;
    if (length >= RegisterSize && length <= 2 * RegisterSize) {
        const std::uint64_t first = loadRegister(from);
        const std::uint64_t last = loadRegister(from + length - RegisterSize);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + length - RegisterSize, &last, sizeof last);
    } else if (length >= HalfRegister && length < RegisterSize) {
        const std::uint32_t first = loadHalfRegister(from);
        const std::uint32_t last = loadHalfRegister(from + length - HalfRegister);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + length - HalfRegister, &last, sizeof last);
    } else if (length > 0 && length < HalfRegister) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    } else {
        std::memcpy(to, from, length);
    }
}

// Whether the three bytes at `bytes` are one well-formed character that
// stands alone, looked up by its code point: for characters that share
