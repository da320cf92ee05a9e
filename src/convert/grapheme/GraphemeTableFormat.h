#pragma once

#include <cstdint>

// The layout of the generated grapheme table, shared by its generator and
// its reader.
namespace quorbit::grapheme {

// What the table holds for a code point: its key (the properties utf8proc's
// break rules read, numbered) in the low bits, and a flag.
constexpr std::uint8_t KeyMask = 0x3F;
// Two such code points side by side always break: the class is Other, a
// control but CR, a Hangul syllable or a pictograph, and no conjunct.
constexpr std::uint8_t AlwaysBreaks = 0x80;

// Code points are looked up a page at a time: a page number for every page
// of code points, then the pages, each distinct one kept once.
constexpr unsigned PageShift = 8;
constexpr std::uint32_t CodePointsPerPage = std::uint32_t(1) << PageShift;
constexpr std::uint32_t CodePointLimit = 0x110000;

// The table of the first two bytes of three-byte sequences: a row for each
// lead (E0 to EF), a column for each second byte (80 to BF).
constexpr unsigned FirstLeadOfThree = 0xE0;
constexpr unsigned LeadsOfThree = 16;
constexpr unsigned FirstContinuation = 0x80;
constexpr unsigned ContinuationValues = 64;

// The rows of 64 code points of two-byte sequences are numbered by their
// lead from this byte on (the first two leads are ill-formed, their rows
// empty).
constexpr unsigned FirstRowLeadOfTwo = 0xC0;

// A row of 64 code points, by their last byte's low six bits: those of a
// plain key (one whose breaks are a letter's), and of those the ones that
// join what comes before (marks).
struct GraphemeRow
{
    std::uint64_t plain;
    std::uint64_t joins;
};

} // namespace quorbit::grapheme
