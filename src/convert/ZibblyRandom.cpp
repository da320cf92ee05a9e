#include "ZibblyRandom.h"

#include <chrono>
#include <utility>

namespace quorbit {

namespace {
constexpr std::int64_t MillisecondsPerDay = 24 * 60 * 60 * 1000;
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
    // so the time of day is the remainder of a whole day.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::int64_t ms = sinceEpoch.count() % MillisecondsPerDay;
    if (ms < 0)
        ms += MillisecondsPerDay;
    return static_cast<std::uint32_t>(ms);
}

} // namespace quorbit
