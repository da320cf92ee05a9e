// Runs the built zibbly binary with arguments, input files and redirections,
// and checks what it writes and how it exits.

#include "TableCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using table_case::PrintTo;

constexpr const char* GnuTime = "/usr/bin/time";
// Eight threads convert a large regular file from a mapping of it, fewer
// read it, on any machine: one thread's output is what the others must give.
constexpr const char* MappingThreads = "--threads=8";
constexpr const char* OneThread = "--threads=1";

struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ZibblyFilter : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zibbly-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override { fs::remove_all(dir); }

    // Starts zibbly with `args` and the file actions given, which it then
    // destroys. 0 when it could not start.
    static pid_t spawnZibbly(std::vector<std::string> args, posix_spawn_file_actions_t& actions)
    {
        args.insert(args.begin(), ZIBBLY_PATH);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, ZIBBLY_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << ZIBBLY_PATH;
            return 0;
        }
        return pid;
    }

    // Runs zibbly in `dir` with `input` on standard input; standard output
    // goes to `outPath` (a file in `dir` unless given), appended to with
    // `appendOut`.
    Outcome run(std::vector<std::string> args, std::string_view input = {}, fs::path outPath = {},
                bool appendOut = false)
    {
        const fs::path inPath = dir / "stdin";
        const fs::path errPath = dir / "stderr";
        const bool captureOut = outPath.empty();
        if (captureOut)
            outPath = dir / "stdout";
        writeFile(inPath, input);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                         O_WRONLY | O_CREAT | (appendOut ? O_APPEND : O_TRUNC), 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

        Outcome outcome;
        const pid_t pid = spawnZibbly(std::move(args), actions);
        if (pid == 0)
            return outcome;
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (captureOut)
            outcome.out = readFile(outPath);
        outcome.err = readFile(errPath);
        return outcome;
    }

    // Runs zibbly with `input` coming through a pipe in pieces of odd sizes,
    // now and then after a pause, as from a slow writer; gives its output.
    std::string runThroughPipe(std::vector<std::string> args, std::string_view input)
    {
        std::signal(SIGPIPE, SIG_IGN); // should zibbly end early, the test must see it
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        const fs::path outPath = dir / "piped";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const pid_t pid = spawnZibbly(std::move(args), actions);
        ::close(pipeEnds[0]);
        const std::size_t pieceSizes[] = {1, 4093, 65536, 100'000, 300'000};
        std::size_t piece = 0;
        for (std::size_t at = 0; pid != 0 && at < input.size(); ++piece) {
            const std::size_t size = std::min(pieceSizes[piece * 7 % std::size(pieceSizes)], input.size() - at);
            const ssize_t written = ::write(pipeEnds[1], input.data() + at, size);
            if (written <= 0)
                break;
            at += static_cast<std::size_t>(written);
            if (piece % 5 == 0)
                ::usleep(1000);
        }
        ::close(pipeEnds[1]);
        int status = 0;
        if (pid != 0)
            waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return readFile(outPath);
    }

    // The processors this test may run on; zibbly started while this
    // process is pinned to `one` alone converts on one thread.
    struct Processors
    {
        cpu_set_t all;
        cpu_set_t one;
        int count = 0;
    };
    static Processors processors()
    {
        Processors processors {};
        if (::sched_getaffinity(0, sizeof processors.all, &processors.all) != 0)
            return processors;
        processors.count = CPU_COUNT(&processors.all);
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &processors.all))
            ++first;
        CPU_ZERO(&processors.one);
        CPU_SET(first, &processors.one);
        return processors;
    }

    // Runs zibbly with `args` kept to one processor.
    Outcome runOnOneProcessor(const Processors& processors, std::vector<std::string> args)
    {
        if (::sched_setaffinity(0, sizeof processors.one, &processors.one) != 0) {
            ADD_FAILURE() << "cannot keep to one processor";
            return {};
        }
        Outcome outcome = run(std::move(args));
        EXPECT_EQ(::sched_setaffinity(0, sizeof processors.all, &processors.all), 0);
        return outcome;
    }

    fs::path dir;
};

struct FilterCase
{
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string expected;
};

class FilterOutput : public ZibblyFilter, public testing::WithParamInterface<FilterCase> {};

TEST_P(FilterOutput, ConvertsStandardInput)
{
    const Outcome outcome = run(GetParam().args, GetParam().input);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, GetParam().expected);
    EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, FilterOutput, testing::Values(
    FilterCase{"SeedZero", {"-z", "--seed", "0"}, "abcdefghijkl\n", "ABcDEfGHijKl\n"},
    FilterCase{"SeedForEveryLine", {"--zibbly-case", "--seed=0"}, "abc\nabc\n", "ABc\nABc\n"},
    FilterCase{"LargestSeed", {"-z", "--seed", "4294967295"}, "", ""},
    FilterCase{"Leet", {"-l"}, "Hello World\nGOING\n", "H3ll0 W0rld\n601N6\n"},
    FilterCase{"LeetBackwards", {"--leet", "--backwards"}, "Hello\n", "0ll3H\n"},
    FilterCase{"CombinedShortOptions", {"-lb"}, "Hello world\n", "0ll3H dlr0w\n"},
    FilterCase{"AllLineEndings", {"-l"}, "go\r\nego\rgi\nx", "60\n360\n61\nx\n"},
    FilterCase{"CrlfOutput", {"-b", "--crlf"}, "ab\ncd", "ba\r\ndc\r\n"},
    FilterCase{"NoOptionsNormalisesLineEnds", {}, "a\r\n\r\nb\r", "a\n\nb\n"},
    FilterCase{"EmptyInput", {"-zlb"}, "", ""},
    FilterCase{"NulKept", {"-b"}, std::string("a\0b\n", 4), std::string("b\0a\n", 4)},
    FilterCase{"Utf8Words", {"-b"}, "caf\xC3\xA9 \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!\n",
               "\xC3\xA9" "fac !\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\n"},
    FilterCase{"DashIsStandardInput", {"-l", "-"}, "go\n", "60\n"}),
    table_case::NameOf());

