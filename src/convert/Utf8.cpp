#include "Utf8.h"

#include "GraphemeTable.h"

#include <utf8proc.h>

namespace quorbit::utf8 {

namespace {

// Most characters of most scripts break from whatever precedes them, and
// those pairs need only the table: a code point of the class Other starts a
// new cluster unless a Prepend character stands before it (or, since
// Unicode 15.1, an Indic conjunct joins it on), and two Solo code points
// always break. Every other pair goes through utf8proc's full rules. After
// such a break the rules' state starts afresh from the new character,
// which is the state utf8proc keeps after it too.
bool breakIsCertain(std::uint8_t previous, std::uint8_t current)
{
    constexpr std::uint8_t PlainOther = UTF8PROC_BOUNDCLASS_OTHER;
    constexpr std::uint8_t WithoutSolo = grapheme::ClassMask | grapheme::JoinsIndicConjuncts;
    if ((previous & current & grapheme::Solo) != 0)
        return true;
    return (current & WithoutSolo) == PlainOther
        && (previous & grapheme::ClassMask) != UTF8PROC_BOUNDCLASS_PREPEND;
}

} // namespace

bool isValid(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = sequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

void appendClusterEnds(std::string_view text, std::vector<std::size_t>& ends)
{
    std::size_t offset = 0;
    utf8proc_int32_t breakState = 0;
    char32_t previous = 0;
    std::uint8_t previousFlags = 0;
    bool previousIsCharacter = false;
    while (offset < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = decode(text.substr(offset), codePoint);
        const bool isCharacter = length != 0;
        // A byte that is not UTF-8 breaks from both sides.
        const std::uint8_t flags = isCharacter ? grapheme::flagsOf(codePoint) : 0;
        bool breakBefore = offset > 0;
        if (breakBefore && previousIsCharacter && isCharacter) {
            if (breakIsCertain(previousFlags, flags))
                breakState = 0;
            else
                breakBefore = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                               static_cast<utf8proc_int32_t>(codePoint),
                                                               &breakState);
        }
        if (breakBefore)
            ends.push_back(offset);
        if (!isCharacter)
            breakState = 0; // what follows starts afresh
        previous = codePoint;
        previousFlags = flags;
        previousIsCharacter = isCharacter;
        offset += isCharacter ? length : 1;
    }
    if (offset > 0)
        ends.push_back(offset);
}

} // namespace quorbit::utf8
