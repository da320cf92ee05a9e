#include "Utf8.h"

#include <utf8proc.h>

namespace quorbit::utf8 {

namespace {

// Stands for a byte that is not UTF-8: a cluster boundary on both sides.
constexpr utf8proc_int32_t NoCodePoint = -1;

constexpr utf8proc_int32_t FirstCombiningMark = 0x300;

// Below the combining marks every character is of the class Other but the
// controls (C0, DEL and C1, and the soft hyphen), and none is Prepend.
bool isPlainBelowCombiningMarks(utf8proc_int32_t codePoint)
{
    return codePoint < FirstCombiningMark && codePoint >= 0x20 && (codePoint < 0x7F || codePoint > 0x9F)
        && codePoint != 0xAD;
}

// Most characters of most scripts break from whatever precedes them: a
// code point of the grapheme class Other starts a new cluster unless a
// Prepend character stands before it (and, since Unicode 15.1, unless it
// is a consonant that an Indic conjunct joins on). Those pairs need only a
// property lookup; every other pair goes through utf8proc's full rules.
// After such a break the rules' state starts afresh from the new character,
// which is what utf8proc's state holds after an Other character too.
bool breaksBeforePlainCharacter(utf8proc_int32_t previous, utf8proc_int32_t current, bool& known)
{
    if (isPlainBelowCombiningMarks(current) && previous < FirstCombiningMark) {
        known = true;
        return true;
    }
    const utf8proc_property_t* property = utf8proc_get_property(current);
    known = property->boundclass == UTF8PROC_BOUNDCLASS_OTHER;
#if UTF8PROC_VERSION_MAJOR > 2 || (UTF8PROC_VERSION_MAJOR == 2 && UTF8PROC_VERSION_MINOR >= 9)
    known = known && property->indic_conjunct_break == UTF8PROC_INDIC_CONJUNCT_BREAK_NONE;
#endif
    return known && utf8proc_get_property(previous)->boundclass != UTF8PROC_BOUNDCLASS_PREPEND;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// The ranges allowed for the second byte, after the lead byte, as in the
// table of well-formed byte sequences of the Unicode standard.
struct LeadRule
{
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

LeadRule ruleFor(unsigned char lead)
{
    if (lead < 0x80u)
        return {1, 0, 0};
    if (lead >= 0xC2u && lead <= 0xDFu)
        return {2, 0x80u, 0xBFu};
    if (lead == 0xE0u)
        return {3, 0xA0u, 0xBFu};
    if (lead == 0xEDu)
        return {3, 0x80u, 0x9Fu};
    if (lead >= 0xE1u && lead <= 0xEFu)
        return {3, 0x80u, 0xBFu};
    if (lead == 0xF0u)
        return {4, 0x90u, 0xBFu};
    if (lead >= 0xF1u && lead <= 0xF3u)
        return {4, 0x80u, 0xBFu};
    if (lead == 0xF4u)
        return {4, 0x80u, 0x8Fu};
    return {0, 0, 0};
}

} // namespace

std::size_t sequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const LeadRule rule = ruleFor(lead);
    if (rule.length <= 1)
        return rule.length;
    if (bytes.size() < rule.length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < rule.secondLow || second > rule.secondHigh)
        return 0;
    for (std::size_t i = 2; i < rule.length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i])))
            return 0;
    }
    return rule.length;
}

std::size_t decode(std::string_view bytes, char32_t& codePoint)
{
    const std::size_t length = sequenceLength(bytes);
    if (length == 0)
        return 0;
    static constexpr unsigned char LeadMask[] = {0, 0x7Fu, 0x1Fu, 0x0Fu, 0x07u};
    char32_t value = static_cast<unsigned char>(bytes[0]) & LeadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
    codePoint = value;
    return length;
}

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
    utf8proc_int32_t previous = NoCodePoint;
    while (offset < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = decode(text.substr(offset), codePoint);
        const auto current = length == 0 ? NoCodePoint : static_cast<utf8proc_int32_t>(codePoint);
        bool breakBefore = offset > 0;
        if (breakBefore && previous != NoCodePoint && current != NoCodePoint) {
            bool plain = false;
            breakBefore = breaksBeforePlainCharacter(previous, current, plain);
            if (plain)
                breakState = 0;
            else
                breakBefore = utf8proc_grapheme_break_stateful(previous, current, &breakState);
        }
        if (breakBefore)
            ends.push_back(offset);
        if (current == NoCodePoint)
            breakState = 0; // what follows starts afresh
        previous = current;
        offset += length == 0 ? 1 : length;
    }
    if (offset > 0)
        ends.push_back(offset);
}

} // namespace quorbit::utf8
