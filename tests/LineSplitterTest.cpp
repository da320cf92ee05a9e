#include "LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines splitInBlocks(std::string_view input, std::size_t blockSize)
{
    Lines lines;
    auto collect = [&lines](std::string_view line) { lines.emplace_back(line); };
    LineSplitter splitter;
    for (std::size_t i = 0; i < input.size(); i += blockSize)
        splitter.feed(input.substr(i, blockSize), collect);
    splitter.finish(collect);
    return lines;
}

struct SplitCase
{
    const char* name;
    std::string input;
    Lines lines;
};

// Names the case in test listings in place of its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class LineSplitting : public testing::TestWithParam<SplitCase> {};

// Every block size, so that every line break falls on a block boundary once.
TEST_P(LineSplitting, SameLinesWhateverTheBlockSize)
{
    const SplitCase& c = GetParam();
    for (std::size_t blockSize = 1; blockSize <= c.input.size() + 1; ++blockSize)
        EXPECT_EQ(splitInBlocks(c.input, blockSize), c.lines) << "block size " << blockSize;
}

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
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
