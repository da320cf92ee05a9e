#include "ZibblyRandom.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace quorbit {

namespace {
constexpr std::int64_t MillisecondsPerSecond = 1000;
constexpr std::int64_t NanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t MillisecondsPerDay = 24 * 60 * 60 * MillisecondsPerSecond;

// Every line with ZibblyCase reads the clock, so Linux's coarse reading is
// taken where there is one: the same clock, advanced at every kernel tick,
// for a fraction of the cost of the precise one.
std::int64_t millisecondsSinceEpoch()
{
#ifdef CLOCK_REALTIME_COARSE
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        return static_cast<std::int64_t>(now.tv_sec) * MillisecondsPerSecond + now.tv_nsec / NanosecondsPerMillisecond;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

ZibblyRandom::ZibblyRandom()
    : m_clock(&ZibblyRandom::millisecondsSinceUtcMidnight)
{
}

ZibblyRandom::ZibblyRandom(Clock clock)
    : m_clock(std::move(clock))
{
}

std::uint32_t ZibblyRandom::millisecondsSinceUtcMidnight()
{
    // The system clock counts from midnight UTC and leaves out leap seconds,
    // so the time of day is the remainder of a whole day.
    std::int64_t ms = millisecondsSinceEpoch() % MillisecondsPerDay;
    if (ms < 0)
        ms += MillisecondsPerDay;
    return static_cast<std::uint32_t>(ms);
}

} // namespace quorbit
