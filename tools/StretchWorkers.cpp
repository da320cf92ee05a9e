#include "StretchWorkers.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <sched.h>
#include <system_error>
#include <utility>

namespace {

// Each part is this share of what is left of the stretch, so that the
// parts grow smaller towards its end and the threads finish it together.
constexpr std::size_t PartsPerThreadLeft = 2;
// Large enough that taking a part costs next to nothing beside converting it.
constexpr std::size_t MinPartSize = 1 << 13;
// How long a thread that would wait watches for news before it sleeps.
// Two threads that slept between handing work to each other took 27 to 42
// us a round trip here (7 to 12 spinning): about a tenth of the time a
// block of ASCII takes to reverse on two processors, and the threads wait
// for each other twice a block.
constexpr std::chrono::microseconds WatchTime {100};

// A hint to the processor that this thread is spinning.
void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits, `lock` held, until `ready()`; first, for up to WatchTime, spins
// while `news` stays as it was, where it would sleep at once.
template <typename Ready>
void waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
               const std::atomic<std::uint64_t>& news, Ready ready)
{
    if (!ready()) {
        const std::uint64_t seen = news.load(std::memory_order_relaxed);
        lock.unlock();
        const auto deadline = std::chrono::steady_clock::now() + WatchTime;
        while (news.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < deadline)
            relax();
        lock.lock();
    }
    condition.wait(lock, ready);
}

} // namespace

StretchWorkers::StretchWorkers(const LineConverter::Settings& settings, int fd, std::size_t helpers)
    : m_fd(fd)
    , m_ownConverter(std::make_unique<LineConverter>(settings))
{
    for (std::size_t i = 0; i < helpers; ++i) {
        auto converter = std::make_unique<LineConverter>(settings);
        try {
            m_helpers.emplace_back(&StretchWorkers::helpUntilStopped, this, std::ref(*converter));
        } catch (const std::system_error&) {
            break; // the threads there are still share the work
        }
        m_helperConverters.push_back(std::move(converter));
    }
}

StretchWorkers::~StretchWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_news.fetch_add(1, std::memory_order_relaxed);
    }
    m_partsReady.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

bool StretchWorkers::convert(std::string_view wholeLines, OutputBuffer& output,
                             const std::function<void()>& meanwhile)
{
    std::unique_lock lock(m_mutex);
    m_newer ^= 1; // the stretch there was written by the call before
    cutIntoParts(newer(), wholeLines);
    m_news.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    m_partsReady.notify_all();
    lock.lock();
    convertAll(older(), lock);
    lock.unlock();
    if (meanwhile)
        meanwhile();
    return write(older()) && flushed(output);
}

bool StretchWorkers::writePending()
{
    {
        std::unique_lock lock(m_mutex);
        convertAll(newer(), lock);
    }
    return write(newer());
}

void StretchWorkers::abandon()
{
    std::unique_lock lock(m_mutex);
    for (Stretch& stretch : m_stretches) {
        stretch.done += stretch.count - stretch.next; // the parts not taken count as done
        stretch.next = stretch.count;
    }
    for (Stretch& stretch : m_stretches) {
        waitUntil(m_partDone, lock, m_news, [&stretch] { return stretch.converted(); });
        stretch.count = stretch.next = stretch.done = 0;
    }
    m_error = nullptr;
}

// The caller's thread takes no part of a later stretch: it would come back
// to its own work only after that part.
void StretchWorkers::convertAll(Stretch& stretch, std::unique_lock<std::mutex>& lock)
{
    while (!stretch.converted()) {
        if (!takePart(stretch, *m_ownConverter, lock))
            waitUntil(m_partDone, lock, m_news, [&stretch] { return stretch.converted(); });
    }
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

bool StretchWorkers::write(Stretch& stretch)
{
    for (std::size_t i = 0; i < stretch.count; ++i) {
        if (!flushed(stretch.parts[i].output))
            return false;
    }
    const std::lock_guard lock(m_mutex);
    stretch.count = stretch.next = stretch.done = 0;
    return true;
}

bool StretchWorkers::flushed(OutputBuffer& output)
{
    if (output.flush())
        return true;
    m_errorNumber = output.errorNumber();
    return false;
}

// Each part ends with a line's LF: a line longer than a part makes its
// part longer.
void StretchWorkers::cutIntoParts(Stretch& stretch, std::string_view wholeLines) const
{
    const std::size_t threads = m_helpers.size() + 1;
    while (!wholeLines.empty()) {
        const std::size_t size = std::max(wholeLines.size() / (PartsPerThreadLeft * threads), MinPartSize);
        const std::size_t end = wholeLines.find('\n', std::min(size, wholeLines.size()) - 1) + 1;
        if (stretch.count == stretch.parts.size())
            stretch.parts.push_back({{}, OutputBuffer(m_fd, 0)});
        stretch.parts[stretch.count++].text = wholeLines.substr(0, end);
        wholeLines.remove_prefix(end);
    }
}

void StretchWorkers::helpUntilStopped(LineConverter& converter)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        waitUntil(m_partsReady, lock, m_news,
                  [this] { return m_stopping || older().hasUntaken() || newer().hasUntaken(); });
        if (m_stopping)
            return;
        takePart(older().hasUntaken() ? older() : newer(), converter, lock);
    }
}

bool StretchWorkers::takePart(Stretch& stretch, LineConverter& converter, std::unique_lock<std::mutex>& lock)
{
    if (!stretch.hasUntaken())
        return false;
    Part& part = stretch.parts[stretch.next++];
    lock.unlock();
    std::exception_ptr error;
    try {
        converter.feed(part.text, part.output);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !m_error)
        m_error = error;
    if (++stretch.done == stretch.count) {
        m_news.fetch_add(1, std::memory_order_relaxed);
        m_partDone.notify_one();
    }
    return true;
}

std::size_t StretchWorkers::availableProcessors()
{
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) != 0)
        return 1;
    return static_cast<std::size_t>(CPU_COUNT(&processors));
}
