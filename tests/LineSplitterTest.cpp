/*
 * Checks that a text fed in blocks gives the same lines wherever the blocks end. A helper feeds
 * the splitter, finishes it and joins the parts handed to its callback into lines, which the tests
 * compare with a table or with a default splitter's lines.
 */
#include "LineSplitter.h"

#include "TableCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using table_case::PrintTo;

using Lines = std::vector<std::string>;

// The lines put together from their parts; `largestPart` the longest part
// handed on before its line ended.
Lines splitInBlocks(std::string_view input, std::size_t blockSize, LineSplitter splitter = {},
                    std::size_t* largestPart = nullptr)
{
    Lines lines;
    std::string line;
    auto collect = [&](std::string_view part, bool lineEnds) {
        line.append(part);
        // The caller sets the value to 0 first; it stays 0 when no text goes on before its line's
        // end.
        if (!lineEnds && largestPart)
            *largestPart = std::max(*largestPart, part.size());
        if (lineEnds) {
            lines.push_back(line);
            line.clear();
        }
    };
    for (std::size_t i = 0; i < input.size(); i += blockSize)
        splitter.feed(input.substr(i, blockSize), collect);
    // The last line may lack a break, and only this call tells the splitter that the input is
    // over.
    splitter.finish(collect);
    return lines;
}

struct SplitCase
{
    const char* name;
    std::string input;
    Lines lines;
};

class LineSplitting : public testing::TestWithParam<SplitCase> {};

// Every block size, so that every line break falls on a block boundary once.
TEST_P(LineSplitting, SameLinesWhateverTheBlockSize)
{
    const SplitCase& c = GetParam();
    // Going one past the size gives the empty input a round too, with block size 1.
    for (std::size_t blockSize = 1; blockSize <= c.input.size() + 1; ++blockSize)
        EXPECT_EQ(splitInBlocks(c.input, blockSize), c.lines) << "block size " << blockSize;
}

// In "a\r\r\nb" the first CR ends "a" and the CR LF pair ends an empty line; a break at the very
// end starts no further line.
INSTANTIATE_TEST_SUITE_P(Table, LineSplitting, testing::Values(
    SplitCase{"Empty", "", {}},
    SplitCase{"NoLineBreak", "abc", {"abc"}},
    SplitCase{"Lf", "ab\ncd\n", {"ab", "cd"}},
    SplitCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
    SplitCase{"LoneCr", "ab\rcd", {"ab", "cd"}},
    SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
    SplitCase{"LfThenCr", "a\n\rb", {"a", "", "b"}},
    SplitCase{"EmptyLines", "\n\n", {"", ""}},
    SplitCase{"TrailingCr", "a\r", {"a"}},
    SplitCase{"NulKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}}),
    table_case::NameOf());

// A long unfinished line goes on in parts where the rule allows, and comes
// together as the same lines.
TEST(LineSplitterPieces, LongLinesGoOnInPartsAndComeTogetherTheSame)
{
    const auto upToLastSpace = [](std::string_view text) {
        const std::size_t space = text.rfind(' ');
        return space == std::string_view::npos ? 0 : space;
    };
    std::string input;
    // Breaks follow words 699, 1399, 2099 and 2799; the last 200 words share a fifth line with the
    // x's.
    for (int i = 0; i < 3000; ++i)
        input += "word" + std::to_string(i) + (i % 700 == 699 ? "\r\n" : " ");
    input += std::string(5000, 'x') + " tail";
    for (const std::size_t blockSize : {7, 64, 1000, 100000}) {
        std::size_t largestPart = 0;
        const Lines lines = splitInBlocks(input, blockSize, LineSplitter(upToLastSpace, 256), &largestPart);
        EXPECT_EQ(lines, splitInBlocks(input, blockSize)) << "block size " << blockSize;
        // Equal lines alone would also pass if nothing had gone on early.
        EXPECT_GT(largestPart, 0u) << "block size " << blockSize;
    }
}

TEST(LineSplitterPieces, LineBreakRightAfterAPartStillEndsTheLine)
{
    const auto everything = [](std::string_view text) { return text.size(); };
    // The first block of 300 holds just the a's, so the LF opens the second.
    const std::string input = std::string(300, 'a') + "\n" + std::string(300, 'b');
    EXPECT_EQ(splitInBlocks(input, 300, LineSplitter(everything, 256)),
              (Lines {std::string(300, 'a'), std::string(300, 'b')}));
}

} // namespace
