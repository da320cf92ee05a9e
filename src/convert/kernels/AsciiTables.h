// The ASCII tables of the case and digit passes, and the generator's edge
// between upper and lower case. Included inside a kernel set's namespace.
#pragma once

constexpr unsigned char CaseBit = 0x20;
constexpr std::uint32_t ZibblyChoices = 3; // a draw of 0 upper-cases, 1 or 2 lower-case

// A draw comes out 0, which upper-cases, exactly for the states below this.
constexpr std::uint32_t FirstChoiceBound =
    static_cast<std::uint32_t>(((std::uint64_t(1) << 32) + ZibblyChoices - 1) / ZibblyChoices);
static_assert(ZibblyRandom::drawFrom(FirstChoiceBound - 1, ZibblyChoices) == 0
              && ZibblyRandom::drawFrom(FirstChoiceBound, ZibblyChoices) == 1);
static_assert(BlockSize <= ZibblyRandom::MaxJump);

constexpr std::size_t ByteValues = 256;
using ByteTable = std::array<unsigned char, ByteValues>;

constexpr unsigned char asciiUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - CaseBit) : c;
}

constexpr unsigned char asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + CaseBit) : c;
}

// Compares the upper-cased form with E, O, G and I in that order.
constexpr unsigned char leet(unsigned char c)
{
    switch (asciiUpper(c)) {
    case 'E': return '3';
    case 'O': return '0';
    case 'G': return '6';
    case 'I': return '1';
    default: return c;
    }
}

template <typename Map>
constexpr ByteTable makeTable(Map map)
{
    ByteTable table{};
    for (unsigned i = 0; i < table.size(); ++i)
        table[i] = map(static_cast<unsigned char>(i));
    return table;
}

constexpr ByteTable UpperTable = makeTable(asciiUpper);
constexpr ByteTable LowerTable = makeTable(asciiLower);
constexpr ByteTable LeetTable = makeTable(leet);
constexpr ByteTable LeetUpperTable = makeTable([](unsigned char c) { return leet(asciiUpper(c)); });
constexpr ByteTable LeetLowerTable = makeTable([](unsigned char c) { return leet(asciiLower(c)); });
