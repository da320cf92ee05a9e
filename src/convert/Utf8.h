#pragma once

#include "GraphemeTable.h"
#include "Utf8Rules.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorbit::utf8 {

// Length of the well-formed UTF-8 sequence at the start of `bytes`
// (1 to 4), or 0 when the first byte does not start one: a stray
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF
// or a sequence cut short; in that case `codePoint` is left as it was.
// Callers treat such a byte as a character of its own, so text that is not
// UTF-8 still passes through unharmed.
inline std::size_t decode(std::string_view bytes, char32_t& codePoint)
{
    if (bytes.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < FirstNonAscii) {
        codePoint = lead;
        return 1;
    }
    const LeadRule rule = LeadRules[lead];
    if (rule.length == 0 || bytes.size() < rule.length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < rule.secondLow || second > rule.secondHigh)
        return 0;
    char32_t value = (char32_t(lead & (0x7Fu >> rule.length)) << 6) | (second & 0x3Fu);
    for (std::size_t i = 2; i < rule.length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if (!isContinuation(next))
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    codePoint = value;
    return rule.length;
}

// As decode(), without the code point. Written as branches on the lead
// byte rather than a table: text of one script then takes one path every
// time, and the processor runs ahead on the length it predicts.
inline std::size_t sequenceLength(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    if (size == 0)
        return 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < FirstNonAscii)
        return 1;
    if (lead < FirstLeadOfThree)
        return lead >= FirstLeadOfTwo && size >= 2 && isContinuation(at(1)) ? 2 : 0;
    const LeadRule rule = LeadRules[lead];
    if (rule.length == 0 || size < rule.length || at(1) < rule.secondLow || at(1) > rule.secondHigh
        || !isContinuation(at(2)))
        return 0;
    if (rule.length == 3)
        return 3;
    return isContinuation(at(3)) ? 4 : 0;
}

// Whether `bytes` is well-formed UTF-8 throughout.
bool isValid(std::string_view bytes);

// Decodes `bytes` into UTF-16 units at `out`, which has room for
// bytes.size() of them (UTF-8 never takes more): how many it wrote, or
// nothing when the bytes are not well-formed UTF-8 (some may be written).
// ASCII goes eight bytes at a time.
std::optional<std::size_t> toUtf16(std::string_view bytes, char16_t* out);

// Calls `onEnd` with the end offset of every extended grapheme cluster of
// `text`, in order; the last one is text.size(). A byte that is not UTF-8
// forms a cluster of its own, and the text after it starts afresh.
template <typename OnEnd>
void forEachClusterEnd(std::string_view text, OnEnd&& onEnd)
{
    std::size_t offset = 0;
    grapheme::BreakState state = 0;
    bool startsAfresh = true;
    while (offset < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = decode(text.substr(offset), codePoint);
        bool breaksBefore = offset > 0;
        if (length == 0) {
            startsAfresh = true;
        } else if (startsAfresh) {
            state = grapheme::startState(grapheme::keyOf(codePoint));
            startsAfresh = false;
        } else {
            state = grapheme::nextState(state, grapheme::keyOf(codePoint), breaksBefore);
        }
        if (breaksBefore)
            onEnd(offset);
        offset += length == 0 ? 1 : length;
    }
    if (offset > 0)
        onEnd(offset);
}

// Appends the end offset of every cluster, as forEachClusterEnd() finds.
void appendClusterEnds(std::string_view text, std::vector<std::size_t>& ends);

} // namespace quorbit::utf8
