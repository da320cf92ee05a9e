// zibbly: the window's conversion as a filter for scripts and pipes.
// Reads text files (or standard input), converts every line with the same
// core as the window, and writes the lines to standard output.

#include "FileMapping.h"
#include "LineConverter.h"
#include "OutputBuffer.h"
#include "StretchWorkers.h"

#include "QuorbitVersion.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <getopt.h>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// Blocks small enough that what is read, converted and written stays in the
// processor's cache: 64 KiB ran a third faster than 1 MiB.
constexpr std::size_t ReadBlockSize = 1 << 16;
// With several threads, each thread's share of a block: twice as much ran
// 2 to 7 % faster, as the threads then wait on each other less often.
constexpr std::size_t SharedBlockSize = 1 << 17;
// A stream is not shared among more threads than this: past a few, memory
// rather than the processors would set the pace (on 15 processors, twelve
// threads ran slower than eight).
constexpr std::size_t MaxThreads = 8;
// A stretch of whole lines shorter than this is converted on one thread:
// sharing it would cost more than it saves.
constexpr std::size_t MinSharedStretch = 1 << 16;
// With this many threads a regular file is mapped, never copied, and
// converted a window at a time. The thread that reads a file copies it
// while the others convert, and holds them up only once its copying takes
// about as long as each one's share of the work: on 15 processors, read()
// spent as long copying 20 MB as eight threads took to convert it, and
// mapping ran faster there. With fewer, the copy costs less than the
// mapping: each page of a new mapping is slow to reach the first time, on
// a virtual machine above all (on 2 processors, a mapped file took 1.2 to
// 1.45 times as long as one read).
constexpr std::size_t MinThreadsToMap = MaxThreads;
constexpr std::size_t MappedWindowSize = 1 << 20;
// Unmapping costs every other thread's processor a TLB flush, so the
// windows come from larger chunks, whose pages are mapped all at once when
// the chunk is: faulted in by the threads one by one, 20 MB took a
// seventh to a quarter longer.
constexpr std::size_t MappedChunkSize = 8 * MappedWindowSize;
constexpr const char* StandardInputName = "-";

enum LongOnlyOption { SeedOption = 256, CrlfOption, ThreadsOption, VersionOption };

struct Settings
{
    LineConverter::Settings lines;
    std::optional<std::size_t> threads; // as asked; else one a processor
    std::vector<std::string> files;
};

void printUsage()
{
    std::fputs(
        "Usage: zibbly [OPTION]... [FILE]...\n"
        "Convert each line of the FILEs (or standard input) to goofy text.\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "\n"
        "  -z, --zibbly-case   random letter case (one letter in three upper case)\n"
        "  -l, --leet          replace E, O, G and I by 3, 0, 6 and 1\n"
        "  -b, --backwards     reverse every word\n"
        "      --seed N        seed every line with N (0 to 4294967295) in place\n"
        "                      of the clock, for reproducible output\n"
        "      --crlf          end output lines with CR LF instead of LF\n"
        "      --threads N     share large input among N threads (1 to 8; by\n"
        "                      default one for each processor, up to 8)\n"
        "  -h, --help          show this help and exit\n"
        "      --version       show the version and exit\n"
        "\n"
        "Input lines end at CR LF, CR or LF. Text is UTF-8; other bytes pass\n"
        "through unchanged. Exit status: 0 on success, 1 if a file could not be\n"
        "read or the output not written, 2 on a usage error.\n",
        stdout);
}

// GNU tools' way: what is wrong, then where to read more; exit 2.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "zibbly: %s\nTry 'zibbly --help' for more information.\n", message.c_str());
    return ExitUsage;
}

void printVersion()
{
    std::fputs("zibbly (Quorbit) " QUORBIT_VERSION "\n"
               "Copyright (C) 2026 The Quorbit developers.\n"
               "License MIT: <https://opensource.org/licenses/MIT>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               stdout);
}

// Standard output may be a full disk or a closed pipe even for --help.
int finishStandardOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zibbly: write error: %s\n", std::strerror(errno));
        return ExitFailure;
    }
    return ExitOk;
}

// A number of digits alone from `least` to `most`: no sign, no space.
std::optional<std::uint32_t> parseNumber(const char* text, std::uint32_t least, std::uint32_t most)
{
    const char* end = text + std::strlen(text);
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (text == end || *text < '0' || *text > '9' || error != std::errc() || stop != end || value < least
        || value > most)
        return std::nullopt;
    return value;
}

