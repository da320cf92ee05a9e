#pragma once

#include "CaseFlipTable.h"
#include "ReversedWordCache.h"
#include "ZibblyRandom.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit {

// The three transformations a user can tick.
struct ConvertOptions
{
    bool zibblyCase = false; // random letter case, one in three upper
    bool leetText = false;   // E, O, G, I become 3, 0, 6, 1
    bool backwards = false;  // every word reversed

    bool operator==(const ConvertOptions&) const = default;
};

// Converts one line of UTF-8 text. The case and digit pass comes first, one
// character (code point) at a time; the word reversal then works on its
// result, keeping user-perceived characters (grapheme clusters) whole.
// Only ASCII letters change case or turn into digits; every other byte,
// including bytes that are not UTF-8, comes out as it went in.
class LineTransformer
{
public:
    explicit LineTransformer(ZibblyRandom& random);

    std::string processLine(std::string_view line, const ConvertOptions& options);

    // The same conversion, appended to `out`: lets a caller that converts
    // many lines reuse one buffer.
    void appendProcessedLine(std::string_view line, const ConvertOptions& options,
                             std::string& out);

    // Room a target needs past the end of what is written into it.
    static constexpr std::size_t TargetSlack = 32;

    // The conversion of one piece of a line (see below) written to `target`,
    // which must have room for piece.size() + TargetSlack bytes. Returns the
    // number of bytes written: the piece's own, or one less where Backwards
    // drops the line's last space. Lets a caller write straight into its own
    // buffer.
    std::size_t convertLinePiece(std::string_view piece, const ConvertOptions& options, char* target,
                                 bool lastPiece);

    // Whole lines, each ended by an LF and none holding a CR, converted at
    // once and written to `target`, which must have room for lines.size() +
    // TargetSlack bytes: the same bytes as each line converted alone (its
    // own seed, its own last space) and ended by an LF. Returns the number
    // of bytes written. Spares short lines the cost of a call each.
    std::size_t convertLines(std::string_view lines, const ConvertOptions& options, char* target);
    // Whole lines, each ended by an LF or a CR LF, copied to `out`, which
    // must have room for lines.size() + TargetSlack bytes, without the CRs
    // of their CR LFs, as convertLines() takes them: the bytes copied.
    // Nothing when a CR stands alone, which ends a line of its own.
    static std::optional<std::size_t> copyWithoutLineEndReturns(std::string_view lines, char* out);
    // Lines copied to `out`, which must have room for 2 * lines.size() +
    // TargetSlack bytes, with a CR before each LF, so that they end in CR
    // LF: the bytes copied.
    static std::size_t copyWithLineEndReturns(std::string_view lines, char* out);
    // How many empty lines `lines` starts with, each of which comes out
    // as it went in under every option: the length of its first run of LFs.
    static std::size_t emptyLinesAtStart(std::string_view lines);

    // A line too long to hold at once is converted in pieces, with the very
    // same result: beginLine(), then appendLinePiece() for each piece in
    // order, the last one with lastPiece set. Every piece but the last must
    // be a prefix of what is left of the line, of the length pieceLength()
    // gives for it.
    void beginLine(const ConvertOptions& options);
    void appendLinePiece(std::string_view piece, const ConvertOptions& options, std::string& out,
                         bool lastPiece);
    // How much of the start of an unfinished line can be converted on its
    // own, whatever follows: up to the last space under Backwards (a word
    // must be whole), else up to the last ASCII byte (a character must be
    // whole). 0 when nothing can be yet.
    static std::size_t pieceLength(std::string_view unfinishedLine, const ConvertOptions& options);
    // The shortest start of an unfinished line that can be converted on
    // its own, whatever follows (as pieceLength() says); 0 when none can.
    static std::size_t firstPieceLength(std::string_view unfinishedLine, const ConvertOptions& options);

    // Lets other transformers convert pieces of the line begun meanwhile,
    // each from the generator state the line reaches at its start: the
    // state the line goes on from here (its clock is read now, if it is
    // still to be), and the draws ZibblyCase makes on a piece, one a
    // character.
    std::uint32_t lineState();
    static std::uint64_t drawsOf(std::string_view piece);
    // The line begun, or a piece of another transformer's line, goes on
    // from generator state `state`.
    void continueLine(std::uint32_t state);

    // A word too long to hold twice, under Backwards: `spacesAndWord` is the
    // spaces before the word, if any, then the word, which holds no space.
    // Converted as the middle of a line in convertLinePiece() would be, but
    // in chunks of about `chunkSize` bytes cut where the word's two sides
    // reverse apart (between two characters that always break), so that no
    // more than a chunk is held beside it. `write` takes the result in
    // order, the word's last chunk first; the generator is left where the
    // whole would leave it.
    void convertLongWord(std::string_view spacesAndWord, const ConvertOptions& options, std::size_t chunkSize,
                         const std::function<void(std::string_view)>& write);

private:
    // Where a long word is cut into chunks: each chunk's start, with the
    // draws the case pass makes before it; the last entry is the word's
    // end with the draws of the whole word.
    struct WordCut
    {
        std::size_t start;
        std::uint64_t drawsBefore;
    };
    static std::vector<WordCut> cutLongWord(std::string_view word, std::size_t chunkSize, bool countDraws);

    // `out` must have room for TargetSlack bytes past the line.
    void characterPass(std::string_view line, const ConvertOptions& options, char* out);
    // characterPass() of `text` (characterPassByLine() for whole lines) into
    // the pass buffer, between the spaces the word reversal reads around it.
    // Returns where the result starts.
    char* passBetweenSpaces(std::string_view text, const ConvertOptions& options, bool wholeLines);
    // convertLines() on a batch of lines small enough to stay in the cache
    // between its passes.
    std::size_t convertBatch(std::string_view lines, const ConvertOptions& options, char* target);
    // characterPass() on whole lines, each (its LF with it) seeded afresh
    // under ZibblyCase; notes where their LFs are, for lineFeedsFound().
    void characterPassByLine(std::string_view lines, const ConvertOptions& options, char* out);
    void findLineFeeds(std::string_view lines);
    std::span<const std::size_t> lineFeedsFound() const;
    // The case pass on each line that lineFeedsFound() ends, with its LF, seeded
    // afresh, as every line is.
    void zibblyPassByLine(std::string_view lines, bool leetText, char* out);
    // `readableBefore` bytes before the line may be read.
    void zibblyPass(std::string_view line, bool leetText, char* out, std::size_t readableBefore = 0);
    // How much of `line` the case pass takes at once: all of it, or for a
    // line of more draws than a table of flips holds, a stretch that ends
    // before a character's first byte.
    static std::size_t caseStretchLength(std::string_view line);
    // `text` must have the spaces passBetweenSpaces() puts around it.
    std::size_t reverseWords(std::string_view text, bool lineEnds, char* target);

    // Reads the clock for the line begun, if it is still to be read.
    void seedIfPending();

    ZibblyRandom& m_random;
    bool m_seedPending = false; // the line begun has read no clock yet
    std::string m_passBuffer; // only ever grows, so that it is filled only once
    // Where the LFs of the lines last passed are, the first m_lineFeedCount
    // entries; the search writes past them, and the vector only grows.
    std::vector<std::size_t> m_lineFeeds;
    std::size_t m_lineFeedCount = 0;
    RecentWords m_recentWords;
    CaseFlipTable m_caseFlips;
    std::string m_chunkBuffer; // a long word's chunk, converted
};

} // namespace quorbit
