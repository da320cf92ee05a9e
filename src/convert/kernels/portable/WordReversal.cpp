// The word reversal of the portable kernel set, which every processor
// runs: word by word.

#include "KernelPrelude.h"

namespace quorbit::kernels::portable {
namespace {
#include "ByteBlock.h"
#include "portable/Vector.h"
#include "generic/ByteMasks.h"
#include "generic/WordShortcuts.h"
#include "portable/BlockWords.h"
#include "generic/WordLoop.h"
} // namespace

void reverseWords(std::string_view text, char* target, RecentWords& recent)
{
    reverseWordsOf<TextBytes::Any>(text, target, recent);
}

} // namespace quorbit::kernels::portable
