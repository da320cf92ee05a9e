#include "SharedConversion.h"

#include "Tuning.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace {

constexpr int HalfBits = 32;
constexpr std::uint64_t LowHalf = (std::uint64_t(1) << HalfBits) - 1;

std::uint64_t chainLink(std::uint64_t linePart, std::uint32_t state)
{
    return linePart << HalfBits | state;
}

} // namespace

SharedConversion::SharedConversion(const LineConverter::Settings& settings, int fd, std::size_t helpers)
    : m_fd(fd)
    , m_options(settings.options)
    , m_queue(helpers, [this](std::size_t worker, std::size_t slot, std::size_t part) {
        convertPart(worker, slot, part);
    })
{
    // Before any part is handed over, so before any thread converts one.
    for (std::size_t worker = 0; worker < m_queue.workers(); ++worker)
        m_converters.push_back(std::make_unique<LineConverter>(settings));
}

bool SharedConversion::convert(std::string_view wholeLines, OutputBuffer& output,
                               const std::function<void()>& meanwhile)
{
    cutIntoParts(m_stretches[m_newer ^ 1], wholeLines);
    return handOver(output, meanwhile);
}

std::optional<bool> SharedConversion::convertLineMiddle(std::string_view text, LineConverter& lines,
                                                        OutputBuffer& output, const std::function<void()>& meanwhile)
{
    // The stretch in the slot after the newer was written by the call before.
    Stretch& stretch = m_stretches[m_newer ^ 1];
    stretch.joint.clear();
    const std::optional<LineConverter::SharedMiddle> shared = lines.shareLine(text, stretch.joint);
    if (!shared)
        return std::nullopt;
    if (!m_sharesLine) {
        m_lineChain.store(chainLink(m_nextLinePart, shared->state), std::memory_order_relaxed);
        m_sharesLine = true;
    }
    cutLineIntoParts(stretch, shared->middle);
    return handOver(output, meanwhile);
}

bool SharedConversion::handOver(OutputBuffer& output, const std::function<void()>& meanwhile)
{
    m_newer ^= 1;
    m_queue.handOver(m_newer, m_stretches[m_newer].count);
    const std::size_t older = m_newer ^ 1;
    m_queue.finish(older);
    if (meanwhile)
        meanwhile();
    return write(older) && flushed(output);
}

std::uint32_t SharedConversion::takeBackLine()
{
    m_sharesLine = false;
    return static_cast<std::uint32_t>(m_lineChain.load(std::memory_order_relaxed) & LowHalf);
}

bool SharedConversion::writePending()
{
    m_queue.finish(m_newer);
    return write(m_newer);
}

void SharedConversion::abandon()
{
    m_queue.abandon();
    for (Stretch& stretch : m_stretches)
        stretch.count = 0;
}

void SharedConversion::convertPart(std::size_t worker, std::size_t slot, std::size_t part)
{
    Part& taken = m_stretches[slot].parts[part];
    if (!taken.ofLine) {
        m_converters[worker]->feed(taken.text, taken.output);
        return;
    }
    // Only ZibblyCase draws; the parts of a line count their draws at once,
    // and each then waits only for the one before to say where it starts.
    const std::uint32_t state = m_options.zibblyCase
        ? chainedState(taken.linePart, quorbit::LineTransformer::drawsOf(taken.text))
        : 0;
    m_converters[worker]->convertLinePart(taken.text, state, taken.output);
}

// Parts are taken in their order, so the part before is always under way:
// waiting for it never waits for a part no thread will take. The wait is
// as long as counting the part before takes, so it yields rather than sleep.
std::uint32_t SharedConversion::chainedState(std::uint64_t linePart, std::uint64_t draws)
{
    const std::uint64_t mine = linePart & LowHalf;
    std::uint64_t link = m_lineChain.load(std::memory_order_acquire);
    while (link >> HalfBits != mine) {
        std::this_thread::yield();
        link = m_lineChain.load(std::memory_order_acquire);
    }
    const auto state = static_cast<std::uint32_t>(link & LowHalf);
    m_lineChain.store(chainLink((linePart + 1) & LowHalf, quorbit::ZibblyRandom::stateAfterDraws(state, draws)),
                      std::memory_order_release);
    return state;
}

bool SharedConversion::write(std::size_t slot)
{
    Stretch& stretch = m_stretches[slot];
    for (std::size_t i = 0; i < stretch.count; ++i) {
        if (!flushed(stretch.parts[i].output))
            return false;
    }
    stretch.count = 0;
    return true;
}

bool SharedConversion::flushed(OutputBuffer& output)
{
    if (output.flush())
        return true;
    m_errorNumber = output.errorNumber();
    return false;
}

SharedConversion::Part& SharedConversion::addPart(Stretch& stretch, std::string_view text)
{
    if (stretch.count == stretch.parts.size())
        stretch.parts.push_back({{}, OutputBuffer(m_fd, 0)});
    Part& part = stretch.parts[stretch.count++];
    part.text = text;
    part.ofLine = false;
    return part;
}

// The size of the next part of a stretch of which `left` bytes are left to
// cut.
std::size_t SharedConversion::partSize(std::size_t left) const
{
    return std::max(left / (tuning::PartsPerThreadLeft * m_queue.workers()), tuning::MinPartSize);
}

// Each part ends with a line's LF: a line longer than a part makes its
// part longer.
void SharedConversion::cutIntoParts(Stretch& stretch, std::string_view wholeLines)
{
    while (!wholeLines.empty()) {
        const std::size_t size = partSize(wholeLines.size());
        const std::size_t end = wholeLines.find('\n', std::min(size, wholeLines.size()) - 1) + 1;
        addPart(stretch, wholeLines.substr(0, end));
        wholeLines.remove_prefix(end);
    }
}

// The joint first, then parts of the middle, each cut where a piece of a
// line may end: a word longer than a part makes its part longer.
void SharedConversion::cutLineIntoParts(Stretch& stretch, std::string_view middle)
{
    const auto addLinePart = [this, &stretch](std::string_view text) {
        Part& part = addPart(stretch, text);
        part.ofLine = true;
        part.linePart = m_nextLinePart++;
    };
    addLinePart(stretch.joint);
    while (!middle.empty()) {
        const std::size_t size = partSize(middle.size());
        std::size_t end = middle.size();
        if (size < middle.size()) {
            end = quorbit::LineTransformer::pieceLength(middle.substr(0, size), m_options);
            if (end == 0) {
                const std::size_t further = quorbit::LineTransformer::firstPieceLength(middle.substr(size), m_options);
                end = further == 0 ? middle.size() : size + further;
            }
        }
        addLinePart(middle.substr(0, end));
        middle.remove_prefix(end);
    }
}

std::size_t SharedConversion::availableProcessors()
{
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) != 0)
        return 1;
    return static_cast<std::size_t>(CPU_COUNT(&processors));
}
