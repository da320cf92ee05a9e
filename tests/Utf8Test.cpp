#include "Utf8.h"

#include "GraphemeTable.h"
#include "ReferenceConversion.h"
#include "TableCase.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace utf8 = quorbit::utf8;
using table_case::PrintTo;

struct SequenceCase
{
    const char* name;
    std::string bytes;
    // 0 stands for bytes that do not begin with a well-formed character.
    std::size_t length;
};

class Utf8Sequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequence, LengthOfTheFirstCharacter)
{
    EXPECT_EQ(utf8::sequenceLength(GetParam().bytes), GetParam().length);
}

// The refused rows sit just past a limit: F4 8F BF BF is U+10FFFF, while F4 90 80 80 would be
// 0x110000; ED A0 80 would be the surrogate 0xD800, and C0 AF would spell 0x2F in two bytes. The
// NUL row gives its size, since a bare literal would end at the NUL and make an empty string.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Sequence, testing::Values(
    SequenceCase{"Ascii", "ab", 1},
    SequenceCase{"Nul", std::string(1, '\0'), 1},
    SequenceCase{"TwoBytes", "\xC3\xA9", 2},
    SequenceCase{"ThreeBytes", "\xE2\x82\xAC", 3},
    SequenceCase{"FourBytes", "\xF0\x9F\x98\x80", 4},
    SequenceCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", 4},
    SequenceCase{"StrayContinuation", "\x80", 0},
    SequenceCase{"OverlongTwo", "\xC0\xAF", 0},
    SequenceCase{"OverlongThree", "\xE0\x80\xAF", 0},
    SequenceCase{"Surrogate", "\xED\xA0\x80", 0},
    SequenceCase{"AboveMaximum", "\xF4\x90\x80\x80", 0},
    SequenceCase{"CutShort", "\xE2\x82", 0},
    SequenceCase{"BadContinuation", "\xE2\x82x", 0},
    SequenceCase{"NeverALead", "\xFF", 0}),
    table_case::NameOf());

TEST(Utf8, DecodesCodePoints)
{
    char32_t codePoint = 0;
    // The return value counts bytes and the code point comes back by reference: E2 82 AC gives 2
    // << 12 | 2 << 6 | 0x2C = 0x20AC.
    EXPECT_EQ(utf8::decode("\xE2\x82\xAC", codePoint), 3u);
    EXPECT_EQ(codePoint, U'\u20AC');
    EXPECT_EQ(utf8::decode("\xF0\x9F\x91\x8D", codePoint), 4u);
    EXPECT_EQ(codePoint, U'\U0001F44D');
}

// sequenceLength() branches where decode() looks the lead byte up: both
// must take the same bytes, cut short or not, whatever follows the lead.
TEST(Utf8, LengthAgreesWithDecodingForEveryLeadAndSecondByte)
{
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned second = 0; second < 256; ++second) {
            // The first and the last continuation byte, and one that is none. With the fourth byte
            // and the four sizes this makes 24 texts for each pair of lead and second byte; the
            // empty text is not among them.
            for (const char third : {'\x80', '\xBF', 'A'}) {
                for (const char fourth : {'\x80', 'A'}) {
                    const std::string bytes = {static_cast<char>(lead), static_cast<char>(second), third, fourth};
                    for (std::size_t size = 1; size <= bytes.size(); ++size) {
                        // The view ends early but the bytes behind it stay in memory, so a
                        // function that reads past the size it was given can meet a plausible
                        // continuation byte and disagree.
                        const std::string_view cut(bytes.data(), size);
                        char32_t codePoint = 0;
                        ASSERT_EQ(utf8::sequenceLength(cut), utf8::decode(cut, codePoint))
                            << testing::PrintToString(std::string(cut));
                    }
                }
            }
        }
    }
}

TEST(Utf8, ValidityOfWholeText)
{
    EXPECT_TRUE(utf8::isValid(""));
    EXPECT_TRUE(utf8::isValid("caf\xC3\xA9 \xF0\x9F\x91\x8D"));
    EXPECT_FALSE(utf8::isValid("caf\xC3"));
    // The literal is split because a hex escape takes every hex digit that follows, and 'b' is
    // one.
    EXPECT_FALSE(utf8::isValid("a\xFF" "b"));
}

