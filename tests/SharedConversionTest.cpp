#include "SharedConversion.h"

#include "TableCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using table_case::PrintTo;

// Whole lines as a file would give them: short and long (past a part of a
// stretch), empty, with CR LF and lone CR inside, text outside ASCII, and
// any bytes but LF.
std::string mixedLines(std::size_t size)
{
    std::mt19937 random(7);
    const std::string words[] = {"Going", "g\xC3\xA9o", "\xD0\xBF\xD1\x80\xD0\xB8", "\xE6\xBC\xA2",
                                 "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "e\xCC\x81", "  ", "a\r\nb", "c\rd"};
    std::string text;
    while (text.size() < size) {
        const unsigned shape = random() % 50;
        if (shape == 0) {
            for (int i = 0; i < 20'000; ++i)
                text += "word ";
        } else if (shape == 1) {
            for (unsigned i = random() % 64; i > 0; --i)
                text += static_cast<char>(random() % 256 == '\n' ? 'n' : random() % 256);
        } else if (shape > 2) {
            for (unsigned i = random() % 30; i > 0; --i)
                text += words[random() % std::size(words)] + ' ';
        }
        text += '\n';
    }
    return text;
}

// What `write` wrote to the descriptor it was given.
template <typename Write>
std::string writtenBy(Write write)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    write(::fileno(file));
    std::string bytes(static_cast<std::size_t>(::lseek(::fileno(file), 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(::fileno(file), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    std::fclose(file);
    return bytes;
}

struct SharingCase
{
    const char* name;
    LineConverter::Settings settings;
    std::size_t helpers;
};

class StretchSharing : public testing::TestWithParam<SharingCase> {};

// A stretch shared among threads comes out as one thread writes it, after
// what the caller's buffer held before it and before what it holds after,
// however often the workers are used.
TEST_P(StretchSharing, WritesWhatOneThreadWould)
{
    const SharingCase& c = GetParam();
    const std::string first = mixedLines(3 << 20);
    const std::string second = mixedLines(200 << 10);
    const std::string alone = writtenBy([&](int fd) {
        OutputBuffer output(fd, 0);
        LineConverter lines(c.settings);
        output.append("held\n");
        lines.feed(first, output);
        output.append("between\n");
        lines.feed(second, output);
        lines.finish(output);
        output.append("after\n");
        ASSERT_TRUE(output.flush());
    });
    const std::string shared = writtenBy([&](int fd) {
        OutputBuffer output(fd, 0);
        SharedConversion workers(c.settings, fd, c.helpers);
        output.append("held\n");
        ASSERT_TRUE(workers.convert(first, output));
        output.append("between\n");
        ASSERT_TRUE(workers.convert(second, output));
        output.append("after\n");
        ASSERT_TRUE(workers.writePending());
        ASSERT_TRUE(output.flush());
    });
    ASSERT_EQ(shared.size(), alone.size());
    EXPECT_TRUE(shared == alone);
}

constexpr quorbit::ConvertOptions All {true, true, true};
constexpr quorbit::ConvertOptions LeetOnly {false, true, false};

INSTANTIATE_TEST_SUITE_P(Table, StretchSharing, testing::Values(
    SharingCase{"AllOptionsOneHelper", {All, 12345u, false}, 1},
    SharingCase{"AllOptionsThreeHelpers", {All, 12345u, false}, 3},
    SharingCase{"LeetWholeLinesAtOnce", {LeetOnly, std::nullopt, false}, 3},
    SharingCase{"BackwardsCrlf", {{false, false, true}, std::nullopt, true}, 2},
    SharingCase{"NoHelper", {All, 0u, false}, 0}),
    table_case::NameOf());

} // namespace
