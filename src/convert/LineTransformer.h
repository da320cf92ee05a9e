#pragma once

#include "ZibblyRandom.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit {

// The three transformations a user can tick.
struct ConvertOptions
{
    bool zibblyCase = false; // random letter case, one in three upper
    bool leetText = false;   // E, O, G, I become 3, 0, 6, 1
    bool backwards = false;  // every word reversed
};

// Converts one line of UTF-8 text. The case and digit pass comes first, one
// character (code point) at a time; the word reversal then works on its
// result, keeping user-perceived characters (grapheme clusters) whole.
// Only ASCII letters change case or turn into digits; every other byte,
// including bytes that are not UTF-8, comes out as it went in.
class LineTransformer
{
public:
    explicit LineTransformer(ZibblyRandom& random);

    std::string processLine(std::string_view line, const ConvertOptions& options);

    // The same conversion, appended to `out`: lets a caller that converts
    // many lines reuse one buffer.
    void appendProcessedLine(std::string_view line, const ConvertOptions& options,
                             std::string& out);

private:
    void appendCharacterPass(std::string_view line, const ConvertOptions& options,
                             std::string& out);
    void appendZibblyCase(std::string_view line, bool leetText, char* out);
    // `text` must have eight spaces readable on either side.
    void appendWordsReversed(std::string_view text, std::string& out);
    void reverseUnicodeWords(std::string_view text, char* target);
    void reverseClusters(std::string_view word, char* target);

    ZibblyRandom& m_random;
    std::string m_passResult;
    std::vector<std::size_t> m_clusterEnds;
};

} // namespace quorbit
