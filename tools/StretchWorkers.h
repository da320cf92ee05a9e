#pragma once

#include "LineConverter.h"
#include "OutputBuffer.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

// Converts a stretch of whole lines on several processors at once. Every
// line's conversion depends on that line alone, so the stretch is cut at
// line breaks into small parts. The caller's thread and the helper threads
// each take the next part not yet taken and convert it into the part's own
// buffer, so that a processor that is slow or busy elsewhere simply takes
// fewer; the parts are then written out in their order, while the next
// stretch is converted.
class StretchWorkers
{
public:
    // `helpers` threads besides the caller's, all writing to `fd`.
    StretchWorkers(const LineConverter::Settings& settings, int fd, std::size_t helpers);
    ~StretchWorkers();
    StretchWorkers(const StretchWorkers&) = delete;
    StretchWorkers& operator=(const StretchWorkers&) = delete;

    // Converts `wholeLines`, which starts at a line's start and ends with
    // LF, with `own` among the converters, to be written after what
    // `output` holds. While the helpers start, the caller's thread does
    // `meanwhile`, if given, then writes out the stretch before (see
    // writePending()) and what `output` holds. The stretch itself is
    // written likewise at the next call, or by writePending(). False when a
    // write failed; errorNumber() says why.
    bool convert(std::string_view wholeLines, LineConverter& own, OutputBuffer& output,
                 const std::function<void()>& meanwhile = {});
    // Writes out the stretch the last convert() left: whatever is written
    // to the same file after it must wait for this. False when a write
    // failed.
    bool writePending();

    int errorNumber() const { return m_errorNumber; }

    // The processors this process may run on.
    static std::size_t availableProcessors();

private:
    // A cache line of its own: two threads filling neighbouring parts
    // would otherwise take the line from each other at every line written.
    static constexpr std::size_t CacheLineSize = 64;
    struct alignas(CacheLineSize) Part
    {
        std::string_view text;
        OutputBuffer output;
    };

    void cutIntoParts(std::string_view wholeLines);
    void helpUntilStopped(LineConverter& converter);
    // Converts parts until none is left; `lock` is held between parts.
    void takeParts(LineConverter& converter, std::unique_lock<std::mutex>& lock);

    const int m_fd;
    std::vector<Part> m_parts; // the first m_partCount are the stretch's
    std::size_t m_partCount = 0;
    std::size_t m_nextPart = 0;
    std::size_t m_partsDone = 0;
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::mutex m_mutex; // guards the counts above, the error and stopping
    std::condition_variable m_partsReady;
    std::condition_variable m_allDone;
    // Bumped, under the mutex, with every change a thread may wait for.
    std::atomic<std::uint64_t> m_news {0};
    // The stretch converted before, until it is written: its first
    // m_pendingCount parts. The caller's thread's alone.
    std::vector<Part> m_pendingParts;
    std::size_t m_pendingCount = 0;
    std::vector<std::unique_ptr<LineConverter>> m_helperConverters;
    std::vector<std::thread> m_helpers;
    int m_errorNumber = 0;
};
