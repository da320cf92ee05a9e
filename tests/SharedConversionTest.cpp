#include "SharedConversion.h"

#include "TableCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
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

// One long line, then a few short ones: words of every kind and runs of
// spaces, bytes that are not UTF-8, a word longer than a piece, a stretch
// of characters with no ASCII byte between, and a lone CR that ends the
// long line and starts another.
std::string longLineThenLines()
{
    std::mt19937 random(11);
    const std::string words[] = {"Going", "g\xC3\xA9o", "\xD0\xBF\xD1\x80\xD0\xB8", "\xE6\xBC\xA2",
                                 "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "e\xCC\x81", "   ", "\xFF\xE2\x82",
                                 "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"};
    std::string text;
    while (text.size() < (6 << 20)) {
        text += words[random() % std::size(words)];
        text += ' ';
        if (text.size() % 1'500'000 < 8)
            text.append(LineConverter::LongWordSize + 1000, 'w');
        if (text.size() % 2'000'000 < 8) {
            for (int i = 0; i < 100'000; ++i)
                text += "\xE6\xBC\xA2";
        }
        if (text.size() % 4'000'000 < 8)
            text += '\r';
    }
    return text + "\nshort line\n  \nlast line\n";
}

class LineSharing : public testing::TestWithParam<SharingCase> {};

// The middle of a long line shared among threads, a read at a time,
// comes out as one thread converts the whole line, whatever the reads
// cut: a word, a character, a run of spaces. Reads that end a line, or
// hold a CR, or no place to cut, are converted by the caller's thread,
// which goes on from where the threads left the line.
TEST_P(LineSharing, WritesWhatOneThreadWould)
{
    const SharingCase& c = GetParam();
    const std::string text = longLineThenLines();
    std::mt19937 random(3);
    std::vector<std::string_view> reads;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t size = std::min<std::size_t>(rest.size(), 1 + random() % (600 << 10));
        reads.push_back(rest.substr(0, size));
        rest.remove_prefix(size);
    }
    const std::string alone = writtenBy([&](int fd) {
        OutputBuffer output(fd, 0);
        LineConverter lines(c.settings);
        lines.feed(text, output);
        lines.finish(output);
        ASSERT_TRUE(output.flush());
    });
    std::size_t readsShared = 0;
    const std::string shared = writtenBy([&](int fd) {
        OutputBuffer output(fd, 0);
        LineConverter lines(c.settings);
        SharedConversion workers(c.settings, fd, c.helpers);
        const auto takeBackLine = [&] {
            if (workers.sharesLine()) {
                ASSERT_TRUE(workers.writePending());
                lines.continueLine(workers.takeBackLine());
            }
        };
        for (const std::string_view read : reads) {
            if (read.find('\n') == std::string_view::npos) {
                if (const std::optional<bool> handedOver = workers.convertLineMiddle(read, lines, output)) {
                    ASSERT_TRUE(*handedOver);
                    ++readsShared;
                    continue;
                }
            }
            takeBackLine();
            lines.feed(read, output);
        }
        ASSERT_TRUE(workers.writePending());
        takeBackLine();
        lines.finish(output);
        ASSERT_TRUE(output.flush());
    });
    EXPECT_GT(readsShared, reads.size() / 2);
    ASSERT_EQ(shared.size(), alone.size());
    EXPECT_TRUE(shared == alone);
}

constexpr quorbit::ConvertOptions ZibblyOnly {true, false, false};
constexpr quorbit::ConvertOptions Backwards {false, false, true};

INSTANTIATE_TEST_SUITE_P(Table, LineSharing, testing::Values(
    SharingCase{"AllOptionsThreeHelpers", {All, 12345u, false}, 3},
    SharingCase{"ZibblyCutBetweenCharacters", {ZibblyOnly, 777u, false}, 2},
    SharingCase{"BackwardsCrlfOneHelper", {Backwards, std::nullopt, true}, 1},
    SharingCase{"LeetBackwardsSevenHelpers", {{false, true, true}, std::nullopt, false}, 7},
    SharingCase{"NoHelper", {All, 0u, false}, 0}),
    table_case::NameOf());

} // namespace