// Returns the exit status to leave with, or nothing to go on.
std::optional<int> parseArguments(int argc, char** argv, Settings& settings)
{
    static const option LongOptions[] = {
        {"zibbly-case", no_argument, nullptr, 'z'},
        {"leet", no_argument, nullptr, 'l'},
        {"backwards", no_argument, nullptr, 'b'},
        {"seed", required_argument, nullptr, SeedOption},
        {"crlf", no_argument, nullptr, CrlfOption},
        {"threads", required_argument, nullptr, ThreadsOption},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, VersionOption},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0; // getopt would name the program by its path
    int option = 0;
    while ((option = getopt_long(argc, argv, ":zlbh", LongOptions, nullptr)) != -1) {
        const std::string argument = argv[optind - 1];
        switch (option) {
        case 'z': settings.lines.options.zibblyCase = true; break;
        case 'l': settings.lines.options.leetText = true; break;
        case 'b': settings.lines.options.backwards = true; break;
        case CrlfOption: settings.lines.crlf = true; break;
        case SeedOption:
            settings.lines.seed = parseNumber(optarg, 0, std::numeric_limits<std::uint32_t>::max());
            if (!settings.lines.seed)
                return usageError("invalid seed '" + std::string(optarg) + "' (expected 0 to 4294967295)");
            break;
        case ThreadsOption:
            settings.threads = parseNumber(optarg, 1, static_cast<std::uint32_t>(MaxThreads));
            if (!settings.threads)
                return usageError("invalid number of threads '" + std::string(optarg) + "' (expected 1 to "
                                  + std::to_string(MaxThreads) + ")");
            break;
        case 'h': printUsage(); return finishStandardOutput();
        case VersionOption: printVersion(); return finishStandardOutput();
        case ':': return usageError("option '" + argument + "' requires an argument");
        default:
            if (argument.starts_with("--")) {
                const std::string name = argument.substr(0, argument.find('='));
                if (optopt != 0)
                    return usageError("option '" + name + "' doesn't allow an argument");
                return usageError("unrecognized option '" + argument + "'");
            }
            return usageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
    }
    for (int i = optind; i < argc; ++i)
        settings.files.emplace_back(argv[i]);
    if (settings.files.empty())
        settings.files.emplace_back(StandardInputName);
    return std::nullopt;
}

// Thrown where a failed write, already reported, ends the conversion in
// the middle of a line.
struct OutputFailed
{
};

// Declared after what the workers read, has them abandon their work before
// it goes.
class WorkersDoneFirst
{
public:
    explicit WorkersDoneFirst(std::optional<StretchWorkers>& workers) : m_workers(workers) {}
    ~WorkersDoneFirst()
    {
        if (m_workers)
            m_workers->abandon();
    }
    WorkersDoneFirst(const WorkersDoneFirst&) = delete;
    WorkersDoneFirst& operator=(const WorkersDoneFirst&) = delete;

private:
    std::optional<StretchWorkers>& m_workers;
};

class Filter
{
public:
    explicit Filter(const Settings& settings)
        : m_settings(settings)
        , m_threads(threadsFor(settings))
        , m_output(STDOUT_FILENO, ReadBlockSize) // written out as it was read
        , m_blockSize(m_threads == 1 ? ReadBlockSize : m_threads * SharedBlockSize)
        // Not value-initialised: what is read is all that is used.
        , m_block(std::make_unique_for_overwrite<char[]>(m_blockSize))
        , m_nextBlock(m_threads == 1 ? nullptr : std::make_unique_for_overwrite<char[]>(m_blockSize))
    {
        struct stat output {};
        m_outputIsRegularFile = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode);
        m_outputDevice = output.st_dev;
        m_outputInode = output.st_ino;
    }

    // False when the output failed: nothing more can be written then.
    bool convertFile(const std::string& name, bool& readFailed)
    {
        const bool isStandardInput = name == StandardInputName;
        const int fd = isStandardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reportFileError("cannot open", name, errno);
            readFailed = true;
            return true;
        }
        struct stat status {};
        const bool known = ::fstat(fd, &status) == 0;
        const bool folder = known && S_ISDIR(status.st_mode);
        // Its own output would come back as input without end.
        const bool ownOutput = known && isOutputFileWithDataLeft(fd, status);
        if (folder || ownOutput) {
            if (folder)
                reportFileError("cannot open", name, EISDIR);
            else
                std::fprintf(stderr, "zibbly: %s: input file is output file\n", name.c_str());
            readFailed = true;
            closeFile(fd, isStandardInput);
            return true;
        }
        bool written = false;
        try {
            written = convertStream(fd, name, known ? &status : nullptr, readFailed);
        } catch (const OutputFailed&) {
            // Already reported.
        }
        closeFile(fd, isStandardInput);
        return written;
    }

    bool finish() { return flushOutput(true); }

