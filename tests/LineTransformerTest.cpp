#include "LineTransformer.h"

#include "CaseFlipTable.h"
#include "KernelSets.h"
#include "ReferenceConversion.h"
#include "TableCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using quorbit::ConvertOptions;
using quorbit::LineTransformer;
using quorbit::ZibblyRandom;
using quorbit::kernels::KernelSet;
using kernel_sets::everyKernelSet;
using kernel_sets::kernelSetName;
using kernel_sets::UsedKernels;

namespace {

using table_case::PrintTo;

constexpr ConvertOptions None{};
constexpr ConvertOptions Zibbly{true, false, false};
constexpr ConvertOptions Leet{false, true, false};
constexpr ConvertOptions Backwards{false, false, true};
constexpr ConvertOptions ZibblyLeet{true, true, false};
constexpr ConvertOptions LeetBackwards{false, true, true};
constexpr ConvertOptions All{true, true, true};

// Every combination of the three options, as the bits of 0 to 7.
constexpr int OptionCombinations = 8;
constexpr ConvertOptions optionsFromBits(int bits)
{
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// A clock that stands still at 0, so every line gets the draws
// 0, 0, 2, 0, 0, 2, 0, 0, 1, 1, 0, 1, ...
class ClockAtZero
{
protected:
    std::string convert(std::string_view line, const ConvertOptions& options)
    {
        return transformer.processLine(line, options);
    }

    // Whether the line comes out under every combination of options as the
    // plain general path gives it.
    testing::AssertionResult matchesGeneralPath(std::string_view line)
    {
        for (int bits = 0; bits < OptionCombinations; ++bits) {
            const ConvertOptions options = optionsFromBits(bits);
            if (convert(line, options) != reference::convert(line, options, referenceRandom))
                return testing::AssertionFailure() << "options " << bits << ", line " << testing::PrintToString(line);
        }
        return testing::AssertionSuccess();
    }

    std::uint32_t now = 0;
    ZibblyRandom random{[this] { return now; }};
    ZibblyRandom referenceRandom{[this] { return now; }};
    LineTransformer transformer{random};
};

// Every test of the suite runs once for each kernel set.
class StoppedClock : public testing::TestWithParam<const KernelSet*>, protected ClockAtZero
{
    UsedKernels m_used {*GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Kernels, StoppedClock, everyKernelSet(), kernelSetName);

struct ConvertCase
{
    const char* name;
    ConvertOptions options;
    std::string line;
    std::string expected;
};

// A table of cases, each under every kernel set.
class Conversion : public testing::TestWithParam<std::tuple<ConvertCase, const KernelSet*>>, protected ClockAtZero
{
protected:
    const ConvertCase& testCase() const { return std::get<0>(GetParam()); }

private:
    UsedKernels m_used {*std::get<1>(GetParam())};
};

TEST_P(Conversion, GivesTheExpectedLine)
{
    EXPECT_EQ(convert(testCase().line, testCase().options), testCase().expected);
}

template <typename... Cases>
auto underEveryKernelSet(const Cases&... cases)
{
    return testing::Combine(testing::ValuesIn(std::vector<ConvertCase> {cases...}), everyKernelSet());
}

std::string caseAndKernelSetName(const testing::TestParamInfo<Conversion::ParamType>& info)
{
    std::string name = std::get<0>(info.param).name;
    name.append("_").append(std::get<1>(info.param)->name);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Options, Conversion, underEveryKernelSet(
    ConvertCase{"NoneKeepsTheLine", None, "Hello, World!\t42", "Hello, World!\t42"},
    ConvertCase{"ZibblySeedZero", Zibbly, "abcdefghijkl", "ABcDEfGHijKl"},
    ConvertCase{"ZibblyLowersToo", Zibbly, "ABCDEFGHIJKL", "ABcDEfGHijKl"},
    // "1" takes the first draw, so "bcd" gets the second to fourth.
    ConvertCase{"ZibblyDrawsForDigits", Zibbly, "1bcd", "1BcD"},
    ConvertCase{"ZibblyWithoutDigit", Zibbly, "bcd", "BCd"},
    ConvertCase{"LeetHelloWorld", Leet, "Hello World", "H3ll0 W0rld"},
    ConvertCase{"LeetGoing", Leet, "GOING", "601N6"},
    ConvertCase{"LeetBothCases", Leet, "eogiEOGI", "30613061"},
    ConvertCase{"ZibblyLeetAlwaysDigits", ZibblyLeet, "eogi EOGI", "3061 3061"},
    ConvertCase{"LeetThenBackwards", LeetBackwards, "Hello", "0ll3H"},
    ConvertCase{"AllThree", All, "abcdefghijkl", "lKj1H6f3DcBA"},
    ConvertCase{"BackwardsWords", Backwards, "Hello world", "olleH dlrow"}),
    caseAndKernelSetName);

INSTANTIATE_TEST_SUITE_P(Spaces, Conversion, underEveryKernelSet(
    ConvertCase{"LeadingSpacesStay", Backwards, "  ab cd", "  ba dc"},
    ConvertCase{"InnerRunStays", Backwards, "ab  cd", "ba  dc"},
    ConvertCase{"OneTrailingSpaceDropped", Backwards, "ab ", "ba"},
    ConvertCase{"OneSpaceLineEmpty", Backwards, " ", ""},
    // A final run keeps all its spaces but the last, which ends the word.
    ConvertCase{"TwoTrailingSpacesKeepOne", Backwards, "ab  ", "ba "},
    ConvertCase{"ThreeTrailingSpacesKeepTwo", Backwards, "ab   ", "ba  "},
    ConvertCase{"TwoSpaceLine", Backwards, "  ", " "},
    ConvertCase{"TabBelongsToTheWord", Backwards, "a\tb c", "b\ta c"},
    ConvertCase{"WordsOfEveryLength", Backwards, "a bcdefgh ijklmnop qrstuvwxyz0123456789 !",
                "a hgfedcb ponmlkji 9876543210zyxwvutsrq !"},
    ConvertCase{"OtherOptionsKeepSpaces", ZibblyLeet, "   ", "   "}),
    caseAndKernelSetName);

// Lone CR and LF are ordinary characters: converted around and kept.
INSTANTIATE_TEST_SUITE_P(LineBreakCharacters, Conversion, underEveryKernelSet(
    ConvertCase{"NoneKeepsCr", None, "ab\rcd", "ab\rcd"},
    ConvertCase{"LeetGoesOnAfterLf", Leet, "go\nego", "60\n360"},
    ConvertCase{"LeadingCrStillConverted", Leet, "\rego", "\r360"},
    ConvertCase{"ZibblyDrawsForCr", Zibbly, "\rbcd", "\rBcD"},
    ConvertCase{"BackwardsAroundCr", Backwards, "ab\rcd", "dc\rba"},
    ConvertCase{"CrLfPairStaysInOrder", Backwards, "a\r\nb", "b\r\na"}),
    caseAndKernelSetName);

INSTANTIATE_TEST_SUITE_P(Unicode, Conversion, underEveryKernelSet(
    ConvertCase{"AccentsUntouched", ZibblyLeet, "\xC3\xA9\xC3\x89", "\xC3\xA9\xC3\x89"},
    // One draw per character: é takes one draw, not two.
    ConvertCase{"OneDrawPerCharacter", Zibbly, "caf\xC3\xA9" "abc", "CAf\xC3\xA9" "AbC"},
    ConvertCase{"InvalidByteTakesOneDraw", Zibbly, "\xFF" "abc", "\xFF" "AbC"},
    ConvertCase{"Cafe", Backwards, "caf\xC3\xA9", "\xC3\xA9" "fac"},
    ConvertCase{"CombiningAccent", Backwards, "e\xCC\x81" "a", "ae\xCC\x81"},
    ConvertCase{"SkinToneEmoji", Backwards, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!",
                "!\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
    ConvertCase{"FamilyEmoji", Backwards,
                "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7x",
                "x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
    ConvertCase{"Flags", Backwards, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},
    ConvertCase{"InvalidBytesKept", Backwards, "a\xFF" "b \xE2\x82", "b\xFF" "a \x82\xE2"},
    ConvertCase{"NulIsACharacter", Leet, std::string("g\0o", 3), std::string("6\0" "0", 3)}),
    caseAndKernelSetName);

TEST_P(StoppedClock, EmptyLineStaysEmptyUnderEveryCombination)
{
    for (int bits = 0; bits < OptionCombinations; ++bits) {
        const ConvertOptions options = optionsFromBits(bits);
        EXPECT_EQ(convert("", options), "") << "options " << bits;
    }
}

TEST_P(StoppedClock, LongLinesAreConvertedWhole)
{
    std::string line;
    std::string expected;
    for (int i = 0; i < 20'000; ++i) {
        line += "ego ";
        expected += "063 ";
    }
    expected.pop_back(); // the last word's end mark
    EXPECT_EQ(convert(line, LeetBackwards), expected);
}

TEST_P(StoppedClock, EqualLinesWithinOneClockReadingComeOutEqual)
{
    const std::string line = "the same line, twice over";
    EXPECT_EQ(convert(line, Zibbly), convert(line, Zibbly));
}

TEST_P(StoppedClock, EveryLineIsSeededAfresh)
{
    int readings = 0;
    ZibblyRandom counting([&readings] { return static_cast<std::uint32_t>(readings++); });
    LineTransformer counted(counting);
    const std::string line(64, 'a');
    const std::string first = counted.processLine(line, Zibbly);
    const std::string second = counted.processLine(line, Zibbly);
    EXPECT_EQ(readings, 2);
    EXPECT_NE(first, second); // seeds 0 and 1 give other patterns
    EXPECT_EQ(first, convert(line, Zibbly));
}

// Each set's search for line ends finds every LF, however many 64 bytes
// hold and wherever the text ends, into one vector kept from search to
// search as the transformer keeps its own: given empty, too short, or
// holding a longer search's offsets.
TEST_P(StoppedClock, LineFeedSearchFindsEveryLineFeed)
{
    std::mt19937 generator(20270104);
    std::vector<std::size_t> offsets;
    for (const double share : {0.0, 0.02, 0.2, 0.5, 1.0}) {
        std::bernoulli_distribution isLineFeed(share);
        for (const std::size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 200, 3000}) {
            std::string text(size, 'a');
            std::vector<std::size_t> expected;
            for (std::size_t at = 0; at < size; ++at) {
                if (isLineFeed(generator)) {
                    text[at] = '\n';
                    expected.push_back(at);
                }
            }
            const std::size_t found = GetParam()->findLineFeeds(text, offsets);
            ASSERT_LE(found, offsets.size());
            EXPECT_EQ(std::vector(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(found)), expected)
                << "share " << share << ", size " << size;
        }
    }
}

// Each set drops the CR of every CR LF wherever the blocks cut the text (a
// CR LF alone in a block, several in one, a CR that ends a block with its
// LF in the next), and keeps every other byte; and it refuses a CR that no
// LF follows, wherever it stands.
TEST_P(StoppedClock, LineEndReturnsAreDropped)
{
    std::mt19937 generator(20270105);
    std::uniform_int_distribution<int> pick(0, 4);
    std::vector<char> out;
    for (const double share : {0.0, 0.1, 0.5, 1.0}) {
        std::bernoulli_distribution isLineEnd(share);
        for (const std::size_t size : {1, 2, 3, 15, 16, 17, 18, 31, 32, 33, 34, 64, 200, 3000}) {
            std::string lines;
            std::string expected;
            while (lines.size() + 1 < size) {
                if (isLineEnd(generator) && lines.size() + 2 < size) {
                    lines += "\r\n";
                    expected += '\n';
                    continue;
                }
                const char byte = "ab \n\xE2"[pick(generator)];
                lines += byte;
                expected += byte;
            }
            lines += '\n';
            expected += '\n';
            out.assign(lines.size() + LineTransformer::TargetSlack, '\0');
            const std::optional<std::size_t> copied = GetParam()->dropLineEndReturns(lines, out.data());
            ASSERT_TRUE(copied.has_value()) << "share " << share << ", size " << size;
            EXPECT_EQ(std::string(out.data(), *copied), expected) << "share " << share << ", size " << size;
            for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
                if (lines[at + 1] == '\n')
                    continue;
                std::string withLoneReturn = lines;
                withLoneReturn[at] = '\r';
                EXPECT_FALSE(GetParam()->dropLineEndReturns(withLoneReturn, out.data()).has_value())
                    << "a CR alone at " << at << " of " << size;
            }
        }
    }
}

// Each set puts a CR before every LF, however many a block holds and
// wherever they stand (a block of LFs alone, as empty lines make, one at
// either end of a half block), keeps every other byte, and writes no more
// than it says past what it was given room for.
TEST_P(StoppedClock, LineEndReturnsAreAdded)
{
    std::mt19937 generator(20270106);
    std::uniform_int_distribution<int> pick(0, 3);
    constexpr char Unwritten = '#';
    std::vector<char> out;
    for (const double share : {0.0, 0.1, 0.5, 1.0}) {
        std::bernoulli_distribution isLineFeed(share);
        for (const std::size_t size : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 200, 3000}) {
            std::string lines;
            std::string expected;
            while (lines.size() < size) {
                const char byte = isLineFeed(generator) ? '\n' : "ab \xE2"[pick(generator)];
                lines += byte;
                expected += byte == '\n' ? "\r\n" : std::string(1, byte);
            }
            const std::size_t room = 2 * lines.size() + LineTransformer::TargetSlack;
            out.assign(room + 1, Unwritten);
            const std::size_t copied = GetParam()->addLineEndReturns(lines, out.data());
            EXPECT_EQ(std::string(out.data(), copied), expected) << "share " << share << ", size " << size;
            EXPECT_EQ(out[room], Unwritten) << "share " << share << ", size " << size;
        }
    }
}

// An empty line has nothing to draw for, so it reads no clock, alone or
// among whole lines; the next line's draws are as they would be without it.
TEST_P(StoppedClock, EmptyLineReadsNoClock)
{
    int readings = 0;
    ZibblyRandom counting([&readings] { return static_cast<std::uint32_t>(readings++); });
    LineTransformer counted(counting);
    EXPECT_EQ(counted.processLine("", All), "");
    EXPECT_EQ(readings, 0);
    const std::string lines = "\n\nabc def\n\n";
    std::string result(lines.size() + LineTransformer::TargetSlack, '\0');
    result.resize(counted.convertLines(lines, All, result.data()));
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(result, "\n\n" + convert("abc def", All) + "\n\n");
}

// A letter is upper case for states below a third of 2^32, 0x55555556. The
// states on either side of that edge, and of the edge of its upper 16 bits,
// reached by every draw of a block, in a block of ASCII and in one of other
// characters too, come out as drawn one at a time.
TEST_P(StoppedClock, DrawsAtTheEdgeOfUpperCase)
{
    // An odd number's inverse modulo 2^32, by Newton's method: every step
    // doubles the low bits that are right, from three.
    const auto inverse = [](std::uint32_t odd) {
        std::uint32_t x = odd;
        for (int step = 0; step < 4; ++step)
            x *= 2 - odd * x;
        return x;
    };
    const std::vector<std::string> lines = {"abcdefghijklmnopqrstuvwxyzabcdefgh",
                                            "a\xC3\xA9" "bc\xC3\xA9" "defgh\xD0\x96" "ijklmnopqrstuvwxyz"};
    ZibblyRandom referenceRandom{[this] { return now; }};
    for (const std::uint32_t edge : {0x55555555u, 0x55555556u, 0x55550000u, 0x5555FFFFu, 0x5554FFFFu, 0x55560000u,
                                     0u, 0xFFFFFFFFu}) {
        for (std::size_t draw = 1; draw <= ZibblyRandom::MaxJump; ++draw) {
            const std::uint32_t increment = ZibblyRandom::stateAfter(0, draw);
            const std::uint32_t multiplier = ZibblyRandom::stateAfter(1, draw) - increment;
            now = (edge - increment) * inverse(multiplier);
            ASSERT_EQ(ZibblyRandom::stateAfter(now, draw), edge);
            for (const std::string& line : lines) {
                EXPECT_EQ(convert(line, Zibbly), reference::convert(line, Zibbly, referenceRandom))
                    << "state " << edge << " at draw " << draw << ", line " << testing::PrintToString(line);
            }
        }
    }
}

// The case flips worked out for one clock reading serve every line of it:
// lines each longer than the one before need flips past those known. A
// line of more draws than one table of flips holds goes in stretches:
// characters of every length, and bytes that are not UTF-8, at every place
// around a stretch's end (after runs of continuation bytes, too, where no
// character starts) come out as drawn one at a time.
TEST_P(StoppedClock, FlipsOfOneReadingServeLongerAndLongerLines)
{
    const std::vector<std::string> characters = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                                 "\xE4\xB8", "\x80\x80\x80\x80\x80", "\xFF"};
    std::string line;
    for (std::size_t length = 1; length < 1'000; length += length / 4 + 1) {
        while (line.size() < length)
            line += characters[line.size() % characters.size()];
        ASSERT_EQ(convert(line, Zibbly), reference::convert(line, Zibbly, referenceRandom)) << line.size();
    }
    constexpr std::size_t StretchEnd = quorbit::CaseFlipTable::MaxDraws;
    constexpr std::size_t Around = 6;
    for (const std::string& character : characters) {
        for (std::size_t start = StretchEnd - Around; start <= StretchEnd + Around; ++start) {
            std::string longLine(start, 'b');
            for (std::size_t copies = 0; longLine.size() < 2 * StretchEnd + Around; ++copies)
                longLine += character + characters[copies % characters.size()];
            ASSERT_EQ(convert(longLine, ZibblyLeet), reference::convert(longLine, ZibblyLeet, referenceRandom))
                << testing::PrintToString(character) << " at " << start;
        }
    }
}

// A line whose conversion fails (here its clock reading) leaves what the
// output held before it, nothing more.
TEST_P(StoppedClock, FailedLineLeavesTheOutputAsItWas)
{
    ZibblyRandom failing([]() -> std::uint32_t { throw std::runtime_error("no clock"); });
    LineTransformer failingTransformer(failing);
    std::string out = "kept|";
    EXPECT_THROW(failingTransformer.appendProcessedLine("Hello", All, out), std::runtime_error);
    EXPECT_EQ(out, "kept|");
}

TEST_P(StoppedClock, AppendsToWhatIsThere)
{
    std::string out = "kept|";
    transformer.appendProcessedLine("Hello", LeetBackwards, out);
    transformer.appendProcessedLine("go", Leet, out);
    EXPECT_EQ(out, "kept|0ll3H60");
}

// A line of 0 to `maxAtoms` atoms picked at random.
std::string lineOfAtoms(std::mt19937& generator, const std::vector<std::string>& atoms, int maxAtoms)
{
    std::uniform_int_distribution<std::size_t> pick(0, atoms.size() - 1);
    std::uniform_int_distribution<int> length(0, maxAtoms);
    std::string line;
    for (int n = length(generator); n > 0; --n)
        line += atoms[pick(generator)];
    return line;
}

// Text of every awkward kind: spaces in runs and at the ends, accents,
// combining marks after a space, emoji sequences, flags, CR, and bytes that
// are not UTF-8 (cut sequences, lone continuations, encoded surrogates).
std::string randomLine(std::mt19937& generator)
{
    static const std::vector<std::string> Atoms = {
        " ", "  ", "a", "Go", "EGOI", "word", "\xC3\xA9", "e\xCC\x81", " \xCC\x81",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "\r", "\xE2\x82", "\x80", "\xFF",
        "\xED\xA0\x80", "\xD0\xB6\xD1\x83\xD0\xBA", "\xE4\xB8\xAD\xE6\x96\x87", "\t",
    };
    return lineOfAtoms(generator, Atoms, 60);
}

// Converting a line in the pieces that pieceLength() allows, cut wherever a
// reader's buffer happens to end, gives exactly the whole line's result.
TEST_P(StoppedClock, PiecesGiveTheWholeLinesResult)
{
    std::mt19937 generator(20261216);
    for (int bits = 0; bits < OptionCombinations; ++bits) {
        const ConvertOptions options = optionsFromBits(bits);
        for (int round = 0; round < 400; ++round) {
            const std::string line = randomLine(generator);
            std::string pieces;
            transformer.beginLine(options);
            std::string_view rest = line;
            std::uniform_int_distribution<std::size_t> bufferEnd(0, rest.size());
            while (!rest.empty()) {
                const std::size_t seen = std::min(bufferEnd(generator), rest.size());
                const std::size_t length = LineTransformer::pieceLength(rest.substr(0, seen), options);
                if (length == 0)
                    break;
                transformer.appendLinePiece(rest.substr(0, length), options, pieces, false);
                rest.remove_prefix(length);
            }
            transformer.appendLinePiece(rest, options, pieces, true);
            ASSERT_EQ(pieces, convert(line, options)) << "options " << bits << ", line \"" << line << '"';
        }
    }
}

// Lines long enough to cross every block a fast path works in: runs of
// ASCII words of every length, words of one script, mixed words, and the
// awkward characters and bytes of randomLine().
std::string randomLongLine(std::mt19937& generator)
{
    static const std::vector<std::string> Atoms = {
        " ", "   ", "a", "Go", "EGOI", "wordy", "bigger words", "zibblyzibblyzibbly", "Hello, World!\t",
        "\xC3\xA9t\xC3\xA9", "na\xC3\xAFve", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
        "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "\xED\x95\x9C\xEA\xB5\xAD", "\xE3\x81\x8B\xE3\x82\x99",
        "\xE3\x82\xAB\xE3\x82\xBF",
        "\xF0\x9F\x99\x82", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "e\xCC\x81",
        "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", "\xD8\x80\xD8\xA8", "\r", "\r\n", "\x01", "\x7F",
        "\xE2\x82", "\x80", "\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xD0", "\xD1",
        "\xE4\xB8", "\xED\x95\x9C", "\xEB\x8B\xA4", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF",
        "\xF3\xA0\x80\x81", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80", "\xF0\x9F\x99",
    };
    return lineOfAtoms(generator, Atoms, 120);
}

// Lines without a byte of F0 or above, of characters of up to three bytes
// (text without emoji, which the word reversal takes apart): words of
// Chinese, Japanese and Korean, punctuation, the characters that join
// their neighbours among those that do not, and three bytes drawn at random
// after a lead of three, well formed or not. Up to `maxAtoms` atoms: enough
// of them cross the stretches the word reversal looks over ahead of its
// blocks.
std::string randomLineUpToThreeBytes(std::mt19937& generator, int maxAtoms = 60)
{
    static const std::vector<std::string> Atoms = {
        " ", " ", "  ", "a", "Go", "word", "\xC3\xA9t\xC3\xA9", "\xD0\xB6\xD1\x83\xD0\xBA", "e\xCC\x81",
        "\xE4\xB8\xAD\xE6\x96\x87", "\xED\x95\x9C\xEA\xB5\xAD", "\xE3\x82\xAB\xE3\x82\xBF",
        "\xE3\x81\x8B\xE3\x82\x99", "\xE3\x81\x8B\xE3\x82\x9A", "\xE3\x82\x9B",
        "\xE2\x80\x9C", "\xE2\x80\x94", "\xE2\x80\xA6", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x80\x8B",
        "\xE3\x80\x81", "\xE3\x80\xAA", "\xED\x9E\xA3", "\xED\x9E\xB0", "\xE1\x84\x80\xE1\x85\xA1",
        "\xE1\xBA\xA1", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", "\xEF\xB8\x8F", "\xEF\xBC\x81",
        "\xED\xA0\x80", "\xE0\x80\xAF", "\xE4\xB8", "\x80", "\r",
    };
    std::uniform_int_distribution<int> atomOrRandom(0, 3);
    std::uniform_int_distribution<int> byte(0, 0xFF);
    std::uniform_int_distribution<int> continuation(0x80, 0xBF);
    std::uniform_int_distribution<int> leadOfThree(0xE0, 0xEF);
    std::string line = lineOfAtoms(generator, Atoms, maxAtoms);
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != ' ' || atomOrRandom(generator) != 0)
            continue;
        // A character after a space, mostly well formed, now and then not.
        const int second = atomOrRandom(generator) == 0 ? byte(generator) % 0xF0 : continuation(generator);
        line.insert(at + 1, {static_cast<char>(leadOfThree(generator)), static_cast<char>(second),
                             static_cast<char>(continuation(generator))});
    }
    return line;
}

