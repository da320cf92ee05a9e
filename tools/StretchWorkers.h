#pragma once

#include "LineConverter.h"
#include "OutputBuffer.h"

#include <array>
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

// Converts stretches of whole lines on several processors at once. Every
// line's conversion depends on that line alone, so a stretch is cut at
// line breaks into small parts. The caller's thread and the helper threads
// each take the next part not yet taken and convert it into the part's own
// buffer, so that a processor that is slow or busy elsewhere simply takes
// fewer; the parts are then written out in their order.
//
// Two stretches are under way at a time: the helpers go on from the last
// part of one to the first of the next without waiting for the caller,
// who meanwhile writes out the one before and brings the next.
class StretchWorkers
{
public:
    // `helpers` threads besides the caller's, all writing to `fd`.
    StretchWorkers(const LineConverter::Settings& settings, int fd, std::size_t helpers);
    ~StretchWorkers();
    StretchWorkers(const StretchWorkers&) = delete;
    StretchWorkers& operator=(const StretchWorkers&) = delete;

    // Hands over `wholeLines`, which starts at a line's start and ends with
    // LF, to be written after what `output` holds. Returns once the
    // stretch handed over before is converted and written, and then what
    // `output` holds; this one is converted meanwhile, and its text must
    // stay as it is until the next call or writePending(), which write it.
    // `meanwhile`, if given, runs on the caller's thread as soon as the
    // stretch before is converted, while the helpers go on with this one:
    // the text of the stretch before may be reused from then on. False
    // when a write failed; errorNumber() says why.
    bool convert(std::string_view wholeLines, OutputBuffer& output, const std::function<void()>& meanwhile = {});
    // Converts and writes out the stretch the last convert() handed over:
    // whatever is written to the same file after it must wait for this.
    // Its text may be reused then. False when a write failed.
    bool writePending();

    // Converts no more of what was handed over, and returns once no thread
    // converts any part of it: the text handed over may then go, however
    // the caller stops (a failed write, an exception).
    void abandon();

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
    // The counts are guarded by the mutex; a part's output belongs to the
    // thread that took it until it is counted done.
    struct Stretch
    {
        std::vector<Part> parts; // the first `count` are this stretch's
        std::size_t count = 0;
        std::size_t next = 0;
        std::size_t done = 0;

        bool converted() const { return done == count; }
        bool hasUntaken() const { return next < count; }
    };

    void cutIntoParts(Stretch& stretch, std::string_view wholeLines) const;
    void helpUntilStopped(LineConverter& converter);
    // Converts the next part of `stretch`; false when none is left to
    // take. `lock` is held before and after.
    bool takePart(Stretch& stretch, LineConverter& converter, std::unique_lock<std::mutex>& lock);
    // Helps convert until `stretch` is; `lock` is held before and after.
    void convertAll(Stretch& stretch, std::unique_lock<std::mutex>& lock);
    // Writes out a converted stretch and empties it: the caller's thread's
    // alone, as its counts change only here and in cutIntoParts().
    bool write(Stretch& stretch);
    // Flushes `output`, keeping the error of a failed write.
    bool flushed(OutputBuffer& output);

    Stretch& newer() { return m_stretches[m_newer]; }
    Stretch& older() { return m_stretches[m_newer ^ 1]; }

    const int m_fd;
    std::array<Stretch, 2> m_stretches;
    std::size_t m_newer = 0; // which of them was handed over last
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::mutex m_mutex; // guards the stretches' counts, the error and stopping
    std::condition_variable m_partsReady;
    std::condition_variable m_partDone;
    // Bumped, under the mutex, with every change a thread may wait for.
    std::atomic<std::uint64_t> m_news {0};
    std::unique_ptr<LineConverter> m_ownConverter; // the caller's thread's
    std::vector<std::unique_ptr<LineConverter>> m_helperConverters;
    std::vector<std::thread> m_helpers;
    int m_errorNumber = 0;
};
