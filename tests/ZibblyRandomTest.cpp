#include "ZibblyRandom.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

using quorbit::ZibblyRandom;

TEST(ZibblyRandom, SeedZeroGivesTheKnownDrawsBelowThree)
{
    ZibblyRandom random;
    random.seed(0);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 12; ++i)
        draws.push_back(random.draw(3));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{0, 0, 2, 0, 0, 2, 0, 0, 1, 1, 0, 1}));
}

// Known states and draws, worked out by hand from the generator's rule
// (state times 134775813 plus 1, modulo 2^32; a draw is the upper half of
// the new state times the bound).
TEST(ZibblyRandom, KnownStatesAndDraws)
{
    struct Step
    {
        std::uint32_t seed;
        std::uint32_t bound;
        std::uint32_t state;
        std::uint32_t draw;
    };
    for (const Step& step : {Step {0, 3, 1, 0}, Step {1, 3, 134'775'814, 0},
                             Step {134'775'814, 3, 3'698'175'007, 2},
                             Step {0xFFFFFFFFu, 3, 0xF7F77BFCu, 2},
                             Step {0x12345678u, 1000, 3'411'775'577, 794}}) {
        ZibblyRandom random;
        random.seed(step.seed);
        EXPECT_EQ(random.draw(step.bound), step.draw) << "seed " << step.seed;
        EXPECT_EQ(random.state(), step.state) << "seed " << step.seed;
    }
}

TEST(ZibblyRandom, SeedsFromTheInjectedClock)
{
    std::uint32_t now = 86'399'999;
    ZibblyRandom random([&now] { return now; });
    random.seedFromClock();
    EXPECT_EQ(random.state(), 86'399'999u);
    now = 7;
    random.seedFromClock();
    EXPECT_EQ(random.state(), 7u);
}

TEST(ZibblyRandom, DefaultClockIsMillisecondsSinceUtcMidnight)
{
    const std::time_t before = std::time(nullptr);
    const std::uint32_t ms = ZibblyRandom::millisecondsSinceUtcMidnight();
    const std::time_t after = std::time(nullptr);
    EXPECT_LT(ms, 86'400'000u);
    // std::time() reads a coarse clock that can lag the precise one by a tick,
    // so the later bound may still name the second before. Distances are taken
    // round the day, so a run across midnight is checked too.
    constexpr std::time_t SecondsPerDay = 86'400;
    const auto secondsFromBefore = [&](std::time_t seconds) {
        return ((seconds - before) % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    };
    EXPECT_LE(secondsFromBefore(ms / 1000), secondsFromBefore(after) + 1);
}

TEST(ZibblyRandom, JumpsAheadAsDrawsOneAtATime)
{
    for (const std::uint32_t seed : {0u, 1u, 86'399'999u, 0xFFFFFFFFu}) {
        ZibblyRandom single;
        single.seed(seed);
        for (std::size_t steps = 0; steps <= ZibblyRandom::MaxJump; ++steps) {
            EXPECT_EQ(ZibblyRandom::stateAfter(seed, steps), single.state()) << "seed " << seed << ", steps " << steps;
            single.draw(3);
        }
        // Jumps chain, as the case pass chains them from block to block.
        const std::uint32_t jumped = ZibblyRandom::stateAfter(ZibblyRandom::stateAfter(seed, 7), ZibblyRandom::MaxJump);
        ZibblyRandom stepping;
        stepping.seed(seed);
        for (std::size_t step = 0; step < 7 + ZibblyRandom::MaxJump; ++step)
            stepping.draw(3);
        EXPECT_EQ(jumped, stepping.state());
    }
}

// A long word's chunks are converted out of order, each from the state
// the draws before it lead to.
TEST(ZibblyRandom, JumpsAnyNumberOfDrawsAtOnce)
{
    ZibblyRandom random;
    for (const std::uint64_t draws : {0u, 1u, 2u, 15u, 16u, 17u, 1000u, 123'457u}) {
        random.seed(20261218);
        for (std::uint64_t k = 0; k < draws; ++k)
            random.draw(3);
        EXPECT_EQ(ZibblyRandom::stateAfterDraws(20261218, draws), random.state()) << draws << " draws";
    }
}

