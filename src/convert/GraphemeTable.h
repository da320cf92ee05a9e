#pragma once

#include <cstdint>

namespace quorbit::grapheme {

#include "GraphemeTable.inc"

// What the table holds for a code point: utf8proc's grapheme cluster break
// class in the low bits, and two flags.
constexpr std::uint8_t ClassMask = 0x3F;
// The code point takes part in an Indic conjunct (Unicode 15.1 and later).
constexpr std::uint8_t JoinsIndicConjuncts = 0x40;
// Two such code points side by side always break: the class is Other, a
// control but CR, a Hangul syllable or a pictograph, and no conjunct.
constexpr std::uint8_t Solo = 0x80;

inline std::uint8_t flagsOf(char32_t codePoint)
{
    constexpr unsigned BlockBits = 8;
    constexpr char32_t OffsetMask = (char32_t(1) << BlockBits) - 1;
    return GraphemeBlocks[GraphemeBlockOf[codePoint >> BlockBits]][codePoint & OffsetMask];
}

// True for a lead byte that starts only Solo characters, whatever
// continuation bytes follow it (GraphemeSoloLead, from the same table).
constexpr bool startsOnlySolo(unsigned char lead)
{
    return GraphemeSoloLead[lead];
}

// True for the first two bytes of a three-byte sequence, well formed, after
// which only Solo characters can follow (GraphemeSoloPairOfThree).
constexpr bool startsOnlySolo(unsigned char lead, unsigned char second)
{
    constexpr unsigned FirstLead = 0xE0;
    constexpr unsigned Leads = 16;
    constexpr unsigned FirstContinuation = 0x80;
    constexpr unsigned Continuations = 64;
    const unsigned leadIndex = lead - FirstLead;
    const unsigned secondIndex = second - FirstContinuation;
    return leadIndex < Leads && secondIndex < Continuations && GraphemeSoloPairOfThree[leadIndex][secondIndex];
}

inline std::uint8_t classOf(char32_t codePoint)
{
    return flagsOf(codePoint) & ClassMask;
}

} // namespace quorbit::grapheme
