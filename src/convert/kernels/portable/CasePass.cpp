// The case pass and the line ends of the portable kernel set, which
// every processor runs, and the digit pass every set shares.

#include "KernelPrelude.h"

namespace quorbit::kernels::portable {
namespace {
#include "ByteBlock.h"
#include "portable/Vector.h"
#include "AsciiTables.h"
#include "generic/ByteMasks.h"
#include "generic/CharacterBlocks.h"
#include "portable/CaseFlips.h"
#include "generic/CasePass.h"
} // namespace

void caseFlipsAhead(std::uint32_t state, std::size_t blocks, char* flips, std::uint32_t* blockStates)
{
    caseFlipsAheadOf(state, blocks, flips, blockStates);
}

std::size_t casePass(std::string_view line, std::size_t readableBefore, bool leetText, const char* flips, char* out)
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

} // namespace quorbit::kernels::portable

namespace quorbit::kernels {

void digitPass(std::string_view line, char* out)
{
    portable::digitPassOf(line, out);
}

} // namespace quorbit::kernels
