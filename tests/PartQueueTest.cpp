#include "PartQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t Slots = 2;

// Counts, per slot and part, how often a part was done, so that a test can
// tell every part was done exactly once.
struct Tally
{
    explicit Tally(std::size_t parts) : done(Slots * parts), parts(parts) {}

    void count(std::size_t slot, std::size_t part) { done[slot * parts + part].fetch_add(1); }

    std::vector<std::atomic<int>> done;
    std::size_t parts;
};

class PartSharing : public testing::TestWithParam<std::size_t> {};

// Both slots in flight, batch after batch: every part of every batch is
// done once, each by one of the queue's workers.
TEST_P(PartSharing, DoesEveryPartOnce)
{
    constexpr std::size_t Parts = 200;
    constexpr int Rounds = 20;
    Tally tally(Parts);
    PartQueue queue(GetParam(), [&](std::size_t worker, std::size_t slot, std::size_t part) {
        ASSERT_LT(worker, GetParam() + 1);
        tally.count(slot, part);
    });
    EXPECT_EQ(queue.workers(), GetParam() + 1);
    std::size_t slot = 0;
    queue.handOver(slot, Parts);
    for (int round = 1; round < Rounds; ++round) {
        queue.handOver(slot ^ 1, Parts);
        queue.finish(slot);
        slot ^= 1;
    }
    queue.finish(slot);
    for (std::size_t part = 0; part < Slots * Parts; ++part)
        EXPECT_EQ(tally.done[part].load(), Rounds / 2) << "slot " << part / Parts << ", part " << part % Parts;
}

INSTANTIATE_TEST_SUITE_P(Helpers, PartSharing, testing::Values(0, 1, 3, 7));

TEST(PartQueue, ExceptionOfAPartComesBackFromFinish)
{
    PartQueue queue(3, [](std::size_t, std::size_t slot, std::size_t part) {
        if (slot == 0 && part == 5)
            throw std::runtime_error("part five");
    });
    queue.handOver(0, 40);
    EXPECT_THROW(queue.finish(0), std::runtime_error);
    queue.handOver(1, 40); // the queue goes on after it
    EXPECT_NO_THROW(queue.finish(1));
}

// abandon() takes no more parts and returns only once the parts under way
// are done: what they read may go then.
TEST(PartQueue, AbandonWaitsForThePartsUnderWay)
{
    std::atomic<int> started {0};
    std::atomic<int> ended {0};
    PartQueue queue(3, [&](std::size_t, std::size_t, std::size_t) {
        started.fetch_add(1);
        std::this_thread::sleep_for(2ms);
        ended.fetch_add(1);
    });
    constexpr std::size_t Parts = 10'000; // far more than the threads do before abandon()
    queue.handOver(0, Parts);
    while (started.load() == 0)
        std::this_thread::yield();
    queue.abandon();
    const int endedAtReturn = ended.load();
    EXPECT_EQ(started.load(), endedAtReturn);
    EXPECT_LT(endedAtReturn, static_cast<int>(Parts));
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(started.load(), endedAtReturn) << "no part taken after abandon()";
}

} // namespace
