// The portable kernel set's case flips: a jump of the generator for every
// byte. Included inside the set's namespace, after CharacterBlocks.h.
#pragma once

// The flips of sixteen draws in a row, the case bit for upper case: the
// k-th draw's, from the state k steps after `state`, at byte k - 1.
inline ByteBlock asciiCaseFlips(std::uint32_t state)
{
    ByteBlock flips;
    for (std::size_t k = 0; k < BlockSize; ++k)
        flips[k] = ZibblyRandom::stateAfter(state, k + 1) < FirstChoiceBound ? CaseBit : 0;
    return flips;
}

// The case flips of a block whose bytes `draws` numbers, from the flips of
// sixteen draws in a row at `flips`.
inline ByteBlock flipsOfCharacters(const char* flips, const DrawNumbers& draws)
{
    ByteBlock block;
    for (std::size_t k = 0; k < BlockSize; ++k)
        block[k] = static_cast<std::uint8_t>(flips[draws[k] - 1]);
    return block;
}

// No shortcut for the last bytes of a line: the case pass takes them one
// by one.
constexpr bool caseLineEnd(std::string_view, std::size_t, bool, const char*, std::size_t&, char*)
{
    return false;
}
