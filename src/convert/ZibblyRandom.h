#pragma once

#include <array>
#include <cstddef>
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
        return drawFrom(m_state, below);
    }

    // The draw below `below` that the state reached gives.
    static constexpr std::uint32_t drawFrom(std::uint32_t state, std::uint32_t below)
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * below) >> 32);
    }

    // Jumping ahead: `steps` draws take a state to state * multiplier +
    // increment, so every state of a run of draws can be reached from the
    // run's first, none waiting for the one before.
    struct Jump
    {
        std::uint32_t multiplier;
        std::uint32_t increment;
    };
    static constexpr std::size_t MaxJump = 16;

    static constexpr std::uint32_t stateAfter(std::uint32_t state, std::size_t steps)
    {
        return state * Jumps[steps].multiplier + Jumps[steps].increment;
    }

    // The state `draws` draws after `state`, however many: the jump of
    // that many steps, put together from jumps of powers of two.
    static constexpr std::uint32_t stateAfterDraws(std::uint32_t state, std::uint64_t draws)
    {
        Jump step {Multiplier, 1u};
        Jump total {1u, 0u};
        for (; draws != 0; draws >>= 1) {
            if ((draws & 1u) != 0)
                total = {total.multiplier * step.multiplier, total.increment * step.multiplier + step.increment};
            step = {step.multiplier * step.multiplier, step.increment * step.multiplier + step.increment};
        }
        return state * total.multiplier + total.increment;
    }

    std::uint32_t state() const { return m_state; }

    // Milliseconds since midnight UTC, 0 to 86,399,999.
    static std::uint32_t millisecondsSinceUtcMidnight();

private:
    static constexpr std::uint32_t Multiplier = 134775813u; // 0x08088405

    // Jumps[k] is k steps: Multiplier^k, and Multiplier^(k-1) + ... + 1.
    static constexpr std::array<Jump, MaxJump + 1> Jumps = [] {
        std::array<Jump, MaxJump + 1> jumps {};
        jumps[0] = {1u, 0u};
        for (std::size_t k = 1; k < jumps.size(); ++k)
            jumps[k] = {jumps[k - 1].multiplier * Multiplier, jumps[k - 1].increment * Multiplier + 1u};
        return jumps;
    }();

    Clock m_clock;
    std::uint32_t m_state = 0;
};

} // namespace quorbit