// UTF-16 of `bytes` as utf8::toUtf16() gives it, or nothing.
std::optional<std::u16string> toUtf16(std::string_view bytes)
{
    // One unit for each byte is always enough: characters of one to three bytes become one unit,
    // those of four become two. "café 👍" has 10 bytes and needs 7 units.
    std::u16string units(bytes.size(), u'\0');
    const std::optional<std::size_t> count = utf8::toUtf16(bytes, units.data());
    if (!count)
        return std::nullopt;
    units.resize(*count);
    return units;
}

TEST(Utf8, ToUtf16OnlyOfWellFormedText)
{
    // Empty text is well formed, so it gives an empty string and not nullopt.
    EXPECT_EQ(toUtf16(""), u"");
    EXPECT_EQ(toUtf16("caf\xC3\xA9 \xF0\x9F\x91\x8D"), u"café 👍");
    // Invalid bytes before, inside and after runs of eight ASCII bytes.
    for (const std::string_view invalid : {"caf\xC3", "a\xFF" "b", "abcdefgh\xC0\xAF", "\xED\xA0\x80" "abcdefghijk",
                                           "abcdefghijklmnop\xF4\x90\x80\x80"})
        EXPECT_EQ(toUtf16(invalid), std::nullopt) << invalid;
}

TEST(Utf8, ToUtf16AgreesWithUtf8procOnRandomText)
{
    // Characters of one to four bytes between runs of ASCII of any length,
    // so that every place of a character against the eight-byte runs comes.
    std::mt19937 random(11);
    // The nine-letter piece moves whatever follows it one place on against the eight-byte runs.
    const std::u32string pieces[] = {U"a", U"abcdefghi", U"é", U"Ж", U"中", U"😀", U"\u0301", U"\n", U"\U0010FFFF"};
    for (int text = 0; text < 200; ++text) {
        std::u32string codePoints;
        for (int piece = 0; piece < 40; ++piece)
            codePoints += pieces[random() % std::size(pieces)];
        std::string bytes;
        std::u16string expected;
        for (const char32_t codePoint : codePoints) {
            utf8proc_uint8_t encoded[4];
            const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), encoded);
            bytes.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
            // The surrogates are worked out here, independently of the function tested. U+1F600
            // less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give
            // DE00.
            if (codePoint >= 0x10000) {
                expected += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
                expected += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            } else {
                expected += static_cast<char16_t>(codePoint);
            }
        }
        EXPECT_EQ(toUtf16(bytes), expected);
    }
}

// Each end is the byte offset just past a cluster, so for text that is not empty the last one is
// its size.
std::vector<std::size_t> clusterEnds(std::string_view text)
{
    std::vector<std::size_t> ends;
    utf8::appendClusterEnds(text, ends);
    return ends;
}

TEST(Utf8, ClusterBoundaries)
{
    using Ends = std::vector<std::size_t>;
    EXPECT_EQ(clusterEnds(""), Ends{});
    EXPECT_EQ(clusterEnds("ab"), (Ends{1, 2}));
    EXPECT_EQ(clusterEnds("\r\n"), (Ends{2}));
    EXPECT_EQ(clusterEnds("e\xCC\x81x"), (Ends{3, 4}));                  // combining acute
    EXPECT_EQ(clusterEnds("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"               // DE flag
                          "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"), (Ends{8, 16})); // FR flag
    EXPECT_EQ(clusterEnds("a\xFF\xCC\x81"), (Ends{1, 2, 4}));             // a bad byte splits
}

using reference::clusterEndsByUtf8proc;

TEST(GraphemeTable, HoldsUtf8procsClassForEveryCodePoint)
{
    namespace grapheme = quorbit::grapheme;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        const int expected = utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint))->boundclass;
        // One key indexes both tables, so a code point needs a key that is right for its class and
        // for its conjunct property together.
        const std::uint8_t key = grapheme::keyOf(codePoint);
        ASSERT_EQ(grapheme::GraphemeKeyClass[key], expected) << "U+" << std::hex << std::uint32_t {codePoint};