// The fast paths (ASCII blocks, words of one-character clusters, the table
// of grapheme classes) give exactly what the plain general path gives.
TEST_P(StoppedClock, MatchesTheGeneralPathOnRandomText)
{
    std::mt19937 generator(20261217);
    for (int round = 0; round < 30'000; ++round) {
        const std::string line = round % 3 == 0 ? randomLongLine(generator)
            : round % 3 == 1                     ? randomLine(generator)
                                                 : randomLineUpToThreeBytes(generator);
        now = static_cast<std::uint32_t>(generator());
        ASSERT_TRUE(matchesGeneralPath(line));
    }
}

// Lines of thousands of characters of up to three bytes, which the word
// reversal looks over a stretch at a time ahead of its blocks: words that
// cross the stretches' ends, and blocks without a space at their start.
TEST_P(StoppedClock, MatchesTheGeneralPathOnLongLinesWithoutEmoji)
{
    constexpr int AtomsOfALongLine = 2'000;
    std::mt19937 generator(20261218);
    for (int round = 0; round < 100; ++round) {
        const std::string line = randomLineUpToThreeBytes(generator, AtomsOfALongLine);
        now = static_cast<std::uint32_t>(generator());
        ASSERT_TRUE(matchesGeneralPath(line));
    }
}

// A word too long to hold twice, converted in chunks last first in the
// middle of a line, gives the whole line's result: words of every kind of
// character long enough for many chunks, after words and spaces and before
// them, cut in chunks of a few bytes so that every kind of neighbour meets
// a chunk's edge, and of none but ASCII letters, where chunks are exact.
TEST_P(StoppedClock, LongWordsInChunksGiveTheWholeLinesResult)
{
    std::mt19937 generator(20261218);
    std::uniform_int_distribution<std::size_t> chunkSize(1, 40);
    const auto noSpaces = [](std::string text) {
        std::replace(text.begin(), text.end(), ' ', '_');
        return text;
    };
    for (int round = 0; round < 3'000; ++round) {
        const ConvertOptions options = optionsFromBits(round % OptionCombinations | 4); // Backwards always
        const std::string before = randomLine(generator);
        const std::string spaces(round % 3, ' ');
        const std::string word = round % 5 == 0 ? std::string(1 + round % 97, 'x')
            : noSpaces(randomLongLine(generator) + randomLineUpToThreeBytes(generator));
        std::string after;
        if (round % 2 != 0)
            after.append(" ").append(randomLine(generator));
        const std::string line = before + spaces + word + after;

        now = static_cast<std::uint32_t>(generator());
        std::string pieces;
        transformer.beginLine(options);
        const std::size_t beforeEnd = LineTransformer::pieceLength(before + spaces + 'x', options);
        transformer.appendLinePiece(std::string_view(line).substr(0, beforeEnd), options, pieces, false);
        transformer.convertLongWord(std::string_view(line).substr(beforeEnd, before.size() + spaces.size()
                                                                                  + word.size() - beforeEnd),
                                    options, chunkSize(generator), [&](std::string_view chunk) { pieces += chunk; });
        transformer.appendLinePiece(after, options, pieces, true);
        ASSERT_EQ(pieces, reference::convert(line, options, referenceRandom))
            << "options " << (round % OptionCombinations | 4) << ", line " << testing::PrintToString(line);
    }
}

