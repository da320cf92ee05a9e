#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace quorbit {

// How recent words that needed the cluster walk came out reversed, each as
// the order of its bytes: words of up to MaxSize bytes, in 2^SlotBits
// slots. Text repeats its words (emoji and accented words above all), and a
// word's clusters depend on its own bytes alone, so a word seen before is
// reversed by a byte shuffle a block. Each word has one slot, by a hash of
// its bytes; a new word takes the slot from the one there.
template <std::size_t MaxSize, unsigned SlotBits>
class ReversedWordCache
{
public:
    static constexpr std::size_t MaxWordSize = MaxSize;
    // Byte k of the reversed word is byte order[k] of the word.
    using ByteOrder = std::array<std::uint8_t, MaxWordSize>;

    ReversedWordCache()
        : m_entries(std::make_unique<Entry[]>(Slots))
    {
    }

    // The order remembered for the word at `word`, 1 to MaxWordSize bytes
    // long, from which MaxWordSize bytes must be readable; nullptr if none.
    const ByteOrder* find(const char* word, std::size_t size) const
    {
        const Key key = keyOf(word, size);
        const Entry& entry = m_entries[slotOf(key)];
        return entry.key == key ? &entry.order : nullptr;
    }

    void remember(const char* word, std::size_t size, const ByteOrder& order)
    {
        const Key key = keyOf(word, size);
        m_entries[slotOf(key)] = {key, order};
    }

private:
    static constexpr std::size_t Slots = std::size_t(1) << SlotBits;
    static constexpr std::size_t RegisterSize = sizeof(std::uint64_t);
    static constexpr std::size_t Registers = MaxWordSize / RegisterSize;
    static_assert(MaxWordSize % RegisterSize == 0);

    // The word's bytes, those past its end as zeros, and its size: a word
    // may hold zero bytes of its own.
    struct Key
    {
        std::array<std::uint64_t, Registers> registers {};
        std::uint64_t size = 0; // 0 in an empty slot, which no word matches

        // Spelt out: the defaulted comparison of the array calls memcmp.
        bool operator==(const Key& other) const
        {
            std::uint64_t differences = size ^ other.size;
            for (std::size_t i = 0; i < Registers; ++i)
                differences |= registers[i] ^ other.registers[i];
            return differences == 0;
        }
    };

    struct Entry
    {
        Key key;
        ByteOrder order {};
    };

    // For each word size, which bytes of each register are the word's. (A
    // table: working them out measured a noticeable share of Backwards on
    // text with emoji.)
    static constexpr auto WordBytes = [] {
        constexpr unsigned ByteBits = 8;
        std::array<std::array<std::uint64_t, Registers>, MaxWordSize + 1> masks {};
        for (std::size_t size = 0; size <= MaxWordSize; ++size) {
            for (std::size_t i = 0; i < Registers; ++i) {
                const std::size_t inRegister = size > i * RegisterSize ? size - i * RegisterSize : 0;
                masks[size][i] =
                    inRegister >= RegisterSize ? ~std::uint64_t(0) : (std::uint64_t(1) << (ByteBits * inRegister)) - 1;
            }
        }
        return masks;
    }();

    static Key keyOf(const char* word, std::size_t size)
    {
        Key key;
        std::memcpy(key.registers.data(), word, MaxWordSize);
        for (std::size_t i = 0; i < Registers; ++i)
            key.registers[i] &= WordBytes[size][i];
        key.size = size;
        return key;
    }

    static std::size_t slotOf(const Key& key)
    {
        // Multiplications by odd constants (from the golden ratio and
        // xxHash) spread every byte into the top bits.
        constexpr std::array<std::uint64_t, 4> Factors = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu,
                                                          0x165667B19E3779F9u, 0x27D4EB2F165667C5u};
        static_assert(Registers <= Factors.size());
        constexpr unsigned HashBits = 64;
        std::uint64_t hash = key.size;
        for (std::size_t i = 0; i < Registers; ++i)
            hash += key.registers[i] * Factors[i];
        return static_cast<std::size_t>(hash >> (HashBits - SlotBits));
    }

    std::unique_ptr<Entry[]> m_entries;
};

// The words a conversion remembers: many of up to 16 bytes, and fewer of up
// to 32 (emoji sequences that join three or more, say); and what ways of
// taking a word have lately paid.
struct RecentWords
{
    ReversedWordCache<16, 9> shortWords;
    ReversedWordCache<32, 7> longWords;

    // Whether a word just walked cluster by cluster is worth remembering,
    // which costs about another walk. Text that repeats its words finds
    // them again and again, and every walked word is remembered; text of
    // ever new words (a large vocabulary) finds few, and there only one
    // walked word in SampleEvery is, so that the words that do come back
    // are still learnt. The counts follow the text: both are halved every
    // MeterSpan walks.
    bool worthRemembering()
    {
        if (++walked >= MeterSpan) {
            walked /= 2;
            found /= 2;
        }
        return found * FoundPerWalkNeeded >= walked || walked % SampleEvery == 0;
    }

    // A word found as remembered.
    void noteFound() const { ++found; }

    // Whether a word with no ASCII byte is worth trying as characters of
    // one length that each stand alone, before the cluster walk. In text of
    // such words (Cyrillic, Chinese) every one is tried; in text whose
    // words carry marks (Devanagari, Arabic with harakat) a try mostly
    // fails, and costs the walk that follows it, and only one word in
    // SampleEvery is tried, so that the text turning to such words is still
    // noticed. Both counts are halved every UniformSpan tries.
    bool worthTryingUniform()
    {
        return uniformFits * FitsPerTryNeeded >= uniformTries || ++uniformSkipped % SampleEvery == 0;
    }
    void noteUniformTry(bool fits)
    {
        if (++uniformTries >= UniformSpan) {
            uniformTries /= 2;
            uniformFits /= 2;
        }
        uniformFits += fits ? 1 : 0;
    }

private:
    static constexpr std::uint32_t MeterSpan = 4096;
    static constexpr std::uint32_t FoundPerWalkNeeded = 2; // found at least half as often as walked
    static constexpr std::uint32_t SampleEvery = 16;
    // A count, not part of what is remembered; it starts as if every word
    // came back, so that remembering stops only once the text shows it
    // does not pay.
    mutable std::uint32_t found = MeterSpan / FoundPerWalkNeeded;
    std::uint32_t walked = 0;
    // Short, so that a change of script is followed within a few thousand
    // words.
    static constexpr std::uint32_t UniformSpan = 256;
    static constexpr std::uint32_t FitsPerTryNeeded = 2; // fitting at least every other try
    std::uint32_t uniformTries = 0;
    std::uint32_t uniformFits = 0;
    std::uint32_t uniformSkipped = 0;
};

} // namespace quorbit
