// The word reversal of the SSSE3 kernel set, for x86 processors that have
// the byte shuffle: several words of a block at once.

#include "KernelPrelude.h"
#include "TargetRegion.h"

#include <immintrin.h>

QUORBIT_TARGET_REGION_BEGIN("ssse3")
namespace quorbit::kernels::ssse3 {
namespace {
#include "ByteBlock.h"
#include "ssse3/Vector.h"
#include "generic/ByteMasks.h"
#include "generic/WordShortcuts.h"
#include "ssse3/AlwaysBreakingCharacters.h"
#include "ssse3/MarkedWords.h"
#include "ssse3/BlockWords.h"
#include "generic/WordLoop.h"
} // namespace

[[gnu::flatten]] void reverseWords(std::string_view text, char* target, RecentWords& recent)
{
    // A text of ASCII alone, as most lines of most text, spares every block
    // the search for characters of two or three bytes, and one without
    // characters of three the search for those.
    switch (textBytesOf(text)) {
    case TextBytes::Ascii:
        reverseWordsOf<TextBytes::Ascii>(text, target, recent);
        break;
    case TextBytes::UpToTwo:
        reverseWordsOf<TextBytes::UpToTwo>(text, target, recent);
        break;
    case TextBytes::UpToThree:
        reverseWordsOf<TextBytes::UpToThree>(text, target, recent);
        break;
    case TextBytes::Any:
        reverseWordsOf<TextBytes::Any>(text, target, recent);
        break;
    }
}

} // namespace quorbit::kernels::ssse3
QUORBIT_TARGET_REGION_END