TEST_F(ZibblyFilter, ReadsFilesInOrderAndLinesLongerThanABlock)
{
    const std::string longLine(3 << 20, 'o'); // three read blocks, no line break
    writeFile(dir / "a.txt", "ego\r\n");
    writeFile(dir / "long.txt", longLine);
    const Outcome outcome = run({"-l", "a.txt", "-", "long.txt"}, "gig");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "360\n616\n" + std::string(3 << 20, '0') + "\n");
}

// Whole lines go through in one stretch, or to the core in one call, where
// no CR stands alone; the line-by-line path, where a lone CR sends a
// block, must agree with it on every line, under every option and either
// line break, wherever the read blocks end: CR LF pairs here and there,
// then lone CRs too, a CR LF split across blocks, and a last line without
// a line break. The same lines each ended by a lone CR go line by line
// throughout.
TEST_F(ZibblyFilter, WholeLinesInOneStretchAgreeWithLineByLine)
{
    constexpr std::size_t LoneReturnsFrom = 200 << 10;
    std::string input;
    for (int line = 0; input.size() < (300 << 10); ++line) {
        input += "Going g\xC3\xA9o ";
        input.append(static_cast<std::size_t>(line % 97), 'i');
        input += line % 50 == 7 ? "\r\n" : line % 70 == 9 && input.size() > LoneReturnsFrom ? "\r" : "\n";
    }
    input.insert((64 << 10) - 1, "\r\n"); // the pair straddles the first block's end
    input += "last line";
    writeFile(dir / "in.txt", input);
    std::string endedByReturns = input;
    for (std::size_t at = 0; (at = endedByReturns.find("\r\n", at)) != std::string::npos;)
        endedByReturns.erase(at + 1, 1);
    std::replace(endedByReturns.begin(), endedByReturns.end(), '\n', '\r');
    writeFile(dir / "by-line.txt", endedByReturns);
    const std::vector<std::vector<std::string>> optionSets = {{"-l"}, {}, {"-b"}, {"-z", "-l", "-b", "--seed", "5"}};
    for (const std::vector<std::string>& options : optionSets) {
        for (const bool crlf : {false, true}) {
            std::vector<std::string> args = options;
            if (crlf)
                args.push_back("--crlf");
            args.push_back("in.txt");
            const std::string stretch = run(args).out;
            args.back() = "by-line.txt";
            const std::string lineByLine = run(args).out;
            ASSERT_EQ(stretch.size(), lineByLine.size());
            EXPECT_TRUE(stretch == lineByLine) << "options: " << testing::PrintToString(args);
            // The last line still gets its line break.
            EXPECT_EQ(stretch.back(), '\n');
            EXPECT_EQ(stretch[stretch.size() - 2] == '\r', crlf);
        }
    }
}

// With more than one processor, stretches of whole lines are converted on
// several at once, and the next block is read meanwhile; the output must be
// what one processor gives, wherever the blocks and the shared stretches
// begin and end: lines longer than a block, CR LF pairs split between
// blocks, lone CRs, a last line without a line break, and input from a
// file as well as from a pipe that is now full, now empty.
TEST_F(ZibblyFilter, SeveralProcessorsWriteWhatOneWould)
{
    const Processors processors = ZibblyFilter::processors();
    if (processors.count < 2)
        GTEST_SKIP() << "one processor here";
    std::string input;
    for (int line = 0; input.size() < (6 << 20); ++line) {
        input += "Going g\xC3\xA9o \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ";
        input.append(static_cast<std::size_t>(line % 97), 'i');
        if (line % 1000 == 500)
            input.append(300 << 10, 'w'); // longer than a block
        input += line % 50 == 7 ? "\r\n" : line % 70 == 9 ? "\r" : "\n";
    }
    for (std::size_t at = 1 << 16; at < input.size(); at += 1 << 17)
        input.insert(at - 1, "\r\n"); // pairs across block boundaries
    input += "last line";
    writeFile(dir / "in.txt", input);
    const std::vector<std::vector<std::string>> optionSets = {{"-z", "-l", "-b", "--seed", "5"}, {"-l", "--crlf"}, {"-b"}};
    for (const std::vector<std::string>& options : optionSets) {
        std::vector<std::string> args = options;
        args.push_back("in.txt");
        const Outcome onOne = runOnOneProcessor(processors, args);
        const Outcome onAll = run(args);
        EXPECT_EQ(onAll.exitCode, 0) << onAll.err;
        ASSERT_EQ(onAll.out.size(), onOne.out.size());
        EXPECT_TRUE(onAll.out == onOne.out) << testing::PrintToString(args);
        const std::string throughPipe = runThroughPipe(options, input);
        ASSERT_EQ(throughPipe.size(), onOne.out.size());
        EXPECT_TRUE(throughPipe == onOne.out) << "through a pipe: " << testing::PrintToString(options);
    }
}

