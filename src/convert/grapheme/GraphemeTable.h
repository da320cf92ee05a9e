#pragma once

#include "GraphemeTableFormat.h"

#include <cstdint>

namespace quorbit::grapheme {

#include "GraphemeTable.inc"

constexpr std::uint8_t flagsOf(char32_t codePoint)
{
    constexpr char32_t OffsetMask = CodePointsPerPage - 1;
    return GraphemePages[GraphemePageOf[codePoint >> PageShift]][codePoint & OffsetMask];
}

inline std::uint8_t keyOf(char32_t codePoint)
{
    return flagsOf(codePoint) & KeyMask;
}

constexpr bool alwaysBreaks(char32_t codePoint)
{
    return (flagsOf(codePoint) & AlwaysBreaks) != 0;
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

// Whether the breaks before a code point of this key, and before one after
// it, follow from the two code points' keys alone, as they do for most:
// not for the pictographs' joiner and regional indicators (and, from
// Unicode 15.1, the conjuncts' linker), whose rules look further back.
constexpr bool isPairDecided(std::uint8_t key)
{
    return key < GraphemePairDecidedKeys;
}

// Whether a cluster breaks between two code points of pair-decided keys,
// `before` and then `key`, wherever they stand in a run of such code
// points. Any keys may be asked about; for others the answer means nothing.
constexpr bool breaksBetween(std::uint8_t before, std::uint8_t key)
{
    return (GraphemePairBreaks[before] >> key & 1u) != 0;
}

// The row of 64 code points of a lead of two bytes, numbered from C0, or
// of the first two bytes of three, numbered from E0 80 (64 for each lead);
// the number after any row's is a row too, empty past the last.
constexpr const GraphemeRow& rowOfTwo(unsigned number)
{
    return GraphemeRows[GraphemeRowOfLeadOfTwo[number]];
}

constexpr const GraphemeRow& rowOfThree(unsigned number)
{
    return GraphemeRows[GraphemeRowOfPairOfThree[number]];
}

// True for a lead byte that starts only always-breaking characters,
// whatever continuation bytes follow it.
constexpr bool startsOnlyAlwaysBreaking(unsigned char lead)
{
    return GraphemeAlwaysBreakingLead[lead];
}

// True for the first two bytes of a three-byte sequence, well formed, after
// which only always-breaking characters can follow.
constexpr bool startsOnlyAlwaysBreaking(unsigned char lead, unsigned char second)
{
    const unsigned leadIndex = lead - FirstLeadOfThree;
    const unsigned secondIndex = second - FirstContinuation;
    return leadIndex < LeadsOfThree && secondIndex < ContinuationValues
        && GraphemeAlwaysBreakingPairOfThree[leadIndex][secondIndex];
}

} // namespace quorbit::grapheme