#if UTF8PROC_VERSION_MAJOR > 2 || (UTF8PROC_VERSION_MAJOR == 2 && UTF8PROC_VERSION_MINOR >= 9)
        ASSERT_EQ(grapheme::GraphemeKeyConjunct[key],
                  utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint))->indic_conjunct_break)
            << "U+" << std::hex << std::uint32_t {codePoint};
#endif
    }
    // The lead-byte shortcuts promise always-breaking characters only.
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
        // A two-byte lead covers 64 code points: C3 gives 3 << 6, that is U+00C0 to U+00FF. Where
        // the shortcut says no, the loop ends at once, as a no promises nothing.
        for (char32_t codePoint = (lead & 0x1Fu) << 6; grapheme::startsOnlyAlwaysBreaking(static_cast<unsigned char>(lead))
             && codePoint < ((lead & 0x1Fu) << 6) + 64; ++codePoint)
            ASSERT_NE(grapheme::flagsOf(codePoint) & grapheme::AlwaysBreaks, 0) << "lead " << std::hex << lead;
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned second = 0; second < 256; ++second) {
            if (!grapheme::startsOnlyAlwaysBreaking(static_cast<unsigned char>(lead), static_cast<unsigned char>(second)))
                continue;
            // A pair the shortcut accepts must also start a well-formed character, which rules out
            // overlong pairs such as E0 80 and surrogates such as ED A0.
            const std::string start = {static_cast<char>(lead), static_cast<char>(second), '\x80'};
            ASSERT_EQ(utf8::sequenceLength(start), 3u) << std::hex << lead << ' ' << second;
            // E4 B8 gives 0x4000 | 0xE00, so the third byte runs through U+4E00 to U+4E3F.
            const char32_t first = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6);
            for (char32_t codePoint = first; codePoint < first + 64; ++codePoint)
                ASSERT_NE(grapheme::flagsOf(codePoint) & grapheme::AlwaysBreaks, 0) << std::hex << lead << ' ' << second;
        }
    }
    // A flag set on every code point would pass the loops above; the characters below that must
    // lack it catch that.
    EXPECT_NE(grapheme::flagsOf(U'a') & grapheme::AlwaysBreaks, 0);
    EXPECT_NE(grapheme::flagsOf(0xAC00) & grapheme::AlwaysBreaks, 0);  // Hangul LV
    EXPECT_EQ(grapheme::flagsOf(U'\r') & grapheme::AlwaysBreaks, 0);   // pairs with LF
    EXPECT_EQ(grapheme::flagsOf(0x0301) & grapheme::AlwaysBreaks, 0);  // combining acute
    EXPECT_EQ(grapheme::flagsOf(0x1F1E9) & grapheme::AlwaysBreaks, 0); // regional indicator
}

std::string encode(char32_t codePoint)
{
    // Four bytes hold the longest character; the string is then cut to the length written.
    std::string bytes(4, '\0');
    const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint),
                                             reinterpret_cast<utf8proc_uint8_t*>(bytes.data()));
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

// Where every code point of a run has a pair-decided key, the key of each
// and of the one before decide each break, as utf8proc decides it with all
// it has seen: random runs of code points of every key, those of the keys
// whose rules look further back (the pictographs' joiner, regional
// indicators) left out, as the table leaves them out.
TEST(GraphemeTable, PairDecidedKeysBreakAsUtf8procInEveryRun)
{
    namespace grapheme = quorbit::grapheme;
    const std::vector<char32_t> everyKind = {
        U'a', U'\r', U'\n', 0x0007 /* control */, 0x00AD /* control */, 0x0600 /* Prepend */,
        0x0301 /* Extend */, 0x064E /* Extend */, 0x0903 /* SpacingMark */, 0x0E33 /* SpacingMark */,
        0x1100 /* L */, 0x1160 /* V */, 0x11A8 /* T */, 0xAC00 /* LV */, 0xAC01 /* LVT */, 0x1F44D /* ExtPict */,
        0x1F3FD /* emoji modifier */, 0x0915 /* consonant */, 0x094D /* virama */, 0x200D /* ZWJ */,
        0x1F1E9 /* RI */, 0x4E2D,
    };
    std::vector<char32_t> decided;
    for (const char32_t codePoint : everyKind) {
        if (grapheme::isPairDecided(grapheme::keyOf(codePoint)))
            decided.push_back(codePoint);
    }
    EXPECT_FALSE(grapheme::isPairDecided(grapheme::keyOf(0x200D)));
    EXPECT_FALSE(grapheme::isPairDecided(grapheme::keyOf(0x1F1E9)));
    EXPECT_TRUE(grapheme::isPairDecided(grapheme::keyOf(0x0301)));
    EXPECT_TRUE(grapheme::isPairDecided(grapheme::keyOf(0x1F44D)));

    std::mt19937 generator(20261218);
    std::uniform_int_distribution<std::size_t> pick(0, decided.size() - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int round = 0; round < 200'000; ++round) {
        std::string text;
        std::vector<std::size_t> ends;
        std::uint8_t before = 0;
        for (int n = length(generator); n > 0; --n) {
            const char32_t codePoint = decided[pick(generator)];
            const std::uint8_t key = grapheme::keyOf(codePoint);
            if (!text.empty() && grapheme::breaksBetween(before, key))
                ends.push_back(text.size());
            text += encode(codePoint);
            before = key;
        }
        ends.push_back(text.size());
        ASSERT_EQ(ends, clusterEndsByUtf8proc(text)) << testing::PrintToString(text);
    }
}

