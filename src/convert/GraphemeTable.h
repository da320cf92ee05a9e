#pragma once

#include <cstdint>

namespace quorbit::grapheme {

#include "GraphemeTable.inc"

// What the table holds for a code point: its key (the properties utf8proc's
// break rules read, numbered) in the low bits, and a flag.
constexpr std::uint8_t KeyMask = 0x3F;
// Two such code points side by side always break: the class is Other, a
// control but CR, a Hangul syllable or a pictograph, and no conjunct.
constexpr std::uint8_t Solo = 0x80;

constexpr std::uint8_t flagsOf(char32_t codePoint)
{
    constexpr unsigned BlockBits = 8;
    constexpr char32_t OffsetMask = (char32_t(1) << BlockBits) - 1;
    return GraphemeBlocks[GraphemeBlockOf[codePoint >> BlockBits]][codePoint & OffsetMask];
}

inline std::uint8_t keyOf(char32_t codePoint)
{
    return flagsOf(codePoint) & KeyMask;
}

// The break rules as a state machine over keys, which decides as utf8proc
// does. A run of text starts in the state its first code point gives; every
// further code point moves it on, and tells whether a cluster ends before.
using BreakState = std::uint16_t;

inline BreakState startState(std::uint8_t key)
{
    return GraphemeStarts[key];
}

inline BreakState nextState(BreakState state, std::uint8_t key, bool& breaksBefore)
{
    const std::uint16_t move = GraphemeMoves[state][key];
    breaksBefore = (move & 1u) != 0;
    return static_cast<BreakState>(move >> 1);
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

} // namespace quorbit::grapheme
