/*
 * Extends the table of case flips by whole blocks, keeping those already known for as long as the
 * starting state stays the same.
 */
#include "CaseFlipTable.h"

#include "kernels/KernelSet.h"

namespace quorbit {

static_assert(CaseFlipTable::Block == kernels::CaseFlipBlock);

void CaseFlipTable::workOut(std::uint32_t state, std::size_t draws)
{
    if (state != m_blockStates.front()) {
        m_blockStates.front() = state;
        m_knownBlocks = 0;
    }
    // Up to the block past the last draw's.
    const std::size_t needed = draws / Block + 1;
    // 16 draws need 16 / 16 + 1 = 2 blocks; MaxDraws needs 513, exactly MaxBlocks.
    if (needed <= m_knownBlocks)
        return;
    // Resumes from the state stored after the last known block.
    kernels::activeKernels().caseFlipsAhead(m_blockStates[m_knownBlocks], needed - m_knownBlocks,
                                            m_flips.data() + m_knownBlocks * Block,
                                            m_blockStates.data() + m_knownBlocks);
    m_knownBlocks = needed;
}

} // namespace quorbit
