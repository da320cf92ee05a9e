#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Numbered parts of work shared among the caller's thread and helper
// threads: each thread takes the next part not yet taken, so that a
// processor that is slow or busy elsewhere simply takes fewer. It knows
// nothing of what a part is: `work` does it.
//
// Two batches of parts are under way at a time, in slots 0 and 1: the
// helpers go on from the last part of one to the first of the next without
// waiting for the caller, who meanwhile finishes the one before.
class PartQueue
{
public:
    // Does part `part` of the batch in `slot`, on the thread numbered
    // `worker`: 0 for the caller's, 1 on for the helpers'.
    using Work = std::function<void(std::size_t worker, std::size_t slot, std::size_t part)>;

    // `helpers` threads besides the caller's, or as many as could start.
    PartQueue(std::size_t helpers, Work work);
    ~PartQueue();
    PartQueue(const PartQueue&) = delete;
    PartQueue& operator=(const PartQueue&) = delete;

    // The caller's thread and the helpers.
    std::size_t workers() const { return m_helpers.size() + 1; }

    // Hands over `parts` parts in `slot`, which must be empty; the helpers
    // start on them at once, after any left of the other slot.
    void handOver(std::size_t slot, std::size_t parts);
    // Helps with the parts of `slot` until all are done, and empties it;
    // rethrows the first exception a part threw.
    void finish(std::size_t slot);
    // Takes no more parts of either slot, and returns once no thread does
    // any: what the parts read may then go.
    void abandon();

private:
    // Guarded by the mutex.
    struct Batch
    {
        std::size_t count = 0;
        std::size_t next = 0;
        std::size_t done = 0;

        bool finished() const { return done == count; }
        bool hasUntaken() const { return next < count; }
    };

    void helpUntilStopped(std::size_t worker);
    // Does the next part of `slot` on `worker`; false when none is left to
    // take. `lock` is held before and after.
    bool takePart(std::size_t slot, std::size_t worker, std::unique_lock<std::mutex>& lock);
    // Waits, `lock` held, until `ready()`, watching for news first.
    template <typename Ready>
    void waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Ready ready);
    void tellNews();

    Work m_work;
    std::array<Batch, 2> m_batches;
    std::size_t m_newer = 0; // the slot handed over last
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::mutex m_mutex; // guards the batches, the error and stopping
    std::condition_variable m_partsReady;
    std::condition_variable m_partDone;
    // Bumped, under the mutex, with every change a thread may wait for.
    std::atomic<std::uint64_t> m_news {0};
    std::vector<std::thread> m_helpers;
};
