#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace quorbit {

// How recent words that needed the cluster walk came out reversed, each as
// the order of its bytes. Text repeats its words (emoji and accented words
// above all), and a word's clusters depend on its own bytes alone, so a
// word seen before is reversed by one byte shuffle. Each word has one slot,
// by a hash of its bytes; a new word takes the slot from the one there.
class ReversedWordCache
{
public:
    static constexpr std::size_t MaxWordSize = 16;
    // Byte k of the reversed word is byte order[k] of the word.
    using ByteOrder = std::array<std::uint8_t, MaxWordSize>;

    ReversedWordCache();

    // The order remembered for the word at `word`, 1 to MaxWordSize bytes
    // long, from which MaxWordSize bytes must be readable; nullptr if none.
    const ByteOrder* find(const char* word, std::size_t size) const
    {
        const Key key = keyOf(word, size);
        const Entry& entry = m_entries[slotOf(key)];
        return entry.key == key ? &entry.order : nullptr;
    }

    void remember(const char* word, std::size_t size, const ByteOrder& order);

private:
    static constexpr unsigned SlotBits = 9;
    static constexpr std::size_t Slots = std::size_t(1) << SlotBits;

    // The word's bytes, those past its end as zeros, and its size: a word
    // may hold zero bytes of its own.
    struct Key
    {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint64_t size = 0; // 0 in an empty slot, which no word matches

        bool operator==(const Key&) const = default;
    };

    struct Entry
    {
        Key key;
        ByteOrder order {};
    };

    static Key keyOf(const char* word, std::size_t size)
    {
        constexpr std::size_t Half = MaxWordSize / 2;
        constexpr unsigned ByteBits = 8;
        const auto bytesBelow = [](std::size_t count) {
            return count >= Half ? ~std::uint64_t(0) : (std::uint64_t(1) << (ByteBits * count)) - 1;
        };
        std::uint64_t halves[2];
        std::memcpy(halves, word, sizeof halves);
        return {halves[0] & bytesBelow(size), size > Half ? halves[1] & bytesBelow(size - Half) : 0, size};
    }

    static std::size_t slotOf(const Key& key)
    {
        // Multiplications by odd constants (from the golden ratio and
        // xxHash) spread every byte into the top bits.
        constexpr std::uint64_t LowFactor = 0x9E3779B97F4A7C15u;
        constexpr std::uint64_t HighFactor = 0xC2B2AE3D27D4EB4Fu;
        constexpr unsigned HashBits = 64;
        return static_cast<std::size_t>((key.low * LowFactor + key.high * HighFactor + key.size) >> (HashBits - SlotBits));
    }

    std::unique_ptr<Entry[]> m_entries;
};

} // namespace quorbit
