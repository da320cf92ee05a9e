#include "SharedConversion.h"

#include "Tuning.h"

#include <algorithm>
#include <sched.h>

SharedConversion::SharedConversion(const LineConverter::Settings& settings, int fd, std::size_t helpers)
    : m_fd(fd)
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
    m_newer ^= 1; // the stretch there was written by the call before
    cutIntoParts(m_stretches[m_newer], wholeLines);
    m_queue.handOver(m_newer, m_stretches[m_newer].count);
    const std::size_t older = m_newer ^ 1;
    m_queue.finish(older);
    if (meanwhile)
        meanwhile();
    return write(older) && flushed(output);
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
    m_converters[worker]->feed(taken.text, taken.output);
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

// Each part ends with a line's LF: a line longer than a part makes its
// part longer.
void SharedConversion::cutIntoParts(Stretch& stretch, std::string_view wholeLines)
{
    const std::size_t threads = m_queue.workers();
    while (!wholeLines.empty()) {
        const std::size_t size = std::max(wholeLines.size() / (tuning::PartsPerThreadLeft * threads),
                                          tuning::MinPartSize);
        const std::size_t end = wholeLines.find('\n', std::min(size, wholeLines.size()) - 1) + 1;
        if (stretch.count == stretch.parts.size())
            stretch.parts.push_back({{}, OutputBuffer(m_fd, 0)});
        stretch.parts[stretch.count++].text = wholeLines.substr(0, end);
        wholeLines.remove_prefix(end);
    }
}

std::size_t SharedConversion::availableProcessors()
{
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) != 0)
        return 1;
    return static_cast<std::size_t>(CPU_COUNT(&processors));
}
