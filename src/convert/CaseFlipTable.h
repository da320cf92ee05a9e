#pragma once

#include "ZibblyRandom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorbit {

// The case flips of the draws from one generator state on, worked out
// ahead of the case pass by the kernel set in use, for as many draws as
// the lines converted from that state have needed. Every line seeded
// within one clock reading starts from the same state, so its flips are
// worked out once and then only read; a line from a state of its own (a
// piece of a long line, or the first line after the clock moves on) has
// them worked out as it comes.
class CaseFlipTable
{
public:
    // The most draws a table holds: a longer run of draws goes in stretches.
    static constexpr std::size_t MaxDraws = std::size_t(1) << 13;
    // The draws whose flips the kernel sets work out, and read, at once.
    static constexpr std::size_t Block = 16;

    // The flips of at least `draws` draws from `state` on, `draws` being at
    // most MaxDraws, and of a block past them, as the case pass reads them.
    const char* from(std::uint32_t state, std::size_t draws)
    {
        if (state != m_blockStates.front() || draws >= m_knownBlocks * Block)
            workOut(state, draws);
        return m_flips.data();
    }

    // The state `draws` draws after the one the flips start from, for no
    // more draws than from() was last asked for.
    std::uint32_t stateAfter(std::size_t draws) const
    {
        return ZibblyRandom::stateAfter(m_blockStates[draws / Block], draws % Block);
    }

private:
    static constexpr std::size_t MaxBlocks = MaxDraws / Block + 1;

    // Makes what from() gives known.
    void workOut(std::uint32_t state, std::size_t draws);

    std::size_t m_knownBlocks = 0;
    std::vector<char> m_flips = std::vector<char>(MaxBlocks * Block);
    // The state at the start of every block of flips known, and after the
    // last: the first is the state the flips start from.
    std::vector<std::uint32_t> m_blockStates = std::vector<std::uint32_t>(MaxBlocks + 1);
};

} // namespace quorbit
