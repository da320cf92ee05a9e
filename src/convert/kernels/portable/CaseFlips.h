// The portable kernel set's case flips: a jump of the generator for every
// byte. Included inside the set's namespace, after CharacterBlocks.h.
#pragma once

// The flips of sixteen characters in a row, the k-th at byte k - 1.
inline ByteBlock asciiCaseFlips(std::uint32_t state)
{
    return caseFlips(state, ByteIndexes + 1); // every byte a character
}

// The case flips of a block whose bytes `draws` numbers.
inline ByteBlock flipsFor(std::uint32_t state, const DrawNumbers& draws)
{
    return caseFlips(state, draws);
}

// No shortcut for the last bytes of a line: the case pass takes them one
// by one.
constexpr bool caseLineEnd(std::string_view, std::size_t, bool, std::uint32_t&, char*)
{
    return false;
}
