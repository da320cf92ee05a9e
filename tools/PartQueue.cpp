#include "PartQueue.h"

#include "Tuning.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace {

// A hint to the processor that this thread is spinning.
void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

PartQueue::PartQueue(std::size_t helpers, Work work)
    : m_work(std::move(work))
{
    for (std::size_t worker = 1; worker <= helpers; ++worker) {
        try {
            m_helpers.emplace_back(&PartQueue::helpUntilStopped, this, worker);
        } catch (const std::system_error&) {
            break; // the threads there are still share the work
        }
    }
}

PartQueue::~PartQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        tellNews();
    }
    m_partsReady.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

void PartQueue::tellNews()
{
    m_news.fetch_add(1, std::memory_order_relaxed);
}

// A thread about to sleep first spins for up to WatchTime while `m_news`
// stays as it was: handing work to a sleeping thread and back costs far
// more than a part's wait.
template <typename Ready>
void PartQueue::waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Ready ready)
{
    if (!ready()) {
        const std::uint64_t seen = m_news.load(std::memory_order_relaxed);
        lock.unlock();
        const auto deadline = std::chrono::steady_clock::now() + tuning::WatchTime;
        while (m_news.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < deadline)
            relax();
        lock.lock();
    }
    condition.wait(lock, ready);
}

void PartQueue::handOver(std::size_t slot, std::size_t parts)
{
    {
        const std::lock_guard lock(m_mutex);
        m_batches[slot] = {parts, 0, 0};
        m_newer = slot;
        tellNews();
    }
    m_partsReady.notify_all();
}

// The caller's thread takes no part of another slot: it would come back to
// its own work only after that part.
void PartQueue::finish(std::size_t slot)
{
    std::unique_lock lock(m_mutex);
    Batch& batch = m_batches[slot];
    while (!batch.finished()) {
        if (!takePart(slot, 0, lock))
            waitUntil(m_partDone, lock, [&batch] { return batch.finished(); });
    }
    batch = {};
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

void PartQueue::abandon()
{
    std::unique_lock lock(m_mutex);
    for (Batch& batch : m_batches) {
        batch.done += batch.count - batch.next; // the parts not taken count as done
        batch.next = batch.count;
    }
    for (Batch& batch : m_batches) {
        waitUntil(m_partDone, lock, [&batch] { return batch.finished(); });
        batch = {};
    }
    m_error = nullptr;
}

void PartQueue::helpUntilStopped(std::size_t worker)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        waitUntil(m_partsReady, lock, [this] {
            return m_stopping || m_batches[0].hasUntaken() || m_batches[1].hasUntaken();
        });
        if (m_stopping)
            return;
        // The batch handed over first goes first.
        const std::size_t slot = m_batches[m_newer ^ 1].hasUntaken() ? m_newer ^ 1 : m_newer;
        takePart(slot, worker, lock);
    }
}

bool PartQueue::takePart(std::size_t slot, std::size_t worker, std::unique_lock<std::mutex>& lock)
{
    Batch& batch = m_batches[slot];
    if (!batch.hasUntaken())
        return false;
    const std::size_t part = batch.next++;
    lock.unlock();
    std::exception_ptr error;
    try {
        m_work(worker, slot, part);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !m_error)
        m_error = error;
    if (++batch.done == batch.count) {
        tellNews();
        m_partDone.notify_one();
    }
    return true;
}
