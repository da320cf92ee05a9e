#pragma once

#include <cstdint>
#include <functional>

namespace quorbit {

// The generator behind ZibblyCase: one 32-bit state, a linear congruential
// step and a multiply-shift to bring a draw below n. The clock it seeds from
// can be replaced, so tests and `zibbly --seed` get reproducible draws.
class ZibblyRandom
{
public:
    using Clock = std::function<std::uint32_t()>;

    ZibblyRandom();
    explicit ZibblyRandom(Clock clock);

    void seed(std::uint32_t value) { m_state = value; }
    void seedFromClock() { m_state = m_clock(); }

    // Advances the state, then yields floor(state * below / 2^32).
    std::uint32_t draw(std::uint32_t below)
    {
        m_state = m_state * Multiplier + 1u;
        return static_cast<std::uint32_t>(
            (static_cast<std::uint64_t>(m_state) * below) >> 32);
    }

    // The next four draws, the same as four calls of draw(): each state is
    // reached from the current one by jumping ahead, so the four
    // multiplications need not wait for each other.
    void drawFour(std::uint32_t below, std::uint32_t (&draws)[4])
    {
        const std::uint32_t start = m_state;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t state = start * JumpMultiplier[k] + JumpIncrement[k];
            draws[k] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * below) >> 32);
        }
        m_state = start * JumpMultiplier[3] + JumpIncrement[3];
    }

    std::uint32_t state() const { return m_state; }

    // Milliseconds since midnight UTC, 0 to 86,399,999.
    static std::uint32_t millisecondsSinceUtcMidnight();

private:
    static constexpr std::uint32_t Multiplier = 134775813u; // 0x08088405
    // k + 1 steps at once: state * Multiplier^(k+1) + (Multiplier^k + ... + 1).
    static constexpr std::uint32_t JumpMultiplier[4] = {
        Multiplier, Multiplier * Multiplier, Multiplier * Multiplier * Multiplier,
        Multiplier * Multiplier * Multiplier * Multiplier};
    static constexpr std::uint32_t JumpIncrement[4] = {
        1u, Multiplier + 1u, Multiplier * Multiplier + Multiplier + 1u,
        Multiplier * Multiplier * Multiplier + Multiplier * Multiplier + Multiplier + 1u};

    Clock m_clock;
    std::uint32_t m_state = 0;
};

} // namespace quorbit