// The middle of a long line is shared among threads too, a read or a
// mapped slice at a time, and a run of empty lines is copied by the
// reading thread; the output must be what one thread gives: lines of
// several megabytes between short ones and runs of empty lines, one ended
// by CR LF, the last without a line break, from a file mapped and read and
// through a pipe.
TEST_F(ZibblyFilter, LongLinesOnSeveralThreadsWriteWhatOneWould)
{
    std::string input;
    for (int line = 0; line < 3; ++line) {
        for (int word = 0; input.size() < static_cast<std::size_t>(line + 1) * (2 << 20); ++word) {
            input += word % 7 == 0 ? "g\xC3\xA9o" : word % 11 == 0 ? "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" : "Going";
            input.append(static_cast<std::size_t>(1 + word % 3), ' ');
        }
        input += line == 1 ? "\r\nshort\n" : "\nshort line\n";
        input.append(static_cast<std::size_t>(line) * 300'000, '\n');
    }
    input.append(1 << 20, 'w');
    input += " last";
    writeFile(dir / "in.txt", input);
    const std::vector<std::vector<std::string>> optionSets = {{"-z", "-l", "-b", "--seed", "5"}, {"-b"}, {"-z", "--seed", "2"}};
    for (const std::vector<std::string>& options : optionSets) {
        const auto withThreads = [&options](const char* threads) {
            std::vector<std::string> args = options;
            args.emplace_back(threads);
            args.emplace_back("in.txt");
            return args;
        };
        const Outcome onOne = run(withThreads(OneThread));
        for (const char* threads : {"--threads=2", MappingThreads}) {
            const Outcome shared = run(withThreads(threads));
            EXPECT_EQ(shared.exitCode, 0) << shared.err;
            ASSERT_EQ(shared.out.size(), onOne.out.size()) << threads;
            EXPECT_TRUE(shared.out == onOne.out) << threads << ": " << testing::PrintToString(options);
        }
        std::vector<std::string> throughPipe = options;
        throughPipe.emplace_back(MappingThreads);
        EXPECT_TRUE(runThroughPipe(throughPipe, input) == onOne.out) << "through a pipe: " << testing::PrintToString(options);
    }
}

// A long run of empty lines goes out straight from where it was read,
// never copied: runs on either side of the size that is written through,
// between converted lines, at the start of a read and of a mapped slice
// and across them, come out in their place on one thread and on several,
// from a file and through a pipe; under --crlf each still becomes CR LF;
// and a write of such a run that fails is reported.
TEST_F(ZibblyFilter, RunsOfEmptyLinesComeOutInTheirPlace)
{
    constexpr std::size_t WrittenThrough = 1 << 15;
    const std::size_t runs[] = {1, WrittenThrough - 1, WrittenThrough, 100'000, 3 << 20};
    std::string input;
    std::string expected;
    std::string expectedWithCrlf;
    for (std::size_t line = 0; line < 3 * std::size(runs); ++line) {
        const std::size_t run = runs[line % std::size(runs)];
        input += "ab cd\n";
        expected += "ba dc\n";
        expectedWithCrlf += "ba dc\r\n";
        input.append(run, '\n');
        expected.append(run, '\n');
        for (std::size_t empty = 0; empty < run; ++empty)
            expectedWithCrlf += "\r\n";
    }
    input += "ef";
    expected += "fe\n";
    expectedWithCrlf += "fe\r\n";
    writeFile(dir / "in.txt", input);
    for (const char* threads : {OneThread, "--threads=2", MappingThreads}) {
        const Outcome fromFile = run({"-b", threads, "in.txt"});
        EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
        EXPECT_TRUE(fromFile.out == expected) << threads;
        EXPECT_TRUE(runThroughPipe({"-b", threads}, input) == expected) << "through a pipe, " << threads;
        EXPECT_TRUE(run({"-b", "--crlf", threads, "in.txt"}).out == expectedWithCrlf) << "--crlf, " << threads;
    }
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const Outcome full = run({"-b"}, std::string(1 << 20, '\n'), "/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "zibbly: write error: No space left on device\n");
}

// QUORBIT_KERNELS forces a kernel set: the portable one gives the bytes the
// fastest gives, and a name this processor has no set of is said, and the
// fastest used.
TEST_F(ZibblyFilter, KernelSetNamedInTheEnvironment)
{
    std::string input;
    for (int line = 0; line < 2000; ++line)
        input += "Going g\xC3\xA9o \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD e\xCC\x81 \xFF word\n";
    const std::vector<std::string> args = {"-z", "-l", "-b", "--seed", "3"};
    const Outcome fastest = run(args, input);
    const auto runWith = [&](const char* kernels) {
        ::setenv("QUORBIT_KERNELS", kernels, 1);
        const Outcome outcome = run(args, input);
        ::unsetenv("QUORBIT_KERNELS");
        return outcome;
    };
    const Outcome portable = runWith("portable");
    EXPECT_EQ(portable.exitCode, 0);
    EXPECT_EQ(portable.err, "");
    EXPECT_TRUE(portable.out == fastest.out);
    const Outcome unknown = runWith("avx9000");
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.starts_with("quorbit: QUORBIT_KERNELS=avx9000: no such kernel set on this processor; using "))
        << unknown.err;
    EXPECT_TRUE(unknown.out == fastest.out);
}

// On eight threads a large regular file is converted straight from memory,
// mapped in chunks cut into windows; the output must be what one thread
// gives, reading, wherever a chunk or a window ends: inside a line longer
// than a window, which a chunk's end cuts too, and between the CR and LF
// of a pair. Standard input may be such a file, read from where its offset
// stands, and left at its end, as by reading it.
TEST_F(ZibblyFilter, MappedFileWritesWhatReadingWould)
{
    constexpr std::size_t Window = 1 << 20;
    constexpr std::size_t Chunk = 8 * Window;
    std::string input;
    for (int line = 0; input.size() < 2 * Chunk + Window / 2; ++line) {
        if (input.size() > Chunk - Window && input.size() < Chunk - Window + 200)
            input.append(Window + Window / 2, 'w'); // over the first chunk's end
        input += "Going g\xC3\xA9o \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD  ";
        input.append(static_cast<std::size_t>(line % 89), 'i');
        input += line % 50 == 7 ? "\r\n" : line % 70 == 9 ? "\r" : "\n";
    }
    for (std::size_t at = 3 * Window; at < input.size(); at += 4 * Window)
        input.insert(at - 1, "\r\n"); // the pair across a window's end
    constexpr std::size_t Offset = 12'345; // no page's start
    writeFile(dir / "in.txt", input);
    writeFile(dir / "tail.txt", std::string_view(input).substr(Offset));
    // One set of options: the cut into chunks and windows is the same for
    // all, and the sanitizer build takes a while over one thread's run.
    const std::vector<std::string> options = {"-z", "-l", "-b", "--seed", "3"};
    const auto withThreads = [&options](const char* threads) {
        std::vector<std::string> args = options;
        args.emplace_back(threads);
        return args;
    };
    const auto withFile = [&withThreads](const char* threads, const char* name) {
        std::vector<std::string> args = withThreads(threads);
        args.emplace_back(name);
        return args;
    };
    const Outcome wholeOnOne = run(withFile(OneThread, "in.txt"));
    const Outcome tailOnOne = run(withFile(OneThread, "tail.txt"));
    const Outcome whole = run(withFile(MappingThreads, "in.txt"));
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(whole.out.size(), wholeOnOne.out.size());
    EXPECT_TRUE(whole.out == wholeOnOne.out);

    const int file = ::open((dir / "in.txt").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::lseek(file, Offset, SEEK_SET), static_cast<off_t>(Offset));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, file, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "tail.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = spawnZibbly(withThreads(MappingThreads), actions);
    ASSERT_NE(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), static_cast<off_t>(input.size())) << "the offset is left at the end";
    ::close(file);
    const std::string tail = readFile(dir / "tail.out");
    ASSERT_EQ(tail.size(), tailOnOne.out.size());
    EXPECT_TRUE(tail == tailOnOne.out) << "from an offset";
}

// A file cut short while it is converted from memory would kill the
// process without a word; it is reported, and the exit status says so.
TEST_F(ZibblyFilter, FileThatShrinksWhileReadIsReported)
{
    std::string input;
    while (input.size() < (40 << 20))
        input += "going gently into the good night\n";
    const fs::path path = dir / "shrinking.txt";
    writeFile(path, input);
    int output[2];
    int errors[2];
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::pipe(errors), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    const pid_t pid = spawnZibbly({"-b", MappingThreads, path.string()}, actions);
    ASSERT_NE(pid, 0);
    ::close(output[1]);
    ::close(errors[1]);
    // Once output comes, zibbly is converting, and soon waits for the pipe
    // to be read: the file is then cut while most of it is still ahead.
    pollfd ready {output[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30'000), 1);
    ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);
    char buffer[1 << 16];
    while (::read(output[0], buffer, sizeof buffer) > 0) {
    }
    std::string message;
    for (ssize_t count; (count = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(count));
    ::close(output[0]);
    ::close(errors[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(message, "zibbly: " + path.string() + ": file shrank while being read\n");
}

struct UsageCase
{
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class FilterUsage : public ZibblyFilter, public testing::WithParamInterface<UsageCase> {};

TEST_P(FilterUsage, RefusesWithUsageAndExitTwo)
{
    const Outcome outcome = run(GetParam().args, "text\n");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "zibbly: " + GetParam().message + "\nTry 'zibbly --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(Table, FilterUsage, testing::Values(
    UsageCase{"UnknownShort", {"-x"}, "invalid option -- 'x'"},
    UsageCase{"UnknownShortInACluster", {"-lq"}, "invalid option -- 'q'"},
    UsageCase{"UnknownLong", {"--upside-down"}, "unrecognized option '--upside-down'"},
    UsageCase{"UnknownLongWithValue", {"--upside=down"}, "unrecognized option '--upside=down'"},
    UsageCase{"ValueForAFlag", {"--crlf=yes"}, "option '--crlf' doesn't allow an argument"},
    UsageCase{"ValueForAShortFlagsLongName", {"--leet=1"}, "option '--leet' doesn't allow an argument"},
    UsageCase{"SeedMissing", {"--seed"}, "option '--seed' requires an argument"},
    UsageCase{"SeedNotANumber", {"--seed", "abc"}, "invalid seed 'abc' (expected 0 to 4294967295)"},
    UsageCase{"SeedNegative", {"--seed", "-1"}, "invalid seed '-1' (expected 0 to 4294967295)"},
    UsageCase{"SeedTooLarge", {"--seed", "4294967296"}, "invalid seed '4294967296' (expected 0 to 4294967295)"},
    UsageCase{"SeedWithSign", {"--seed", "+5"}, "invalid seed '+5' (expected 0 to 4294967295)"},
    UsageCase{"SeedEmpty", {"--seed="}, "invalid seed '' (expected 0 to 4294967295)"},
    UsageCase{"SeedTrailingText", {"--seed", "12x"}, "invalid seed '12x' (expected 0 to 4294967295)"},
    UsageCase{"ThreadsNone", {"--threads", "0"}, "invalid number of threads '0' (expected 1 to 8)"},
    UsageCase{"ThreadsTooMany", {"--threads=9"}, "invalid number of threads '9' (expected 1 to 8)"},
    UsageCase{"ThreadsNotANumber", {"--threads", "all"}, "invalid number of threads 'all' (expected 1 to 8)"},
    UsageCase{"ThreadsMissing", {"--threads"}, "option '--threads' requires an argument"}),
    table_case::NameOf());

TEST_F(ZibblyFilter, HelpAndVersionGoToStandardOutput)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: zibbly [OPTION]... [FILE]..."), std::string::npos);
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "zibbly (Quorbit) 1.0");
    EXPECT_NE(version.out.find("License MIT"), std::string::npos);
}

TEST_F(ZibblyFilter, HelpThatCannotBeWrittenFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    for (const char* option : {"--help", "--version"}) {
        const Outcome outcome = run({option}, {}, "/dev/full");
        EXPECT_EQ(outcome.exitCode, 1) << option;
        EXPECT_EQ(outcome.err, "zibbly: write error: No space left on device\n") << option;
    }
}

TEST_F(ZibblyFilter, UnreadableFilesAreReportedAndTheOthersStillConverted)
{
    writeFile(dir / "good.txt", "go\n");
    fs::create_directory(dir / "folder");
    const Outcome outcome = run({"-l", "missing.txt", "good.txt", "folder"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "60\n");
    EXPECT_EQ(outcome.err,
              "zibbly: cannot open missing.txt: No such file or directory\n"
              "zibbly: cannot open folder: Is a directory\n");
}

TEST_F(ZibblyFilter, InputFileThatIsTheOutputFileIsRefused)
{
    // "zibbly -l grow.txt >> grow.txt" would read its own output for ever.
    writeFile(dir / "grow.txt", "go\n");
    writeFile(dir / "other.txt", "ego\n");
    const Outcome appended = run({"-l", "grow.txt", "other.txt"}, {}, dir / "grow.txt", true);
    EXPECT_EQ(appended.exitCode, 1);
    EXPECT_EQ(appended.err, "zibbly: grow.txt: input file is output file\n");
    EXPECT_EQ(readFile(dir / "grow.txt"), "go\n360\n");

    const Outcome fromStandardInput = run({"-l", "-"}, {}, dir / "stdin", true);
    EXPECT_EQ(fromStandardInput.exitCode, 0) << "an empty file has nothing to repeat";
}

// Memory stays flat on a line of any length: it goes on in pieces.
TEST_F(ZibblyFilter, EndlessLineNeedsNoMoreMemoryThanABlock)
{
#if ZIBBLY_THREAD_SANITIZED
    GTEST_SKIP() << "ThreadSanitizer's shadow memory counts as the filter's own";
#endif
    // Written in chunks, so that the test's own memory stays small.
    {
        std::ofstream out(dir / "long.txt", std::ios::binary);
        const std::string chunk = [] {
            std::string words;
            for (int i = 0; i < 1 << 16; ++i)
                words += "wordy ";
            return words;
        }();
        for (int i = 0; i < 256; ++i) // 100 MB, no line break
            out << chunk;
    }
    for (const char* option : {"-b", "-l", "-z"}) {
        // Measured by GNU time: a process started from this one would count
        // this one's memory as its own, as the peak survives exec.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 1);
            // AddressSanitizer holds freed blocks back for a while, which
            // would count as zibbly's own; elsewhere this is ignored.
            const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(sanitizerOptions ? sanitizerOptions : "") + ":quarantine_size_mb=1";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            const std::string path = (dir / "long.txt").string();
            const std::string peakPath = (dir / "peak").string();
            execl(GnuTime, GnuTime, "--format=%M", "--output", peakPath.c_str(), ZIBBLY_PATH, option, path.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << option << ": status " << status;
        const long peakKilobytes = std::stol(readFile(dir / "peak"));
        EXPECT_LT(peakKilobytes, 32 << 10) << option << ": the 100 MB line was held whole";
    }
}

Outcome runWithOutput(const std::vector<std::string>& args, int outFd, const fs::path& inPath,
                      const fs::path& errPath, rlim_t fileSizeLimit = RLIM_INFINITY);

// Peak memory in kilobytes of zibbly run with `args` (GNU time measures it:
// a process started from this one would count this one's memory as its
// own, as the peak survives exec); -1 when it failed.
long peakKilobytes(const std::vector<std::string>& args, const fs::path& input, const fs::path& peakFile,
                   const fs::path& output = "/dev/null")
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        // AddressSanitizer holds freed blocks back for a while, which
        // would count as zibbly's own; elsewhere this is ignored.
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(sanitizerOptions ? sanitizerOptions : "") + ":quarantine_size_mb=1";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::vector<char*> argv {const_cast<char*>(GnuTime), const_cast<char*>("--format=%M"),
                                 const_cast<char*>("--output"), const_cast<char*>(peakFile.c_str()),
                                 const_cast<char*>(ZIBBLY_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(GnuTime, argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::stol(readFile(peakFile));
}

// A word of any length is held once, in the line being read, and goes out
// in chunks as it is reversed: never the word two or three times over.
TEST_F(ZibblyFilter, LongWordIsHeldOnce)
{
#if ZIBBLY_THREAD_SANITIZED
    GTEST_SKIP() << "ThreadSanitizer's shadow memory counts as the filter's own";
#endif
    constexpr std::size_t WordSize = std::size_t(96) << 20;
    const std::string unit = "zibbly\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x91\x8D";
    {
        std::ofstream out(dir / "word.txt", std::ios::binary);
        for (std::size_t written = 0; written < WordSize; written += unit.size())
            out << unit;
        out << " end\n";
    }
    // The floor: what zibbly holds for text of short words.
    constexpr long Kilobyte = 1024;
    constexpr long AllowedBeside = 24 << 10; // kilobytes beside the word's 1.5 times
    const long allowed = static_cast<long>(WordSize) / Kilobyte * 3 / 2 + AllowedBeside;
    for (const char* option : {"-b", "-zlb"}) {
        const long peak = peakKilobytes({option, "--threads=1"}, dir / "word.txt", dir / "peak", dir / "out.txt");
        ASSERT_GT(peak, 0) << option;
        EXPECT_LT(peak, allowed) << option << ": a word of " << WordSize / (1 << 20) << " MiB";
    }
    // And it comes out whole, its characters in reverse order.
    const std::string reversedUnit = "\xF0\x9F\x91\x8D\xE4\xB8\xAD\xC3\xA9ylbbiz";
    const Outcome backwards = run({"-b", "word.txt"});
    ASSERT_EQ(backwards.exitCode, 0);
    std::string expected;
    for (std::size_t written = 0; written < WordSize; written += unit.size())
        expected += reversedUnit;
    EXPECT_TRUE(backwards.out == expected + " dne\n") << "the reversed word differs";
}

// A word too long for the memory there is ends in a clear word, never in
// the kernel killing the process: here the memory is what the process may
// map, and the word a sparse file of zero bytes.
TEST_F(ZibblyFilter, WordTooLongForMemoryIsReported)
{
#if ZIBBLY_SANITIZED || ZIBBLY_THREAD_SANITIZED
    GTEST_SKIP() << "the sanitizer maps more than the limit for itself";
#endif
    constexpr off_t WordSize = off_t(1) << 30;
    constexpr rlim_t MappableMemory = rlim_t(256) << 20;
    {
        std::ofstream(dir / "zeros");
    }
    fs::resize_file(dir / "zeros", WordSize);
    const int out = ::open("/dev/null", O_WRONLY);
    const std::vector<std::string> args = {"-b", "--threads=1"};
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit {MappableMemory, MappableMemory};
        ::setrlimit(RLIMIT_AS, &limit);
        const Outcome outcome = runWithOutput(args, out, dir / "zeros", dir / "stderr");
        _exit(outcome.exitCode);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ::close(out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(dir / "stderr"), "zibbly: memory exhausted\n");
}

// Words on either side of the size past which a word goes out in chunks,
// at a line's start and end, after runs of spaces and after stretches of
// short words of about that size, come out each reversed in its place, on
// one thread and on several.
TEST_F(ZibblyFilter, WordsLongAndShortInALineComeOutInPlace)
{
    constexpr std::size_t ChunkedPast = std::size_t(1) << 20;
    const auto word = [](std::size_t size, char first) {
        std::string bytes(size, ' ');
        for (std::size_t k = 0; k < size; ++k)
            bytes[k] = static_cast<char>(first + k % 7);
        return bytes;
    };
    const auto shortWords = [](std::size_t size) {
        std::string words;
        for (int k = 0; words.size() < size; ++k)
            words += k % 3 == 0 ? "ab  " : "cde ";
        return words;
    };
    const std::vector<std::string> lines = {
        word(ChunkedPast + 1, 'a') + " z " + word(ChunkedPast, 'h') + "  " + word(ChunkedPast + 2, 'o'),
        shortWords(ChunkedPast - 3) + word(ChunkedPast + 1, 'A') + "   " + shortWords(ChunkedPast / 2)
            + word(3 * ChunkedPast + 5, 'H') + " end",
        shortWords(ChunkedPast + 9) + word(ChunkedPast - 1, 'O') + " " + shortWords(ChunkedPast + 1)
            + word(ChunkedPast + 3, 'V') + " ",
    };
    std::string input;
    std::string expected;
    for (const std::string& line : lines) {
        input += line + '\n';
        std::string reversed = line;
        for (std::size_t start = 0; start < reversed.size();) {
            const std::size_t end = std::min(reversed.find(' ', start), reversed.size());
            std::reverse(reversed.begin() + static_cast<std::ptrdiff_t>(start),
                         reversed.begin() + static_cast<std::ptrdiff_t>(end));
            start = end + 1;
        }
        // The one space that ends a line is its end mark, and goes.
        if (reversed.ends_with(' ') && !reversed.ends_with("  "))
            reversed.pop_back();
        expected += reversed + '\n';
    }
    writeFile(dir / "words.txt", input);
    for (const char* threads : {OneThread, "--threads=2", MappingThreads}) {
        const Outcome outcome = run({"-b", threads, "words.txt"});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.out == expected) << threads;
    }
}

TEST_F(ZibblyFilter, LineInPiecesComesOutAsAWhole)
{
    std::string line;
    std::string expected;
    for (int i = 0; i < 1 << 20; ++i) {
        line += "ab ";
        expected += "ba ";
    }
    expected.back() = '\n'; // the last word's end mark goes
    writeFile(dir / "long.txt", line);
    EXPECT_EQ(run({"-b", "long.txt"}).out, expected);
}

// A terminal or a slow writer sees each line as soon as it is complete,
// after a few bytes as after a block large enough to be shared among
// processors (while which the next block is read only if it is there).
TEST_F(ZibblyFilter, LinesAppearBeforeTheInputEnds)
{
    std::string manyLines;
    std::string manyConverted;
    while (manyLines.size() < (100 << 10)) {
        manyLines += "going gently\n";
        manyConverted += "gniog yltneg\n";
    }
    const std::pair<std::string, std::string> cases[] = {{"go\n", "og\n"}, {manyLines, manyConverted}};
    for (const auto& [lines, converted] : cases) {
        int input[2];
        int output[2];
        ASSERT_EQ(::pipe(input), 0);
        ASSERT_EQ(::pipe(output), 0);
        // All of it is in the pipe before zibbly starts, so its first read
        // takes it all.
        const std::string sent = lines + "un";
        ASSERT_GE(::fcntl(input[1], F_SETPIPE_SZ, 1 << 20), static_cast<int>(sent.size()));
        ASSERT_EQ(::write(input[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const pid_t pid = spawnZibbly({"-b"}, actions);
        ASSERT_NE(pid, 0);
        ::close(input[0]);
        ::close(output[1]);

        std::string received;
        while (received.size() < converted.size()) {
            pollfd ready {output[0], POLLIN, 0};
            // Generous: this waits for the lines, it does not time zibbly.
            ASSERT_EQ(::poll(&ready, 1, 30'000), 1) << "nothing more written while the input stays open";
            char buffer[1 << 16];
            const ssize_t count = ::read(output[0], buffer, sizeof buffer);
            ASSERT_GT(count, 0);
            received.append(buffer, static_cast<std::size_t>(count));
        }
        EXPECT_TRUE(received == converted);

        ::close(input[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        char last[16] = {};
        EXPECT_EQ(std::string(last, static_cast<std::size_t>(::read(output[0], last, sizeof last))), "nu\n");
        ::close(output[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// A guard against the return of quadratic work on lines that end in CR
// alone (10 MB once took 20 s; it takes a fraction of a second in the
// release build): the limit is a hang guard, not a speed target.
TEST_F(ZibblyFilter, CrOnlyTextIsConvertedInLinearTime)
{
    std::string text;
    for (int i = 0; i < 5 << 20; ++i)
        text += "a\r";
    writeFile(dir / "cr.txt", text);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit cpu {ZIBBLY_HANG_GUARD_SECONDS, ZIBBLY_HANG_GUARD_SECONDS};
        setrlimit(RLIMIT_CPU, &cpu);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        const std::string path = (dir / "cr.txt").string();
        execl(ZIBBLY_PATH, ZIBBLY_PATH, "-l", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A line on one thread, and blocks shared among processors, whose parts are
// written while the next block is converted.
TEST_F(ZibblyFilter, WriteErrorIsReportedNeverSilent)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    std::string manyLines;
    while (manyLines.size() < (1 << 20))
        manyLines += "going gently\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {{{"-l"}, "go\n"}, {{"-b"}, manyLines}};
    for (const auto& [args, input] : cases) {
        const Outcome outcome = run(args, input, "/dev/full");
        EXPECT_EQ(outcome.exitCode, 1) << args.front();
        EXPECT_EQ(outcome.err, "zibbly: write error: No space left on device\n") << args.front();
    }
}

// How the output fails in WriteErrorsEndEveryThreadCleanly.
enum class BrokenOutput
{
    FullDevice,     // /dev/full: every write fails
    FileSizeLimit,  // a file that may not grow past a limit: writes fail part way
    ReaderGone,     // a pipe nobody reads, SIGPIPE ignored
    NonBlockingFull // a non-blocking pipe nobody empties
};

struct WriteErrorCase
{
    const char* name;
    BrokenOutput output;
    std::vector<std::string> args;
    bool fileOnStandardInput;
    const char* reason;
};

// Starts zibbly with its standard output `outFd` and standard input
// `inPath`, its writes to files limited to `fileSizeLimit` bytes, SIGPIPE
// and SIGXFSZ ignored; waits for it.
Outcome runWithOutput(const std::vector<std::string>& args, int outFd, const fs::path& inPath,
                      const fs::path& errPath, rlim_t fileSizeLimit)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(err, 2) < 0)
            _exit(126);
        std::vector<char*> argv {const_cast<char*>(ZIBBLY_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(ZIBBLY_PATH, argv.data());
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = readFile(errPath);
    return outcome;
}

class WriteErrors : public ZibblyFilter, public testing::WithParamInterface<WriteErrorCase>
{
};

// Whatever way the output fails, on any number of threads and with the
// input mapped or read, zibbly stops its threads before what they convert
// goes, says why and exits 1. Each case runs many times: the threads
// would be caught at a different moment each time.
TEST_P(WriteErrors, EndEveryThreadCleanly)
{
    const WriteErrorCase& broken = GetParam();
    {
        std::ofstream out(dir / "input.txt", std::ios::binary);
        for (int i = 0; i < 1 << 17; ++i)
            out << "the quick brown fox jumps over the lazy dog " << i << "\n";
    }
    const fs::path inPath = broken.fileOnStandardInput ? dir / "input.txt" : fs::path("/dev/null");
    std::vector<std::string> args = broken.args;
    if (!broken.fileOnStandardInput)
        args.push_back((dir / "input.txt").string());
    constexpr int Runs = 12;
    constexpr rlim_t FileSizeLimit = 1 << 20;
    for (int run = 0; run < Runs; ++run) {
        int outFd = -1;
        int pipeEnds[2] = {-1, -1};
        switch (broken.output) {
        case BrokenOutput::FullDevice: outFd = ::open("/dev/full", O_WRONLY); break;
        case BrokenOutput::FileSizeLimit:
            outFd = ::open((dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case BrokenOutput::ReaderGone:
        case BrokenOutput::NonBlockingFull:
            ASSERT_EQ(::pipe(pipeEnds), 0);
            outFd = pipeEnds[1];
            if (broken.output == BrokenOutput::ReaderGone)
                ::close(std::exchange(pipeEnds[0], -1));
            else
                ::fcntl(outFd, F_SETFL, O_NONBLOCK);
            break;
        }
        ASSERT_GE(outFd, 0);
        const Outcome outcome = runWithOutput(args, outFd, inPath, dir / "stderr", FileSizeLimit);
        ::close(outFd);
        if (pipeEnds[0] >= 0)
            ::close(pipeEnds[0]);
        ASSERT_EQ(outcome.exitCode, 1) << broken.name << ", run " << run << ": " << outcome.err;
        ASSERT_EQ(outcome.err, std::string("zibbly: write error: ") + broken.reason + "\n")
            << broken.name << ", run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WriteErrors, testing::Values(
    WriteErrorCase {"FullDeviceCaseEightThreads", BrokenOutput::FullDevice, {"-z", MappingThreads}, false,
                    "No space left on device"},
    WriteErrorCase {"FullDeviceBackwardsEightThreads", BrokenOutput::FullDevice, {"-b", MappingThreads}, false,
                    "No space left on device"},
    WriteErrorCase {"FullDeviceFileAsStandardInput", BrokenOutput::FullDevice, {"-b", MappingThreads}, true,
                    "No space left on device"},
    WriteErrorCase {"FullDeviceFourThreads", BrokenOutput::FullDevice, {"-b", "--threads=4"}, false,
                    "No space left on device"},
    WriteErrorCase {"FileSizeLimitDefaultThreads", BrokenOutput::FileSizeLimit, {"-z", "-b"}, false,
                    "File too large"},
    WriteErrorCase {"FileSizeLimitEightThreads", BrokenOutput::FileSizeLimit, {"-b", MappingThreads}, false,
                    "File too large"},
    WriteErrorCase {"ReaderGone", BrokenOutput::ReaderGone, {"-b", MappingThreads}, false, "Broken pipe"},
    WriteErrorCase {"NonBlockingPipeFull", BrokenOutput::NonBlockingFull, {"-z", MappingThreads}, false,
                    "Resource temporarily unavailable"}),
    [](const testing::TestParamInfo<WriteErrorCase>& info) { return std::string(info.param.name); });

} // namespace