private:
    // Text converted byte by byte goes as fast as memory allows: shared
    // among threads, it took 1.1 to 1.5 times as long as on one.
    static std::size_t threadsFor(const Settings& settings)
    {
        if (LineConverter::convertsByteByByte(settings.lines))
            return 1;
        return settings.threads.value_or(std::clamp<std::size_t>(StretchWorkers::availableProcessors(), 1, MaxThreads));
    }

    bool isOutputFileWithDataLeft(int fd, const struct stat& input) const
    {
        return m_outputIsRegularFile && input.st_dev == m_outputDevice && input.st_ino == m_outputInode
            && ::lseek(fd, 0, SEEK_CUR) < input.st_size;
    }

    // True when a read would have to wait: a terminal or a slow writer.
    static bool inputIdle(int fd)
    {
        pollfd input {fd, POLLIN, 0};
        return ::poll(&input, 1, 0) == 0;
    }

    // What one read of a block gave: its size, and whether more may follow.
    struct Read
    {
        std::size_t size = 0;
        bool more = true;
    };

    // `status` is the file's, if known.
    bool convertStream(int fd, const std::string& name, const struct stat* status, bool& readFailed)
    {
        LineConverter lines(m_settings.lines);
        lines.setDrain([this] {
            if (!flushOutput(true))
                throw OutputFailed();
        });
        if (status && !convertMapped(fd, name, *status, lines))
            return false;
        Read read = readBlock(fd, name, m_block.get(), readFailed);
        for (;;) {
            // While other threads convert a block, this one reads the next,
            // if it is there already: lines that came from a terminal or a
            // slow writer must not wait for more.
            std::optional<Read> next;
            const auto readAhead = [&] {
                if (read.more && !inputIdle(fd))
                    next = readBlock(fd, name, m_nextBlock.get(), readFailed);
            };
            // Whatever was read before a read error is still converted.
            if (read.size > 0 && !convertBlock(std::string_view(m_block.get(), read.size), lines, readAhead))
                return false;
            // What is converted is shown at once when no more input is ready.
            if (!flushOutput(!next && read.more && inputIdle(fd)))
                return false;
            if (next) {
                std::swap(m_block, m_nextBlock);
                read = *next;
            } else if (read.more) {
                // The threads may still convert the stretch this block
                // handed over, which the next read would overwrite.
                if (!writePending())
                    return false;
                read = readBlock(fd, name, m_block.get(), readFailed);
            } else {
                break;
            }
        }
        // The next file is read into the blocks the threads may still read.
        if (!writePending())
            return false;
        lines.finish(m_output);
        return flushOutput(false);
    }

    // Converts a regular file from where it is read as far as it reaches
    // now, straight from the page cache, when threads share the work; the
    // read loop then takes what may have been added since. False when the
    // output failed.
    bool convertMapped(int fd, const std::string& name, const struct stat& status, LineConverter& lines)
    {
        if (m_threads < MinThreadsToMap || !S_ISREG(status.st_mode))
            return true;
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        if (start < 0 || status.st_size - start < static_cast<off_t>(MinSharedStretch))
            return true;
        m_shrinkMessage = "zibbly: " + name + ": file shrank while being read\n";
        FileMapping::onShrinkingFile(m_shrinkMessage, ExitFailure);
        // The file is mapped a chunk at a time, each converted in windows
        // of whole lines; the chunk before stays mapped while a window of
        // it is still converted.
        std::optional<FileMapping> chunk;
        std::optional<FileMapping> chunkBefore;
        // However this ends, the threads are done with the chunks before
        // they are unmapped.
        const WorkersDoneFirst workersDone(m_workers);
        off_t chunkStart = start;
        off_t at = start;
        while (at < status.st_size) {
            if (!chunk || at - chunkStart >= static_cast<off_t>(chunk->text().size())) {
                // The chunk before is still held only when no window of
                // this one was handed over: a window of it may still be
                // converted.
                if (chunkBefore && !writePending())
                    return false;
                chunkBefore = std::move(chunk);
                chunk.emplace(fd, at, std::min<off_t>(MappedChunkSize, status.st_size - at));
                chunkStart = at;
                if (!chunk->mapped())
                    break;
            }
            const std::string_view window = chunk->text().substr(at - chunkStart, MappedWindowSize);
            const auto release = [&] { chunkBefore.reset(); };
            if (!convertBlock(window, lines, release) || !flushOutput(false))
                return false;
            at += static_cast<off_t>(window.size());
        }
        ::lseek(fd, at, SEEK_SET);
        return writePending();
    }

    // Reads into `block` as much as the input has ready, up to a block's size.
    Read readBlock(int fd, const std::string& name, char* block, bool& readFailed)
    {
        Read read;
        while (read.size < m_blockSize) {
            const ssize_t count = ::read(fd, block + read.size, m_blockSize - read.size);
            if (count == 0) {
                read.more = false;
                break;
            }
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                reportFileError("cannot read", name, errno);
                readFailed = true;
                read.more = false;
                break;
            }
            read.size += static_cast<std::size_t>(count);
            if (read.size < m_blockSize && inputIdle(fd))
                break;
        }
        return read;
    }

    // False when the output failed. `meanwhile` is work for this thread
    // while others start on the block, if they do.
    bool convertBlock(std::string_view block, LineConverter& lines, const std::function<void()>& meanwhile)
    {
        if (m_threads == 1 || block.size() < MinSharedStretch) {
            lines.feed(block, m_output);
            return true;
        }
        // The line left unfinished by the last block ends first.
        block.remove_prefix(lines.finishLine(block, m_output));
        const std::size_t wholeLines = block.rfind('\n') + 1; // 0 without a LF
        if (wholeLines >= MinSharedStretch && lines.holdsNothing()) {
            // Started at the first stretch, so that small input starts no thread.
            if (!m_workers)
                m_workers.emplace(m_settings.lines, STDOUT_FILENO, m_threads - 1);
            if (!m_workers->convert(block.substr(0, wholeLines), m_output, meanwhile))
                return writeError(m_workers->errorNumber());
            block.remove_prefix(wholeLines);
        }
        lines.feed(block, m_output);
        return true;
    }

    bool outputOk(bool ok) const { return ok || writeError(m_output.errorNumber()); }

    // Writes out what the output holds, with `all` or when it is full,
    // after the stretch the workers converted last; false when a write
    // failed.
    bool flushOutput(bool all)
    {
        if (!all && !m_output.full())
            return true;
        return writePending() && outputOk(m_output.flush());
    }

    // Writes out the stretch the workers were handed last, if any; false
    // when a write failed.
    bool writePending()
    {
        return !m_workers || m_workers->writePending() || writeError(m_workers->errorNumber());
    }

    // Always false.
    static bool writeError(int errorNumber)
    {
        std::fprintf(stderr, "zibbly: write error: %s\n", std::strerror(errorNumber));
        return false;
    }

    static void reportFileError(const char* what, const std::string& name, int errorNumber)
    {
        std::fprintf(stderr, "zibbly: %s %s: %s\n", what, name.c_str(), std::strerror(errorNumber));
    }

    static void closeFile(int fd, bool isStandardInput)
    {
        if (!isStandardInput)
            ::close(fd);
    }

    const Settings& m_settings;
    std::size_t m_threads;
    OutputBuffer m_output;
    std::size_t m_blockSize;
    std::unique_ptr<char[]> m_block;
    std::unique_ptr<char[]> m_nextBlock; // read while the block is converted
    bool m_outputIsRegularFile = false;
    dev_t m_outputDevice = 0;
    ino_t m_outputInode = 0;
    // What a file that shrinks under its mapping leaves on standard error.
    std::string m_shrinkMessage;
    // Last, so that the helpers stop before the block they read goes.
    std::optional<StretchWorkers> m_workers;
};

int run(const Settings& settings)
{
    Filter filter(settings);
    bool readFailed = false;
    for (const std::string& name : settings.files) {
        if (!filter.convertFile(name, readFailed))
            return ExitFailure;
    }
    if (!filter.finish())
        return ExitFailure;
    // Leaves at once, the helper threads asleep and the buffers to the
    // system: waking and joining the threads and freeing what they used
    // took about 1 ms, a twentieth of 20 MB's conversion. All output is
    // written and checked by now.
    std::exit(readFailed ? ExitFailure : ExitOk);
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (const auto exitStatus = parseArguments(argc, argv, settings))
        return *exitStatus;
    try {
        return run(settings);
    } catch (const std::bad_alloc&) {
        std::fputs("zibbly: memory exhausted\n", stderr);
        return ExitFailure;
    }
}
