// The SSSE3 kernel set's case flips: the generator's states for sixteen
// characters worked out together, and moved to the bytes of their
// characters by a shuffle. Included inside the set's namespace, in its
// target region, after CharacterBlocks.h.
#pragma once

// The flips of sixteen characters in a row, the k-th at byte k - 1: as
// the portable set's asciiCaseFlips(). Each state is worked out in halves
// of 16 bits, eight states at once, where products of 32 bits go two at a
// time and must be gathered again (measured faster so; see
// docs/PERFORMANCE.md).
inline ByteBlock asciiCaseFlips(std::uint32_t state)
{
    using HalfWords = std::uint16_t __attribute__((vector_size(BlockSize)));
    constexpr std::size_t Lanes = BlockSize / sizeof(std::uint16_t);
    constexpr unsigned HalfBits = 16;
    constexpr std::uint32_t LowHalf = 0xFFFF;
    // Each jump's multiplier and increment (draws 1 to 16) in halves.
    struct JumpHalves
    {
        std::array<std::uint16_t, BlockSize> multiplierLow, multiplierHigh, incrementLow, incrementHigh;
    };
    static constexpr JumpHalves Jumps = [] {
        JumpHalves halves {};
        for (std::size_t k = 0; k < BlockSize; ++k) {
            const std::uint32_t increment = ZibblyRandom::stateAfter(0, k + 1);
            const std::uint32_t multiplier = ZibblyRandom::stateAfter(1, k + 1) - increment;
            halves.multiplierLow[k] = static_cast<std::uint16_t>(multiplier & LowHalf);
            halves.multiplierHigh[k] = static_cast<std::uint16_t>(multiplier >> HalfBits);
            halves.incrementLow[k] = static_cast<std::uint16_t>(increment & LowHalf);
            halves.incrementHigh[k] = static_cast<std::uint16_t>(increment >> HalfBits);
        }
        return halves;
    }();
    const auto lanesOf = [](const std::array<std::uint16_t, BlockSize>& halves, std::size_t first) {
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
}

// The case flips of a block whose bytes `draws` numbers, from the flips of
// sixteen draws in a row at `flips`: each moved to the bytes of its
// character by a shuffle.
inline ByteBlock flipsOfCharacters(const char* flips, const DrawNumbers& draws)
{
    return lookUp(loadBlock(flips), draws - 1);
}

// The case pass on the last bytes of a line, short of a block from `start`
// on, the flips of their draws at `flips` past the `drawn` draws made
// before them; adds their draws to `drawn`. The bytes are taken from the
// block that ends the line (which starts before the line where the line is
// shorter: the caller knows those bytes readable) and moved to its start
// by a shuffle, zeros after them, each a character of its own that changes
// nothing. The store runs into the slack past the line. False, with
// nothing done, when the bytes are not well-formed characters throughout.
// (Bytes gathered by small stores and loaded as a block would wait for the
// stores, and cost as much as the draws one by one.)
[[gnu::always_inline]] inline bool caseLineEnd(std::string_view line, std::size_t start, bool leetText,
                                               const char* flips, std::size_t& drawn, char* out)
{
    // Added with saturation, lifts an index of 16 or more to 0x80 or more,
    // for which the shuffle gives zero, and keeps the low four bits of the
    // others.
    constexpr ByteBlock PastBlock = ByteBlock {} + 0x70;
    const std::size_t size = line.size() - start;
    const auto padding = static_cast<std::uint8_t>(BlockSize - size);
    const ByteBlock indexes = blockOf(_mm_adds_epu8(vectorOf(ByteIndexes + padding), vectorOf(PastBlock)));
    const ByteBlock bytes = lookUp(loadBlock(line.data() + line.size() - BlockSize), indexes);
    if (highBitMask(bytes) == 0) {
        storeCased(bytes, loadBlock(flips + drawn), leetText, out + start);
        drawn += size;
        return true;
    }
    DrawNumbers numbering {};
    std::size_t characters = 0;
    if (numberCharacters(bytes, numbering, characters) == 0)
        return false;
    storeCased(bytes, flipsOfCharacters(flips + drawn, numbering), leetText, out + start);
    drawn += characters - padding;
    return true;
}
