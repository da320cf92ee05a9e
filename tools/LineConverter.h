#pragma once

#include "LineSplitter.h"
#include "OutputBuffer.h"

#include "LineTransformer.h"
#include "ZibblyRandom.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Converts a byte stream, fed in blocks, line by line into an OutputBuffer,
// ending each line with the chosen line break: the whole lines of a block
// in one call to the core where it can (lines ending in LF or CR LF, no
// other CR), the rest cut into lines with a LineSplitter and converted one
// by one.
class LineConverter
{
public:
    struct Settings
    {
        quorbit::ConvertOptions options;
        std::optional<std::uint32_t> seed; // every line's seed; else the clock's
        bool crlf = false;
    };

    explicit LineConverter(const Settings& settings);

    // Without ZibblyCase, Backwards and --crlf every byte's conversion
    // depends on that byte alone, and the text goes through as tr would.
    static bool convertsByteByByte(const Settings& settings)
    {
        return !settings.options.zibblyCase && !settings.options.backwards && !settings.crlf;
    }

    LineConverter(const LineConverter&) = delete;
    LineConverter& operator=(const LineConverter&) = delete;

    void feed(std::string_view block, OutputBuffer& output);
    // Ends the stream: a last line without a line break is still a line.
    void finish(OutputBuffer& output);

    // Feeds `block` as far as the end of the line left unfinished by what
    // was fed before (its first LF), and returns how much that is: 0 when
    // no line is unfinished.
    std::size_t finishLine(std::string_view block, OutputBuffer& output);

    // True between lines: the next byte fed starts a new one.
    bool holdsNothing() const { return m_splitter.holdsNothing(); }

    // Sharing the line left unfinished with other converters. `text` goes
    // on from what was fed before and holds no line break. What can be
    // converted of the two whatever follows goes elsewhere: the bytes held
    // from before with the start of `text`, appended to `joint`, then the
    // middle of `text` this returns, both from the generator state it
    // returns; the rest is held here as if fed. Empty, and nothing done,
    // when nothing can go, or when the held bytes and the start of `text`
    // would make a long piece.
    struct SharedMiddle
    {
        std::string_view middle;
        std::uint32_t state;
    };
    std::optional<SharedMiddle> shareLine(std::string_view text, std::string& joint);
    // A piece of another converter's line, from generator state `state`.
    void convertLinePart(std::string_view part, std::uint32_t state, OutputBuffer& output);
    // The line shared goes on here, from generator state `state`.
    void continueLine(std::uint32_t state) { m_transformer.continueLine(state); }

    // Under Backwards a word longer than this goes out in chunks as it is
    // converted, so that it is held once, in the line being read.
    static constexpr std::size_t LongWordSize = LineSplitter::DefaultPieceSize;
    // Writes out what the output holds, when a long word's chunks have
    // filled it; throws when the output fails. Without it, the output
    // grows by the whole word.
    void setDrain(std::function<void()> drain) { m_drain = std::move(drain); }

private:
    // What the splitter calls with each line part it cuts: onLine(), into
    // `output`.
    auto linesInto(OutputBuffer& output);
    std::string_view convertWholeLines(std::string_view block, OutputBuffer& output);
    void convertLinesWithCrlf(std::string_view lines, OutputBuffer& output);
    void convertInto(std::string_view part, bool lineEnds, OutputBuffer& output);
    void convertPiece(std::string_view piece, bool lineEnds, OutputBuffer& output);
    // A part with a word longer than LongWordSize: the words around it in
    // pieces as ever, each long word in chunks.
    void convertWithLongWords(std::string_view part, bool lineEnds, OutputBuffer& output);
    // Pieces of `text` (words of up to LongWordSize) that end before a space.
    void convertInPieces(std::string_view text, bool lineEnds, OutputBuffer& output);
    void onLine(std::string_view part, bool lineEnds, OutputBuffer& output);

    quorbit::ConvertOptions m_options;
    quorbit::ZibblyRandom m_random;
    quorbit::LineTransformer m_transformer;
    LineSplitter m_splitter;
    bool m_crlf;
    bool m_lineStarted = false;
    // A block's whole lines without the CRs of their CR LF line ends; it
    // only ever grows, so that it is filled only once.
    std::string m_linesWithoutReturns;
    // Whole lines converted, before their LFs become CR LFs; it only ever
    // grows.
    std::string m_convertedLines;
    std::function<void()> m_drain;
};
