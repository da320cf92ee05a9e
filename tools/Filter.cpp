#include "Filter.h"

#include "LineConverter.h"
#include "MappedInput.h"
#include "OutputBuffer.h"
#include "SharedConversion.h"
#include "Tuning.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    explicit WorkersDoneFirst(std::optional<SharedConversion>& workers) : m_workers(workers) {}
    ~WorkersDoneFirst()
    {
        if (m_workers)
            m_workers->abandon();
    }
    WorkersDoneFirst(const WorkersDoneFirst&) = delete;
    WorkersDoneFirst& operator=(const WorkersDoneFirst&) = delete;

private:
    std::optional<SharedConversion>& m_workers;
};

class Filter
{
public:
    explicit Filter(const command_line::Settings& settings)
        : m_settings(settings)
        , m_threads(threadsFor(settings))
        , m_output(STDOUT_FILENO, tuning::ReadSize) // written out as it was read
        , m_readSize(m_threads == 1 ? tuning::ReadSize : m_threads * tuning::SharedReadSizePerThread)
        , m_readBuffers(readBuffers(m_readSize, m_threads == 1 ? 1 : 2))
        , m_read(m_readBuffers.get() + tuning::ReadBufferOffset)
        , m_nextRead(m_threads == 1 ? nullptr : m_read + m_readSize + tuning::ReadBufferOffset)
    {
        struct stat output {};
        m_outputIsRegularFile = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode);
        m_outputDevice = output.st_dev;
        m_outputInode = output.st_ino;
    }

    // False when the output failed: nothing more can be written then.
    bool convertFile(const std::string& name, bool& readFailed)
    {
        const bool isStandardInput = name == command_line::StandardInputName;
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
    // among threads, it measured slower than on one.
    static std::size_t threadsFor(const command_line::Settings& settings)
    {
        if (LineConverter::convertsByteByByte(settings.lines))
            return 1;
        return settings.threads.value_or(std::clamp<std::size_t>(SharedConversion::availableProcessors(), 1, tuning::MaxThreads));
    }

    bool isOutputFileWithDataLeft(int fd, const struct stat& input) const
    {
        return m_outputIsRegularFile && input.st_dev == m_outputDevice && input.st_ino == m_outputInode
            && ::lseek(fd, 0, SEEK_CUR) < input.st_size;
    }

    // Room for `count` reads of `size` bytes, each ReadBufferOffset past a
    // page boundary (a large allocation is mapped, and would start on one).
    // Not value-initialised: what is read is all that is used.
    static std::unique_ptr<char[]> readBuffers(std::size_t size, std::size_t count)
    {
        return std::make_unique_for_overwrite<char[]>(count * (size + tuning::ReadBufferOffset));
    }

    // True when a read would have to wait: a terminal or a slow writer.
    static bool inputIdle(int fd)
    {
        pollfd input {fd, POLLIN, 0};
        return ::poll(&input, 1, 0) == 0;
    }

    // What one read gave: its size, and whether more may follow.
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
        Read read = readInto(fd, name, m_read, readFailed);
        for (;;) {
            // While other threads convert a read, this one reads the next,
            // if it is there already: lines that came from a terminal or a
            // slow writer must not wait for more.
            std::optional<Read> next;
            const auto readAhead = [&] {
                if (read.more && !inputIdle(fd))
                    next = readInto(fd, name, m_nextRead, readFailed);
            };
            // Whatever was read before a read error is still converted.
            if (read.size > 0 && !convertRead(std::string_view(m_read, read.size), lines, readAhead))
                return false;
            // What is converted is shown at once when no more input is ready.
            if (!flushOutput(!next && read.more && inputIdle(fd)))
                return false;
            if (next) {
                std::swap(m_read, m_nextRead);
                read = *next;
            } else if (read.more) {
                // The threads may still convert the stretch this read
                // handed over, which the next read would overwrite.
                if (!writePending())
                    return false;
                read = readInto(fd, name, m_read, readFailed);
            } else {
                break;
            }
        }
        // The next file is read into the buffers the threads may still read.
        if (!writePending() || !takeBackLine(lines))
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
        if (m_threads < tuning::MinThreadsToMap || !S_ISREG(status.st_mode))
            return true;
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        if (start < 0 || status.st_size - start < static_cast<off_t>(tuning::MinSharedSize))
            return true;
        FileMapping::onShrinkingFile("zibbly: " + name + ": file shrank while being read\n",
                                     command_line::ExitFailure);
        MappedInput input(fd, start, status.st_size);
        // However this ends, the threads are done with the regions before
        // they are unmapped.
        const WorkersDoneFirst workersDone(m_workers);
        for (;;) {
            if (input.mapsNext() && input.holdsRegionBefore() && !writePending())
                return false;
            const std::string_view slice = input.next();
            if (slice.empty())
                break;
            if (!convertRead(slice, lines, [&input] { input.releaseRegionBefore(); }) || !flushOutput(false))
                return false;
        }
        ::lseek(fd, input.position(), SEEK_SET);
        return writePending();
    }

    // Reads into `buffer` as much as the input has ready, up to a read's size.
    Read readInto(int fd, const std::string& name, char* buffer, bool& readFailed)
    {
        Read read;
        while (read.size < m_readSize) {
            const ssize_t count = ::read(fd, buffer + read.size, m_readSize - read.size);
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
            if (read.size < m_readSize && inputIdle(fd))
                break;
        }
        return read;
    }

    // False when the output failed. `meanwhile` is work for this thread
    // while others start on the text, if they do.
    bool convertRead(std::string_view text, LineConverter& lines, const std::function<void()>& meanwhile)
    {
        const bool shared = m_threads > 1 && text.size() >= tuning::MinSharedSize;
        // The middle of a long line is shared too.
        if (shared && text.find('\n') == std::string_view::npos) {
            startWorkers();
            if (const std::optional<bool> handedOver = m_workers->convertLineMiddle(text, lines, m_output, meanwhile))
                return *handedOver || writeError(m_workers->errorNumber());
        }
        if (!takeBackLine(lines))
            return false;
        // The line left unfinished by the text before ends first.
        text.remove_prefix(lines.finishLine(text, m_output));
        // Empty lines go out as they are, never shared among the threads:
        // that would cost more than passing them on.
        if (!passEmptyLines(text, lines))
            return false;
        if (!shared) {
            lines.feed(text, m_output);
            return true;
        }
        const std::size_t wholeLines = text.rfind('\n') + 1; // 0 without a LF
        if (wholeLines >= tuning::MinSharedSize && lines.holdsNothing()) {
            startWorkers();
            if (!m_workers->convert(text.substr(0, wholeLines), m_output, meanwhile))
                return writeError(m_workers->errorNumber());
            text.remove_prefix(wholeLines);
        }
        lines.feed(text, m_output);
        return true;
    }

    // Passes the empty lines at the start of `text`, which starts a line,
    // and takes them off it: every option leaves an empty line as it is
    // (but --crlf), so a long run of them goes out straight from where it
    // was read, after all that was converted before it. False when the
    // output failed.
    bool passEmptyLines(std::string_view& text, LineConverter& lines)
    {
        const std::size_t emptyLines = quorbit::LineTransformer::emptyLinesAtStart(text);
        const std::string_view run = text.substr(0, emptyLines);
        text.remove_prefix(emptyLines);
        if (m_settings.lines.crlf || run.size() < tuning::MinWrittenThroughSize) {
            lines.feed(run, m_output);
            return true;
        }
        return writePending() && outputOk(m_output.writeThrough(run));
    }

    // Started at the first stretch, so that small input starts no thread.
    void startWorkers()
    {
        if (!m_workers)
            m_workers.emplace(m_settings.lines, STDOUT_FILENO, m_threads - 1);
    }

    // Before `lines` converts more of a line whose middle the workers were
    // handed, they finish it, and `lines` goes on from where they left it.
    // False when a write failed.
    bool takeBackLine(LineConverter& lines)
    {
        if (!m_workers || !m_workers->sharesLine())
            return true;
        if (!writePending())
            return false;
        lines.continueLine(m_workers->takeBackLine());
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

    const command_line::Settings& m_settings;
    std::size_t m_threads;
    OutputBuffer m_output;
    std::size_t m_readSize;
    std::unique_ptr<char[]> m_readBuffers;
    char* m_read;
    char* m_nextRead; // read into while the last read is converted, with threads
    bool m_outputIsRegularFile = false;
    dev_t m_outputDevice = 0;
    ino_t m_outputInode = 0;
    // Last, so that the helpers stop before the read they convert goes.
    std::optional<SharedConversion> m_workers;
};

} // namespace

int runFilter(const command_line::Settings& settings)
{
    Filter filter(settings);
    bool readFailed = false;
    for (const std::string& name : settings.files) {
        if (!filter.convertFile(name, readFailed))
            return command_line::ExitFailure;
    }
    if (!filter.finish())
        return command_line::ExitFailure;
    // Leaves at once, the helper threads asleep and the buffers to the
    // system: waking and joining the threads and freeing what they used
    // measured a noticeable share of a conversion. All output is written
    // and checked by now.
    std::exit(readFailed ? command_line::ExitFailure : command_line::ExitOk);
}

