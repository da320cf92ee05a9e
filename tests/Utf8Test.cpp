#include "Utf8.h"

#include "TableCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace utf8 = quorbit::utf8;

struct SequenceCase
{
    const char* name;
    std::string bytes;
    std::size_t length;
};


class Utf8Sequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequence, LengthOfTheFirstCharacter)
{
    EXPECT_EQ(utf8::sequenceLength(GetParam().bytes), GetParam().length);
}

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
    EXPECT_EQ(utf8::decode("\xE2\x82\xAC", codePoint), 3u);
    EXPECT_EQ(codePoint, U'\u20AC');
    EXPECT_EQ(utf8::decode("\xF0\x9F\x91\x8D", codePoint), 4u);
    EXPECT_EQ(codePoint, U'\U0001F44D');
}

TEST(Utf8, ValidityOfWholeText)
{
    EXPECT_TRUE(utf8::isValid(""));
    EXPECT_TRUE(utf8::isValid("caf\xC3\xA9 \xF0\x9F\x91\x8D"));
    EXPECT_FALSE(utf8::isValid("caf\xC3"));
    EXPECT_FALSE(utf8::isValid("a\xFF" "b"));
}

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
