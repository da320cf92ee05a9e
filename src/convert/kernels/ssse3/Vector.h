// The SSSE3 kernel set's vector layer: a byte shuffle (over one block or
// two), shifts, minima and maxima and the bit gather of SSE2. Included
// inside the set's namespace, in its target region.
#pragma once

// The high bit of each byte of a block, as one bit each (so for a block
// compared into all ones or all zeros, which bytes compared true).
inline unsigned highBitMask(ByteBlock bytes)
{
    using SignedBlock = char __attribute__((vector_size(BlockSize)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<SignedBlock>(bytes)));
}

// Every byte the block's last place, for a shuffle that spreads that byte.
constexpr ByteBlock EveryLastPlace = ByteBlock {} + (BlockSize - 1);

using Vector = __m128i;

Vector vectorOf(ByteBlock bytes)
{
    return std::bit_cast<Vector>(bytes);
}

inline ByteBlock blockOf(Vector vector)
{
    return std::bit_cast<ByteBlock>(vector);
}

// The bytes of `table` that `indexes` (0 to 15 each) pick.
inline ByteBlock lookUp(ByteBlock table, ByteBlock indexes)
{
    return blockOf(_mm_shuffle_epi8(vectorOf(table), vectorOf(indexes)));
}

// The block without its byte at `place`, those after it moved down one
// (the last byte then twice); as it is for a place past the block.
inline ByteBlock withoutByteAt(ByteBlock bytes, unsigned place)
{
    using Shuffle = std::array<std::uint8_t, BlockSize>;
    static constexpr auto Shuffles = [] {
        std::array<Shuffle, BlockSize + 1> shuffles {};
        for (std::size_t at = 0; at <= BlockSize; ++at) {
            for (std::size_t k = 0; k < BlockSize; ++k)
                shuffles[at][k] = static_cast<std::uint8_t>(k < at ? k : std::min(k + 1, BlockSize - 1));
        }
        return shuffles;
    }();
    return lookUp(bytes, std::bit_cast<ByteBlock>(Shuffles[std::min<std::size_t>(place, BlockSize)]));
}

// Half `Half` of the block (0 its first eight bytes, 1 its last) stored
// at `out` with a CR before each of its bytes that `feeds` marks (its low
// eight bits, one a byte): all of them spread by one shuffle from a table
// of every mask, whatever their number. Returns the bytes that count; the
// whole block is written.
template <unsigned Half>
inline std::size_t storeHalfWithReturnsBefore(ByteBlock bytes, unsigned feeds, char* out)
{
    constexpr std::size_t HalfSize = BlockSize / 2;
    constexpr std::size_t Masks = std::size_t(1) << HalfSize;
    // The shuffle reads the half's bytes from places 0 to 7 and a CR from
    // place 8 on.
    static constexpr std::uint8_t ReturnPlace = HalfSize;
    struct Spread
    {
        std::array<std::uint8_t, BlockSize> shuffle;
        std::size_t size;
    };
    static constexpr auto Spreads = [] {
        std::array<Spread, Masks> spreads {};
        for (std::size_t mask = 0; mask < Masks; ++mask) {
            Spread& spread = spreads[mask];
            spread.shuffle.fill(ReturnPlace);
            std::size_t to = 0;
            for (std::size_t from = 0; from < HalfSize; ++from) {
                if ((mask >> from & 1u) != 0)
                    spread.shuffle[to++] = ReturnPlace;
                spread.shuffle[to++] = static_cast<std::uint8_t>(from);
            }
            spread.size = to;
        }
        return spreads;
    }();
    const Vector returns = vectorOf(ByteBlock {} + static_cast<unsigned char>(CarriageReturn));
    const Vector source = Half == 0 ? _mm_unpacklo_epi64(vectorOf(bytes), returns)
                                    : _mm_unpackhi_epi64(vectorOf(bytes), returns);
    const Spread& spread = Spreads[feeds & (Masks - 1)];
    storeBlock(out, lookUp(blockOf(source), std::bit_cast<ByteBlock>(spread.shuffle)));
    return spread.size;
}

// A block with its bytes moved `Bytes` places up (toward its end; down for
// a negative count), zeros shifted in.
template <int Bytes>
inline ByteBlock shifted(ByteBlock bytes)
{
    if constexpr (Bytes >= 0)
        return blockOf(_mm_slli_si128(vectorOf(bytes), Bytes));
    else
        return blockOf(_mm_srli_si128(vectorOf(bytes), -Bytes));
}

// All ones where a byte of `bytes` is below `bound`, both below 128: a
// signed comparison, one instruction where an unsigned one takes three.
inline ByteBlock belowSmall(ByteBlock bytes, unsigned char bound)
{
    return blockOf(_mm_cmpgt_epi8(vectorOf(ByteBlock {} + bound), vectorOf(bytes)));
}

// Each byte's bits moved `Bits` places up, as a shift of 16-bit lanes and
// a mask: two instructions where a byte's shift by adding takes `Bits`.
template <unsigned Bits>
inline ByteBlock shiftedBitsUp(ByteBlock bytes)
{
    constexpr auto KeptBits = static_cast<unsigned char>(0xFF << Bits);
    return blockOf(_mm_slli_epi16(vectorOf(bytes), Bits)) & KeptBits;
}

inline ByteBlock maxOf(ByteBlock a, ByteBlock b)
{
    return blockOf(_mm_max_epu8(vectorOf(a), vectorOf(b)));
}

inline ByteBlock minOf(ByteBlock a, ByteBlock b)
{
    return blockOf(_mm_min_epu8(vectorOf(a), vectorOf(b)));
}

// Every byte the largest of itself and those below it (Direction 1) or
// above it (Direction -1).
template <int Direction>
inline ByteBlock runningMax(ByteBlock bytes)
{
    bytes = maxOf(bytes, shifted<Direction>(bytes));
    bytes = maxOf(bytes, shifted<2 * Direction>(bytes));
    bytes = maxOf(bytes, shifted<4 * Direction>(bytes));
    return maxOf(bytes, shifted<8 * Direction>(bytes));
}

// The block `now` moved `Bytes` places up (toward its end), the last bytes
// of the block before it, `before`, moved in.
template <int Bytes>
inline ByteBlock shiftedIn(ByteBlock now, ByteBlock before)
{
    return blockOf(_mm_alignr_epi8(vectorOf(now), vectorOf(before), BlockSize - Bytes));
}

// The bytes of `table`, two blocks one after the other, that `indexes`
// pick (what an index past them picks means nothing).
inline ByteBlock lookUpAcross(const std::array<ByteBlock, 2>& table, ByteBlock indexes)
{
    // A shuffle gives zero where an index has its high bit set and reads
    // only the low four bits of the others: an index of the second block,
    // raised with saturation, sets its high bit, and one of the first,
    // lowered by a block, wraps round to set it.
    constexpr unsigned char IntoHighBit = 0x80 - BlockSize;
    const ByteBlock inFirst = blockOf(_mm_adds_epu8(vectorOf(indexes), vectorOf(ByteBlock {} + IntoHighBit)));
    return lookUp(table[0], inFirst) | lookUp(table[1], indexes - BlockSize);
}
