// The case pass and the line ends of the SSSE3 kernel set, for x86
// processors that have the byte shuffle.

#include "KernelPrelude.h"
#include "TargetRegion.h"

#include <immintrin.h>

// Gives the set's exported functions their SSSE3 bodies: each passes its arguments straight to a
// helper from the headers included here. Those sit inside the unnamed namespace and target region,
// so their helpers stay private to this unit, and their order matters, as later ones use earlier
// names.
QUORBIT_TARGET_REGION_BEGIN("ssse3")
namespace quorbit::kernels::ssse3 {
namespace {
#include "ByteBlock.h"
#include "ssse3/Vector.h"
#include "AsciiTables.h"
#include "generic/ByteMasks.h"
#include "generic/CharacterBlocks.h"
#include "ssse3/CaseFlips.h"
#include "generic/CasePass.h"
} // namespace

void caseFlipsAhead(std::uint32_t state, std::size_t blocks, char* flips, std::uint32_t* blockStates)
{
    caseFlipsAheadOf(state, blocks, flips, blockStates);
}

// Flattening inlines the helpers' calls here where possible. caseLineEnd() loads the sixteen bytes
// that end the line, so for a line of 5 it reads 11 before its start.
[[gnu::flatten]] std::size_t casePass(std::string_view line, std::size_t readableBefore, bool leetText,
                                      const char* flips, char* out)
{
    return casePassOf(line, readableBefore, leetText, flips, out);
}

std::size_t findLineFeeds(std::string_view lines, std::vector<std::size_t>& lineFeeds)
{
    return lineFeedsOf(lines, lineFeeds);
}

std::optional<std::size_t> dropLineEndReturns(std::string_view lines, char* out)
{
    return withoutLineEndReturnsOf(lines, out);
}

std::size_t addLineEndReturns(std::string_view lines, char* out)
{
    return withLineEndReturnsOf(lines, out);
}

} // namespace quorbit::kernels::ssse3
QUORBIT_TARGET_REGION_END
