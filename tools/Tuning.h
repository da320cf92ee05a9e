#pragma once

#include <chrono>
#include <cstddef>

// Every size and time the filter is tuned by, each named for what it is.
// The figures that chose them are in docs/PERFORMANCE.md.
namespace tuning {

// A read: what one read() asks for, small enough that what is read,
// converted and written stays in the processor's cache.
constexpr std::size_t ReadSize = std::size_t(1) << 16;
// With several threads, each thread's share of a read: the threads then
// wait on each other less often.
constexpr std::size_t SharedReadSizePerThread = std::size_t(1) << 17;
// How far past a page boundary a read's buffer starts. A long line is
// copied from the reads into a line buffer that starts on a page, and a
// copy between buffers that start at the same place in their pages runs
// slower: its loads seem to wait on the stores just made (4K aliasing).
// Half a page apart is as far from that as can be.
constexpr std::size_t ReadBufferOffset = 2048;

// Under --crlf whole lines are converted this much at a time (and a line
// longer, whole) before the CRs go in, so that what the core wrote is
// still in the cache when it is copied out.
constexpr std::size_t CrlfBatchSize = std::size_t(1) << 15;

// A stream is not shared among more threads than this: past a few, memory
// rather than the processors sets the pace.
constexpr std::size_t MaxThreads = 8;
// Whole lines shorter than this are converted on one thread: sharing them
// would cost more than it saves.
constexpr std::size_t MinSharedSize = std::size_t(1) << 16;
// A run of empty lines this long or longer goes out straight from where
// it was read, not copied into the output first: the copy took as long as
// the read.
constexpr std::size_t MinWrittenThroughSize = std::size_t(1) << 15;
// With this many threads a regular file is mapped, never copied: the
// reading thread's copy would hold the others up. With fewer, the copy
// costs no more than reaching the pages of a new mapping (less on a
// machine where that is slow; see docs/PERFORMANCE.md).
constexpr std::size_t MinThreadsToMap = 4;
// A mapped file is converted a slice at a time...
constexpr std::size_t MappedSliceSize = std::size_t(1) << 20;
// ...from regions mapped at once (unmapping costs every other thread a TLB
// flush), whose pages the threads fault in as they read them: mapped all
// at once, on the reading thread, they held the others up.
constexpr std::size_t MappedRegionSize = 8 * MappedSliceSize;

// Shared lines are cut into parts of this share of what is left of them,
// so that the parts grow smaller towards their end and the threads finish
// together...
constexpr std::size_t PartsPerThreadLeft = 2;
// ...and never smaller than this: taking a part then costs next to
// nothing beside converting it.
constexpr std::size_t MinPartSize = std::size_t(1) << 13;
// How long a thread that would wait for another watches for news before
// it sleeps.
constexpr std::chrono::microseconds WatchTime {100};

// A line longer than this is converted in pieces of about this size, and
// under Backwards a word longer than this goes out in chunks.
constexpr std::size_t LinePieceSize = std::size_t(1) << 20;
// The line buffer starts at this size, and keeps its pages for the next
// line after a line of up to this size.
constexpr std::size_t FirstLineCapacity = std::size_t(1) << 16;
constexpr std::size_t KeptLineCapacity = std::size_t(1) << 24;

} // namespace tuning
