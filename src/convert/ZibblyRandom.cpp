#include "ZibblyRandom.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace quorbit {

namespace {
constexpr std::int64_t SecondsPerDay = 24 * 60 * 60;
constexpr std::int64_t MillisecondsPerSecond = 1000;
constexpr std::int64_t NanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t MillisecondsPerDay = SecondsPerDay * MillisecondsPerSecond;
}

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
    // so the time of day is the remainder of a whole day. Every line with
    // ZibblyCase reads it, so Linux's coarse reading is taken: the same
    // clock, advanced at every kernel tick (1 to 4 ms), for a seventh of the
    // cost of the precise one.
#ifdef CLOCK_REALTIME_COARSE
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0) {
        std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) % SecondsPerDay;
        if (seconds < 0)
            seconds += SecondsPerDay;
        return static_cast<std::uint32_t>(seconds * MillisecondsPerSecond + now.tv_nsec / NanosecondsPerMillisecond);
    }
#endif
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::int64_t ms = sinceEpoch.count() % MillisecondsPerDay;
    if (ms < 0)
        ms += MillisecondsPerDay;
    return static_cast<std::uint32_t>(ms);
}

} // namespace quorbit
