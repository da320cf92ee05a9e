#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The table of well-formed UTF-8 byte sequences of the Unicode standard,
// once: the decoder, the vector code's checks and the grapheme table's
// generator all read it from here.
namespace quorbit::utf8 {

// What a lead byte allows: the sequence's length and the range of its
// second byte. A length of 0 marks a byte that starts none.
struct LeadRule
{
    std::uint8_t length = 0;
    std::uint8_t secondLow = 0;
    std::uint8_t secondHigh = 0;

    // Whether any continuation byte may follow the lead.
    constexpr bool takesAnySecondByte() const { return secondLow == FirstContinuation && secondHigh == LastContinuation; }

    static constexpr std::uint8_t FirstContinuation = 0x80;
    static constexpr std::uint8_t LastContinuation = 0xBF;
};

constexpr std::uint8_t FirstNonAscii = 0x80;
constexpr std::size_t LongestSequence = 4;
// Where the leads of each length start, for code that tells them apart by
// comparison (checked against the table below).
constexpr std::uint8_t FirstLeadOfTwo = 0xC2;
constexpr std::uint8_t FirstLeadOfThree = 0xE0;
constexpr std::uint8_t FirstLeadOfFour = 0xF0;
constexpr std::uint8_t FirstPastLeads = 0xF5;

constexpr LeadRule ruleFor(unsigned lead)
{
    constexpr std::uint8_t Any = LeadRule::FirstContinuation;
    constexpr std::uint8_t AnyEnd = LeadRule::LastContinuation;
    if (lead < FirstNonAscii)
        return {1, 0, 0};
    if (lead >= FirstLeadOfTwo && lead < FirstLeadOfThree)
        return {2, Any, AnyEnd};
    if (lead == FirstLeadOfThree)
        return {3, 0xA0u, AnyEnd}; // no overlong form
    if (lead == 0xEDu)
        return {3, Any, 0x9Fu}; // no surrogate
    if (lead > FirstLeadOfThree && lead < FirstLeadOfFour)
        return {3, Any, AnyEnd};
    if (lead == FirstLeadOfFour)
        return {4, 0x90u, AnyEnd}; // no overlong form
    if (lead > FirstLeadOfFour && lead < FirstPastLeads - 1)
        return {4, Any, AnyEnd};
    if (lead == FirstPastLeads - 1)
        return {4, Any, 0x8Fu}; // nothing past U+10FFFF
    return {};
}

inline constexpr auto LeadRules = [] {
    constexpr unsigned ByteValues = 256;
    std::array<LeadRule, ByteValues> rules {};
    for (unsigned lead = 0; lead < rules.size(); ++lead)
        rules[lead] = ruleFor(lead);
    return rules;
}();

static_assert(LeadRules[FirstLeadOfTwo - 1].length == 0 && LeadRules[FirstLeadOfTwo].length == 2
              && LeadRules[FirstLeadOfThree - 1].length == 2 && LeadRules[FirstLeadOfThree].length == 3
              && LeadRules[FirstLeadOfFour - 1].length == 3 && LeadRules[FirstLeadOfFour].length == 4
              && LeadRules[FirstPastLeads - 1].length == 4 && LeadRules[FirstPastLeads].length == 0);

constexpr bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

} // namespace quorbit::utf8
