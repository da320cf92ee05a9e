#pragma once

#include "ReversedWordCache.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The conversion's inner loops, each written once over a small vector
// layer and built for every instruction set in a kernel set of its own.
// The sets compute the very same bytes; they differ only in speed.
namespace quorbit::kernels {

// Room a target needs past the end of what a kernel writes into it.
constexpr std::size_t TargetSlack = 32;
// What the word reversal reads around its text: spaces, a register before it
// and two vector blocks and two bytes after it.
constexpr std::size_t SpacesBeforeText = 8;
constexpr std::size_t SpacesAfterText = 32 + 2;

// The case flips of a run of draws, worked out ahead of the case pass: a
// byte a draw, the case bit where the draw upper-cases, else 0. They are
// worked out, and read, a block of this many draws at a time.
constexpr std::size_t CaseFlipBlock = 16;
// Writes the flips of `blocks` blocks of draws from the generator state
// `state` on to `flips`, and the state each block starts from, and the
// state after the last, to `blockStates`.
using CaseFlipsAhead = void (*)(std::uint32_t state, std::size_t blocks, char* flips, std::uint32_t* blockStates);
// ZibblyCase on `line`, and Leet Text with it if `leetText`, into `out`:
// a draw a character, the draws' flips read from `flips`, which holds
// them and a block past them. `readableBefore` bytes before the line may
// be read (those of the lines before it). Returns the draws made.
using CasePass = std::size_t (*)(std::string_view line, std::size_t readableBefore, bool leetText, const char* flips,
                                 char* out);
// Every word of `text` reversed into `target`, grapheme clusters kept
// whole, every space where it stood; `recent` remembers words that took
// the cluster walk. `text` must have SpacesBeforeText and SpacesAfterText
// spaces around it.
using WordReversal = void (*)(std::string_view text, char* target, RecentWords& recent);
// Writes the offset of every LF of `lines`, in order, from the start of
// `lineFeeds` on, and returns how many there are. `lineFeeds` only ever
// grows: past the offsets found it holds whatever the search left there.
using LineFeedSearch = std::size_t (*)(std::string_view lines, std::vector<std::size_t>& lineFeeds);
// `lines`, which end with an LF, copied to `out`, which has room for
// lines.size() + TargetSlack bytes, without the CR of each CR LF: the
// bytes copied; nothing when a CR is not followed by an LF (some may be
// copied).
using LineEndReturnDrop = std::optional<std::size_t> (*)(std::string_view lines, char* out);
// `lines` copied to `out`, which has room for 2 * lines.size() +
// TargetSlack bytes, with a CR before each LF: the bytes copied.
using LineEndReturnAdd = std::size_t (*)(std::string_view lines, char* out);

struct KernelSet
{
    std::string_view name;
    CaseFlipsAhead caseFlipsAhead;
    CasePass casePass;
    WordReversal reverseWords;
    LineFeedSearch findLineFeeds;
    LineEndReturnDrop dropLineEndReturns;
    LineEndReturnAdd addLineEndReturns;
};

// Leet Text alone on `line`, into `out`: one kernel for every set, as it
// needs nothing past the shared vector layer, called directly so that it
// can be inlined where a line is converted.
void digitPass(std::string_view line, char* out);

// The sets this processor runs, fastest first; the portable set, which
// every processor runs, last.
std::span<const KernelSet* const> availableKernelSets();

// Makes the set of that name the one in use; false, and nothing changed,
// for a name this processor has no set of. Not while a conversion runs.
bool useKernels(std::string_view name);

namespace detail {
extern std::atomic<const KernelSet*> active;
const KernelSet& chooseKernels();
} // namespace detail

// The set in use: the fastest this processor runs, chosen once on first
// use, or the one the environment's QUORBIT_KERNELS names.
inline const KernelSet& activeKernels()
{
    const KernelSet* set = detail::active.load(std::memory_order_acquire);
    return set != nullptr ? *set : detail::chooseKernels();
}

} // namespace quorbit::kernels
