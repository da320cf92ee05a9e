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

// How often a way of taking words that may fail has lately paid. While it
// pays at least every FitsPerTryNeeded-th try, it is tried on every word;
// where it mostly fails, and costs the way that follows it, only one word
// in SampleEvery is tried, so that the text turning is still noticed. Both
// counts are halved every Span tries: short, so that a change of script is
// followed within some thousands of words. A meter that starts trusting goes
// on trying for about its first Span tries however they come out: a way
// that first has to learn the text, as remembering words does.
class TryMeter
{
public:
    static constexpr std::uint32_t Span = 256;

    constexpr explicit TryMeter(bool trusting = false)
        : m_fits(trusting ? Span / FitsPerTryNeeded : 0)
    {
    }

    bool worthTrying() { return paying() || ++m_skipped % SampleEvery == 0; }

    // Whether the way has lately paid, so that a try is no mere sample.
    bool paying() const { return m_fits * FitsPerTryNeeded >= m_tries; }

    void noteTry(bool fits)
    {
        if (++m_tries >= Span) {
            m_tries /= 2;
            m_fits /= 2;
        }
        m_fits += fits ? 1 : 0;
    }

private:
    static constexpr std::uint32_t FitsPerTryNeeded = 2;
    static constexpr std::uint32_t SampleEvery = 64;
    std::uint32_t m_tries = 0;
    std::uint32_t m_fits;
    std::uint32_t m_skipped = 0;
};

// The words a conversion remembers: many of up to 16 bytes, and fewer of up
// to 32 (emoji sequences that join three or more, say); and what ways of
// taking a word have lately paid.
struct RecentWords
{
    ReversedWordCache<16, 9> shortWords;
    ReversedWordCache<32, 7> longWords;
    // Looking a word that needs the cluster walk up among those remembered,
    // and remembering it when it is not there, which costs about another
    // walk: text that repeats its words finds them again and again, text
    // of ever new words (a large vocabulary) finds few.
    TryMeter lookups {true};
    // The same for words that start with a character of four bytes: emoji
    // sequences, mostly, which repeat in text whose other words may not.
    TryMeter emojiLookups {true};
    // Taking the words of a block at once, which words with marks (most of
    // Devanagari or of Arabic with harakat) never fit.
    TryMeter blocks;
    // Taking a word with no ASCII byte as characters of one length that
    // each stand alone, as most words of Cyrillic or Chinese are, before the
    // cluster walk.
    TryMeter uniformWords;
};

} // namespace quorbit
