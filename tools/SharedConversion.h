#pragma once

#include "LineConverter.h"
#include "OutputBuffer.h"
#include "PartQueue.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// Converts stretches of whole lines on several processors at once. Every
// line's conversion depends on that line alone, so a stretch is cut at
// line breaks into parts, which a PartQueue shares among the threads; each
// part is converted into its own buffer, and the parts are then written
// out in their order.
//
// Two stretches are under way at a time: while the threads convert one,
// the caller writes out the one before and brings the next.
class SharedConversion
{
public:
    // `helpers` threads besides the caller's, all writing to `fd`.
    SharedConversion(const LineConverter::Settings& settings, int fd, std::size_t helpers);
    SharedConversion(const SharedConversion&) = delete;
    SharedConversion& operator=(const SharedConversion&) = delete;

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
    // A stretch's parts: the first `count` are its own; the buffers stay
    // for the next stretch in the slot.
    struct Stretch
    {
        std::vector<Part> parts;
        std::size_t count = 0;
    };

    void cutIntoParts(Stretch& stretch, std::string_view wholeLines);
    void convertPart(std::size_t worker, std::size_t slot, std::size_t part);
    // Writes out the converted stretch in `slot` and empties it.
    bool write(std::size_t slot);
    // Flushes `output`, keeping the error of a failed write.
    bool flushed(OutputBuffer& output);

    const int m_fd;
    std::array<Stretch, 2> m_stretches;
    std::size_t m_newer = 0; // the slot handed over last
    int m_errorNumber = 0;
    // One converter a thread, the caller's first.
    std::vector<std::unique_ptr<LineConverter>> m_converters;
    // Last, so that its threads stop before what they convert goes.
    PartQueue m_queue;
};
