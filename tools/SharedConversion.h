#pragma once

#include "LineConverter.h"
#include "OutputBuffer.h"
#include "PartQueue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Converts stretches of whole lines on several processors at once. Every
// line's conversion depends on that line alone, so a stretch is cut at
// line breaks into parts, which a PartQueue shares among the threads; each
// part is converted into its own buffer, and the parts are then written
// out in their order.
//
// The middle of a long line is cut too, where a piece of a line may end
// (between words under Backwards, after an ASCII byte else). Under
// ZibblyCase a piece's draws go on from where the piece before left the
// generator: each part counts its own draws, then takes its start from
// the part before and passes on its end, so that the parts still convert
// side by side.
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
    // Hands over the middle of a line as convert() hands over whole lines:
    // as much of `text`, which goes on with the line `lines` holds
    // unfinished, as LineConverter::shareLine() lets go. Empty when none
    // can, and nothing was done; else what convert() returns. The line's
    // later middles go on from where this one leaves the generator.
    std::optional<bool> convertLineMiddle(std::string_view text, LineConverter& lines, OutputBuffer& output,
                                          const std::function<void()>& meanwhile = {});
    // True from a line's first middle handed over until takeBackLine():
    // the converter that holds the line converts no more of it until then.
    bool sharesLine() const { return m_sharesLine; }
    // Ends the sharing of a line, after writePending(), and returns the
    // generator state the line goes on from.
    std::uint32_t takeBackLine();

    // Converts and writes out the stretch the last convert() handed over:
    // whatever is written to the same file after it must wait for this.
    // Its text may be reused then. False when a write failed.
    bool writePending();

    // Converts no more of what was handed over, and returns once no thread
    // converts any part of it: the text handed over may then go, however
    // the caller stops (a failed write, an exception). After writePending()
    // nothing is left to drop, and a line shared goes on being shared.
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
        // A piece of a shared line rather than whole lines, the
        // `linePart`th of all handed over.
        bool ofLine = false;
        std::uint64_t linePart = 0;
    };
    // A stretch's parts: the first `count` are its own; the buffers stay
    // for the next stretch in the slot. The middle of a line starts with
    // `joint`.
    struct Stretch
    {
        std::vector<Part> parts;
        std::size_t count = 0;
        std::string joint;
    };

    // Hands over the stretch in the slot after the newer, with its parts
    // cut; as convert() from there.
    bool handOver(OutputBuffer& output, const std::function<void()>& meanwhile);
    Part& addPart(Stretch& stretch, std::string_view text);
    std::size_t partSize(std::size_t left) const;
    void cutIntoParts(Stretch& stretch, std::string_view wholeLines);
    void cutLineIntoParts(Stretch& stretch, std::string_view middle);
    void convertPart(std::size_t worker, std::size_t slot, std::size_t part);
    // The generator state line part `linePart` starts from, once the part
    // before has said where it starts; says where the next one starts,
    // `draws` on from there.
    std::uint32_t chainedState(std::uint64_t linePart, std::uint64_t draws);
    // Writes out the converted stretch in `slot` and empties it.
    bool write(std::size_t slot);
    // Flushes `output`, keeping the error of a failed write.
    bool flushed(OutputBuffer& output);

    const int m_fd;
    const quorbit::ConvertOptions m_options;
    std::array<Stretch, 2> m_stretches;
    // Where the shared line's next part starts: its number in the high
    // half, the generator state in the low.
    std::atomic<std::uint64_t> m_lineChain {0};
    std::uint64_t m_nextLinePart = 0;
    bool m_sharesLine = false;
    std::size_t m_newer = 0; // the slot handed over last
    int m_errorNumber = 0;
    // One converter a thread, the caller's first.
    std::vector<std::unique_ptr<LineConverter>> m_converters;
    // Last, so that its threads stop before what they convert goes.
    PartQueue m_queue;
};