// Whole lines converted at once come out as each line converted alone and
// ended by an LF: each seeded afresh (the clock moves on at every reading
// here), each dropping its own last space under Backwards. Texts of a few
// lines, and of many, past the stretches they are taken in; lines empty,
// of spaces alone, and long; runs of empty lines of every length up to
// a few registers, first, between and last.
class WholeLines : public testing::TestWithParam<const KernelSet*>
{
    UsedKernels m_used {*GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Kernels, WholeLines, everyKernelSet(), kernelSetName);

TEST_P(WholeLines, ComeOutAsEachLineAlone)
{
    std::mt19937 generator(20261218);
    for (int round = 0; round < 240; ++round) {
        const ConvertOptions options = optionsFromBits(round % OptionCombinations);
        const int lineCount = round % 6 == 0 ? 300 : round % 5;
        std::string text;
        std::vector<std::string> lines;
        for (int i = 0; i < lineCount; ++i) {
            std::string line = i % 50 == 7 ? randomLongLine(generator) : randomLine(generator);
            if (i % 11 == round % 11)
                line = std::string(static_cast<std::size_t>((round + i) % 4), ' ');
            std::erase(line, '\r'); // a CR ends a line
            std::erase(line, '\n');
            if (i % 7 == round % 7) {
                const auto emptyLines = static_cast<std::size_t>((round + i) % 27);
                text.append(emptyLines, '\n');
                lines.insert(lines.end(), emptyLines, std::string());
            }
            text += line + '\n';
            lines.push_back(std::move(line));
        }
        if (round % 3 == 0) {
            text.append(static_cast<std::size_t>(round % 19), '\n');
            lines.resize(lines.size() + static_cast<std::size_t>(round % 19));
        }
        const auto start = static_cast<std::uint32_t>(generator());
        std::uint32_t aloneReadings = start;
        std::uint32_t atOnceReadings = start;
        ZibblyRandom aloneRandom {[&aloneReadings] { return aloneReadings++; }};
        ZibblyRandom atOnceRandom {[&atOnceReadings] { return atOnceReadings++; }};
        LineTransformer alone(aloneRandom);
        LineTransformer atOnce(atOnceRandom);
        std::string expected;
        for (const std::string& line : lines) {
            alone.appendProcessedLine(line, options, expected);
            expected += '\n';
        }
        std::string result(text.size() + LineTransformer::TargetSlack, '\0');
        result.resize(atOnce.convertLines(text, options, result.data()));
        ASSERT_EQ(result, expected) << "options " << round % OptionCombinations << ", text "
                                    << testing::PrintToString(text);
    }
}

// A word that takes the cluster walk is remembered by its bytes, and
// reversed the same way when it comes again: words alike but for their
// length (zero bytes are bytes too) or their last byte, and words on either
// side of the longest remembered of each size (16 and 32 bytes), come out
// as they did the first time, in any order.
TEST_P(StoppedClock, RecurringWordsComeOutAsTheFirstTime)
{
    const std::string accented = "e\xCC\x81";
    const std::string fiveAccented = accented + accented + accented + accented + accented;
    const std::string tenAccented = fiveAccented + fiveAccented;
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::vector<std::string> words = {
        accented, accented + '\0', accented + std::string(2, '\0'), "a\xCC\x88", "a\xCC\x88" "b", "a\xCC\x88" "c",
        fiveAccented + "a", fiveAccented + "ab", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
        family, family + '\0', family + std::string(2, '\0'), tenAccented + "ab", tenAccented + "ac",
        tenAccented + "abc",
    };
    for (const std::string& first : words) {
        for (const std::string& second : words) {
            const std::string line = first + ' ' + second + ' ' + first;
            ASSERT_EQ(convert(line, Backwards), reference::convert(line, Backwards, random))
                << testing::PrintToString(line);
        }
    }
}

// The cluster walk takes a word of up to 64 bytes whose clusters are of up
// to 16 bytes a block at a time, and the rest character by character:
// words on either side of both limits, and clusters on either side of a
// block, come out as the plain conversion gives them, with the words
// around them whole.
TEST_P(StoppedClock, ClustersAndWordsAtTheWalksLimits)
{
    const std::string accent = "\xCC\x81";
    const std::string conjunct = "\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"; // sa, virama, ta, e
    const auto cluster = [&accent](std::size_t size) {
        std::string marked = size % 2 == 0 ? "\xC3\xA9" : "e"; // one byte or two, then accents
        while (marked.size() < size)
            marked += accent;
        return marked;
    };
    for (const std::size_t clusterSize : {15, 16, 17, 18, 31}) {
        for (const std::size_t wordSize : {33, 63, 64, 65, 66, 130, 300}) {
            // Clusters of several bytes after the first, or of one.
            for (const bool conjuncts : {true, false}) {
                std::string word = cluster(clusterSize);
                while (conjuncts && word.size() + conjunct.size() <= wordSize)
                    word += conjunct;
                word.append(wordSize - word.size(), 'x');
                for (const std::string& line : {"ab " + word + " cd", word, word + "  " + conjunct}) {
                    ASSERT_EQ(convert(line, Backwards), reference::convert(line, Backwards, random))
                        << testing::PrintToString(line);
                }
            }
        }
    }
}

// Text of ever new words that take the cluster walk, among a few that
// recur: past a few thousand of them most words go unremembered, and every
// word still comes out as the plain conversion gives it, those found again
// and those walked alone.
TEST_P(StoppedClock, ManyNewWordsAmongRecurringOnes)
{
    const std::string accent = "\xCC\x81";
    const std::vector<std::string> recurring = {"e" + accent, "n\xCC\x83o", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"};
    std::string line;
    for (int word = 0; word < 20'000; ++word) {
        // A letter and an accent for each base-26 digit of the number.
        for (int rest = word; rest > 0 || line.empty() || line.back() == ' '; rest /= 26)
            line += static_cast<char>('a' + rest % 26) + accent;
        line += ' ';
        if (word % 5 == 0)
            line += recurring[static_cast<std::size_t>(word) % recurring.size()] + ' ';
    }
    ASSERT_EQ(convert(line, Backwards), reference::convert(line, Backwards, referenceRandom));
}

// Words with no ASCII byte are tried as characters of one length only
// while such words are common: text whose words carry marks, then text of
// such words, then marks again, comes out as the plain conversion gives it
// all along, whether the try is made or not.
TEST_P(StoppedClock, ScriptsWithAndWithoutMarksInTurn)
{
    const std::vector<std::string> marked = {"\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
                                             "\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E"};
    const std::vector<std::string> plain = {"\xD0\xBC\xD0\xB8\xD1\x80", "\xE6\xBC\xA2\xE5\xAD\x97",
                                            "\xE3\x81\x8B\xE3\x81\xAA"};
    for (const auto* words : {&marked, &plain, &marked, &plain}) {
        std::string line;
        for (std::size_t word = 0; word < 5'000; ++word)
            line += (*words)[word % words->size()] + (word % 3 == 0 ? "\xD0\xB0 " : " ");
        ASSERT_EQ(convert(line, Backwards), reference::convert(line, Backwards, random));
    }
}

// The UTF-8 of a code point of up to three bytes.
std::string utf8Of(char32_t codePoint)
{
    constexpr char32_t LastOfOne = 0x7F;
    constexpr char32_t LastOfTwo = 0x7FF;
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (codePoint <= LastOfOne)
        return std::string(1, byte(codePoint));
    if (codePoint <= LastOfTwo)
        return {byte(0xC0 | codePoint >> 6), byte(0x80 | (codePoint & 0x3F))};
    return {byte(0xE0 | codePoint >> 12), byte(0x80 | (codePoint >> 6 & 0x3F)), byte(0x80 | (codePoint & 0x3F))};
}

// Words of the scripts whose letters carry marks, which the word reversal
// takes a word at a time by the rows of 64 code points around its first
// character, and a long word two blocks at a time from its end: letters
// and marks of rows on either side of a row boundary, characters of rows
// further off, of the same width and of another, marks that stand first,
// characters that join what follows (Arabic's number signs), bytes cut
// from a character or not continuing it, Hangul written as jamo, and
// clusters of many marks, in words of up to several blocks, come out as
// the plain conversion gives them.
TEST_P(StoppedClock, MarkedWordsComeOutAsThePlainConversion)
{
    struct Script
    {
        const char* name;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        char32_t mark; // one that joins what comes before, for long clusters
    };
    const std::vector<Script> scripts = {
        // Number signs (Prepend), letters, harakat, superscript alef, and
        // Persian letters two and three rows on; Cyrillic and a Latin accent
        // further off.
        {"Arabic", {{0x0600, 0x0605}, {0x0628, 0x064A}, {0x064B, 0x0652}, {0x0670, 0x0670}, {0x0686, 0x0686},
                    {0x06AF, 0x06AF}, {0x06CC, 0x06CC}, {0x0436, 0x0436}, {0x0301, 0x0301}},
         0x064E},
        // Signs before the letters (a spacing mark among them), letters,
        // vowel signs, the virama, the danda; Bengali beside, CJK far off.
        {"Devanagari", {{0x0900, 0x0903}, {0x0915, 0x0939}, {0x093E, 0x094C}, {0x094D, 0x094D}, {0x0964, 0x0964},
                        {0x0995, 0x0995}, {0x09CD, 0x09CD}, {0x4E2D, 0x4E2D}},
         0x093F},
        // Letters, the vowel and tone marks, SARA AM (a spacing mark),
        // the leading vowels; Lao in the rows after; Hangul jamo; a Latin
        // letter whose last two bytes are those of a Thai mark.
        {"Thai", {{0x0E01, 0x0E2E}, {0x0E31, 0x0E3A}, {0x0E40, 0x0E44}, {0x0E47, 0x0E4E}, {0x0E81, 0x0E81},
                  {0x0EB4, 0x0EB4}, {0x1100, 0x1100}, {0x1161, 0x1161}, {0x1E31, 0x1E31}},
         0x0E31},
        // Letters and signs from the first row of a lead's second byte
        // (80), Tibetan in the row before, digits in the row after.
        {"Myanmar", {{0x1000, 0x102A}, {0x102B, 0x103E}, {0x1040, 0x1049}, {0x0FC0, 0x0FC5}}, 0x102D},
        // Conjoining jamo, every leading and trailing consonant and vowel
        // and the fillers; the tone marks, syllables written whole, the
        // extended jamo, the compatibility jamo (whose last two bytes are
        // those of conjoining ones), and the rows on either side; an accent
        // and an ASCII letter.
        {"Hangul jamo", {{0x1100, 0x11FF}, {0x302E, 0x302F}, {0xAC00, 0xAC01}, {0xA960, 0xA960}, {0xD7B0, 0xD7B0},
                         {0xD7CB, 0xD7CB}, {0x3131, 0x3134}, {0x10FF, 0x10FF}, {0x1200, 0x1200}, {0x0301, 0x0301},
                         {0x0061, 0x0061}},
         0x1161},
    };
    std::mt19937 generator(20270104);
    std::uniform_int_distribution<int> characters(1, 40);
    std::uniform_int_distribution<int> oneIn(0, 39);
    std::uniform_int_distribution<int> marks(1, 24);
    // Bytes just outside the continuations, put in place of one.
    const std::string notContinuation = "\x7F\xC0\xC1";
    for (const Script& script : scripts) {
        std::vector<char32_t> palette;
        for (const auto& [first, last] : script.ranges) {
            for (char32_t codePoint = first; codePoint <= last; ++codePoint)
                palette.push_back(codePoint);
        }
        std::uniform_int_distribution<std::size_t> pick(0, palette.size() - 1);
        for (int round = 0; round < 3'000; ++round) {
            std::string line;
            for (int word = 0; word < 8; ++word) {
                for (int n = characters(generator); n > 0; --n) {
                    std::string character = utf8Of(palette[pick(generator)]);
                    if (oneIn(generator) == 0)
                        character.pop_back();
                    else if (oneIn(generator) == 0 && character.size() > 1)
                        character[1 + static_cast<std::size_t>(oneIn(generator)) % (character.size() - 1)] =
                            notContinuation[static_cast<std::size_t>(oneIn(generator)) % notContinuation.size()];
                    line += character;
                    for (int n = oneIn(generator) == 0 ? marks(generator) : 0; n > 0; --n)
                        line += utf8Of(script.mark);
                }
                line += ' ';
            }
            ASSERT_EQ(convert(line, Backwards), reference::convert(line, Backwards, random))
                << script.name << ": " << testing::PrintToString(line);
        }
    }
}

// Runs of LFs of every length across the words the count looks at
// together, alone and before other bytes.
TEST(EmptyLinesAtStart, CountsEveryLeadingLineFeed)
{
    for (std::size_t run = 0; run <= 70; ++run) {
        const std::string lineFeeds(run, '\n');
        EXPECT_EQ(LineTransformer::emptyLinesAtStart(lineFeeds), run);
        for (const std::string after : {"x", "\r\n", " \n\n"})
            EXPECT_EQ(LineTransformer::emptyLinesAtStart(lineFeeds + after + lineFeeds), run)
                << run << " then " << testing::PrintToString(after);
    }
}

TEST(PieceLength, KeepsWordsAndCharactersWhole)
{
    EXPECT_EQ(LineTransformer::pieceLength("ab cd ef", Backwards), 5u);
    EXPECT_EQ(LineTransformer::pieceLength("abcdef", Backwards), 0u);
    EXPECT_EQ(LineTransformer::pieceLength("ab \xC3\xA9", None), 3u);
    EXPECT_EQ(LineTransformer::pieceLength("\xC3\xA9\xC3", Zibbly), 0u);
}

} // namespace
