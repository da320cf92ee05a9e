#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorbit::utf8 {

// Length of the well-formed UTF-8 sequence at the start of `bytes`
// (1 to 4), or 0 when the first byte does not start one: a stray
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF
// or a sequence cut short. Callers treat such a byte as a character of its
// own, so text that is not UTF-8 still passes through unharmed.
std::size_t sequenceLength(std::string_view bytes);

// Like sequenceLength, and stores the code point of a well-formed sequence.
std::size_t decode(std::string_view bytes, char32_t& codePoint);

bool isValid(std::string_view bytes);

// Appends the end offset of every extended grapheme cluster of `text`, in
// order; the last one is text.size(). A byte that is not UTF-8 forms a
// cluster of its own.
void appendClusterEnds(std::string_view text, std::vector<std::size_t>& ends);

} // namespace quorbit::utf8