// Every code point after, and before, characters of every grapheme class
// that matters: Prepend, Extend, ZWJ, SpacingMark, CR, LF, controls, Hangul
// jamo and syllables, regional indicators, pictographs, plain letters.
TEST(Utf8, ShortcutBreaksAsUtf8procOverAllCodePoints)
{
    const std::vector<char32_t> neighbours = {
        U'a', U'\r', U'\n', 0x0600 /* Prepend */, 0x0301 /* Extend */, 0x200D /* ZWJ */,
        0x0903 /* SpacingMark */, 0x1100 /* L */, 0x1160 /* V */, 0x11A8 /* T */, 0xAC00 /* LV */,
        0xAC01 /* LVT */, 0x1F1E9 /* RI */, 0x1F44D /* ExtPict */, 0x0915 /* consonant */, 0x094D /* virama */,
        0x00AD /* control */, 0x0007 /* control */, 0x4E2D, 0x1F3FD /* emoji modifier */,
    };
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        // Surrogates have no well-formed UTF-8; the random test below has one among its bad bytes.
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            continue;
        const std::string character = encode(codePoint);
        for (const char32_t neighbour : neighbours) {
            // The same neighbour on both sides tests the break before and the break after in one
            // text. Three regional indicators in a row also show the pairing: the first two join
            // and the third stands alone, with ends 8 and 12.
            const std::string around = encode(neighbour) + character + encode(neighbour);
            ASSERT_EQ(clusterEnds(around), clusterEndsByUtf8proc(around))
                << "U+" << std::hex << std::uint32_t {codePoint} << " beside U+" << std::uint32_t {neighbour};
        }
    }
}

// Random runs of awkward characters, bytes that are not UTF-8 among them.
TEST(Utf8, ShortcutBreaksAsUtf8procOnRandomText)
{
    // Atoms may combine into new characters: the cut-short E2 82 followed by the stray 80 is a
    // well-formed U+2080, while before most others it stays broken.
    const std::vector<std::string> atoms = {
        "a", "\r", "\n", "\r\n", "\xCC\x81", "\xE2\x80\x8D", "\xF0\x9F\x87\xA9", "\xF0\x9F\x91\x8D",
        "\xF0\x9F\x8F\xBD", "\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE1\x84\x80", "\xEA\xB0\x80", "\xD8\x80",
        "\xFF", "\x80", "\xE2\x82", "\xED\xA0\x80", "\xD0\xB6", "\xE4\xB8\xAD", "\xC3\xA9", "\xEF\xB8\x8F",
    };
    std::mt19937 generator(20261216);
    std::uniform_int_distribution<std::size_t> pick(0, atoms.size() - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int round = 0; round < 200'000; ++round) {
        std::string text;
        // The length is drawn once, in the initialiser, so a text has 1 to 24 atoms and is never
        // empty.
        for (int n = length(generator); n > 0; --n)
            text += atoms[pick(generator)];
        ASSERT_EQ(clusterEnds(text), clusterEndsByUtf8proc(text)) << testing::PrintToString(text);
    }
}
