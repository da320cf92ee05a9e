#pragma once

// The conversion written the plain way, one character and one utf8proc call
// at a time, with no shortcut: the oracle the core's fast paths are held to.

#include "LineTransformer.h"

#include <utf8proc.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// The length of the well-formed UTF-8 sequence at the start of `text`, by
// utf8proc's own decoder (not the core's), its code point in `codePoint`;
// 0 for a byte that starts none.
inline std::size_t decodeByUtf8proc(std::string_view text, char32_t& codePoint)
{
    utf8proc_int32_t decoded = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                     static_cast<utf8proc_ssize_t>(text.size()), &decoded);
    if (length <= 0)
        return 0;
    codePoint = static_cast<char32_t>(decoded);
    return static_cast<std::size_t>(length);
}

// utf8proc's own rules, pair by pair; a byte that is not UTF-8 stands alone.
inline std::vector<std::size_t> clusterEndsByUtf8proc(std::string_view text)
{
    std::vector<std::size_t> ends;
    std::size_t offset = 0;
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    while (offset < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = decodeByUtf8proc(text.substr(offset), codePoint);
        const auto current = length == 0 ? -1 : static_cast<utf8proc_int32_t>(codePoint);
        if (offset > 0 && (previous < 0 || current < 0 || utf8proc_grapheme_break_stateful(previous, current, &state)))
            ends.push_back(offset);
        if (current < 0)
            state = 0;
        previous = current;
        offset += length == 0 ? 1 : length;
    }
    if (offset > 0)
        ends.push_back(offset);
    return ends;
}

inline char caseAndLeet(char c, bool upper, const quorbit::ConvertOptions& options)
{
    if (options.zibblyCase && c >= 'a' && c <= 'z' && upper)
        c = static_cast<char>(c - 'a' + 'A');
    else if (options.zibblyCase && c >= 'A' && c <= 'Z' && !upper)
        c = static_cast<char>(c - 'A' + 'a');
    if (options.leetText) {
        switch (c) {
        case 'E': case 'e': return '3';
        case 'O': case 'o': return '0';
        case 'G': case 'g': return '6';
        case 'I': case 'i': return '1';
        default: break;
        }
    }
    return c;
}

inline std::string reverseWord(std::string_view word)
{
    std::string reversed;
    const std::vector<std::size_t> ends = clusterEndsByUtf8proc(word);
    for (std::size_t i = ends.size(); i-- > 0;) {
        const std::size_t start = i == 0 ? 0 : ends[i - 1];
        reversed.append(word.substr(start, ends[i] - start));
    }
    return reversed;
}

// One line, seeded from `random`'s clock when ZibblyCase is ticked.
inline std::string convert(std::string_view line, const quorbit::ConvertOptions& options,
                           quorbit::ZibblyRandom& random)
{
    if (options.zibblyCase)
        random.seedFromClock();
    std::string passed;
    for (std::size_t offset = 0; offset < line.size();) {
        char32_t codePoint = 0;
        const std::size_t length = std::max<std::size_t>(1, decodeByUtf8proc(line.substr(offset), codePoint));
        const bool upper = options.zibblyCase && random.draw(3) == 0;
        if (length == 1)
            passed += caseAndLeet(line[offset], upper, options);
        else
            passed.append(line.substr(offset, length));
        offset += length;
    }
    if (!options.backwards)
        return passed;
    if (!passed.empty() && passed.back() == ' ')
        passed.pop_back();
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = passed.find(' ', start);
        result += reverseWord(std::string_view(passed).substr(start, space - start));
        if (space == std::string::npos)
            return result;
        result += ' ';
        start = space + 1;
    }
}

} // namespace reference
