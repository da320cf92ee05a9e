// Writes the grapheme table header, so that finding grapheme clusters takes
// table lookups instead of library calls. Run at build time, so the tables
// always match the utf8proc the program links:
//  - every code point's key (the properties utf8proc's break rules read, one
//    number for each combination met) and always-breaks flag, in two
//    stages: a page number for each page of code points, then the pages,
//    each kept once;
//  - the break rules as a state machine over those keys, built by asking
//    utf8proc itself about every state it can reach, then made minimal;
//  - the keys whose breaks the key before alone decides, as that machine
//    shows, numbered first, and a break bit for each pair of them;
//  - for rows of 64 code points of two and three bytes, which have keys
//    whose breaks are a letter's, and which of those join (marks);
//  - lead bytes, and pairs of bytes, after which only always-breaking code
//    points follow.

#include "GraphemeTableFormat.h"
#include "Utf8Rules.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace quorbit::grapheme;
using quorbit::utf8::LeadRules;
constexpr unsigned ByteValues = 256;

// Classes that never join a neighbour of these same classes: Other, the
// controls but CR (which pairs with LF), Hangul syllables (whose rules only
// join jamo after them) and pictographs (joined only after a ZWJ).
bool isAlwaysBreakingClass(int boundClass)
{
    switch (boundClass) {
    case UTF8PROC_BOUNDCLASS_OTHER:
    case UTF8PROC_BOUNDCLASS_LF:
    case UTF8PROC_BOUNDCLASS_CONTROL:
    case UTF8PROC_BOUNDCLASS_LV:
    case UTF8PROC_BOUNDCLASS_LVT:
    case UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC:
        return true;
    default:
        return false;
    }
}

// What utf8proc's break rules read of a code point: its break class and,
// from utf8proc 2.9 (Unicode 15.1), its part in Indic conjuncts.
struct Behaviour
{
    int boundClass = 0;
    int conjunct = 0;
    auto operator<=>(const Behaviour&) const = default;
};

Behaviour behaviourOf(std::uint32_t codePoint)
{
    const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint));
    Behaviour behaviour {static_cast<int>(property->boundclass), 0};
#if UTF8PROC_VERSION_MAJOR > 2 || (UTF8PROC_VERSION_MAJOR == 2 && UTF8PROC_VERSION_MINOR >= 9)
    behaviour.conjunct = property->indic_conjunct_break;
#endif
    return behaviour;
}

// The keys met so far, and one code point of each to ask utf8proc about.
struct Keys
{
    std::map<Behaviour, std::uint8_t> index;
    std::vector<Behaviour> behaviours;
    std::vector<std::uint32_t> examples;

    std::uint8_t keyOf(std::uint32_t codePoint)
    {
        const Behaviour behaviour = behaviourOf(codePoint);
        const auto [found, added] = index.try_emplace(behaviour, static_cast<std::uint8_t>(behaviours.size()));
        if (added) {
            behaviours.push_back(behaviour);
            examples.push_back(codePoint);
        }
        return found->second;
    }

    // Numbers the keys `first` marks ahead of the others, each part in
    // its order.
    void putFirst(const std::vector<bool>& first)
    {
        std::vector<std::size_t> order(behaviours.size());
        for (std::size_t key = 0; key < order.size(); ++key)
            order[key] = key;
        std::stable_partition(order.begin(), order.end(), [&first](std::size_t key) { return first[key]; });
        Keys renumbered;
        for (const std::size_t key : order)
            renumbered.keyOf(examples[key]);
        *this = std::move(renumbered);
    }
};

std::uint8_t entryOf(Keys& keys, std::uint32_t codePoint)
{
    const std::uint8_t key = keys.keyOf(codePoint);
    const Behaviour behaviour = keys.behaviours[key];
    return behaviour.conjunct == 0 && isAlwaysBreakingClass(behaviour.boundClass) ? key | AlwaysBreaks : key;
}

// The break rules as a machine whose state is utf8proc's own state word
// with the key of the code point last seen: utf8proc decides a break from
// the two code points' properties and that word alone, so the machine
// decides as utf8proc does. A run of text starts, at its first code point,
// in the state (0, its key), as utf8proc starts from a state of 0.
struct Machine
{
    using RawState = std::pair<utf8proc_int32_t, std::uint8_t>;
    std::vector<RawState> states;
    // For each state and key: the next state's index, and whether utf8proc
    // breaks before a code point of that key.
    std::vector<std::vector<std::pair<std::size_t, bool>>> moves;
    std::vector<std::size_t> starts; // by key

    explicit Machine(const Keys& keys)
    {
        std::map<RawState, std::size_t> known;
        const auto find = [&](RawState state) {
            const auto [found, added] = known.try_emplace(state, states.size());
            if (added)
                states.push_back(state);
            return found->second;
        };
        const std::size_t keyCount = keys.examples.size();
        for (std::size_t key = 0; key < keyCount; ++key)
            starts.push_back(find({0, static_cast<std::uint8_t>(key)}));
        for (std::size_t at = 0; at < states.size(); ++at) {
            std::vector<std::pair<std::size_t, bool>> row;
            for (std::size_t key = 0; key < keyCount; ++key) {
                utf8proc_int32_t word = states[at].first;
                const bool breaks = utf8proc_grapheme_break_stateful(
                    static_cast<utf8proc_int32_t>(keys.examples[states[at].second]),
                    static_cast<utf8proc_int32_t>(keys.examples[key]), &word);
                row.emplace_back(find({word, static_cast<std::uint8_t>(key)}), breaks);
            }
            moves.push_back(std::move(row));
        }
    }

    // Numbers the states so that states that act alike, on the keys
    // `alphabet` holds, share a number: groups split by their moves, at
    // most `rounds` times or until no group splits further. After r rounds
    // two states share a group when no r code points tell them apart.
    std::vector<std::size_t> groups(const std::vector<bool>& alphabet, std::size_t rounds) const
    {
        std::vector<std::size_t> group(states.size(), 0);
        std::size_t groupCount = 1;
        for (std::size_t round = 0; round < rounds; ++round) {
            std::map<std::vector<std::pair<std::size_t, bool>>, std::size_t> signatures;
            std::vector<std::size_t> next(states.size());
            for (std::size_t at = 0; at < states.size(); ++at) {
                std::vector<std::pair<std::size_t, bool>> signature = {{group[at], false}};
                for (std::size_t key = 0; key < alphabet.size(); ++key) {
                    if (alphabet[key])
                        signature.emplace_back(group[moves[at][key].first], moves[at][key].second);
                }
                next[at] = signatures.try_emplace(signature, signatures.size()).first->second;
            }
            group = next;
            if (signatures.size() == groupCount)
                break;
            groupCount = signatures.size();
        }
        return group;
    }

    // Whether a cluster breaks between a run's first code point, of key
    // `before`, and one of `key` after it.
    bool breaksAfterStart(std::size_t before, std::size_t key) const { return moves[starts[before]][key].second; }

    std::vector<std::size_t> minimalGroups() const
    {
        return groups(std::vector<bool>(starts.size(), true), states.size());
    }

    // The keys whose breaks their pairs alone decide: after a run of such
    // keys the machine acts, on such keys, as if the run had started at its
    // last code point, so a break before each depends on its key and the
    // one before. A key that leaves the machine elsewhere after some key
    // (the pictographs' joiner, regional indicators, the conjuncts' linker:
    // the rules that look further back) is left out, and the rest tried
    // again without it; those whose difference shows soonest go first, so
    // that a key that differs only once another is met (an accent after a
    // pictograph, say) stays.
    std::vector<bool> pairDecidedKeys() const
    {
        std::vector<bool> decided(starts.size(), true);
        std::size_t rounds = 1;
        while (rounds <= states.size()) {
            const std::vector<std::size_t> group = groups(decided, rounds);
            bool removed = false;
            for (std::size_t key = 0; key < decided.size(); ++key) {
                for (std::size_t before = 0; decided[key] && before < decided.size(); ++before) {
                    if (decided[before] && group[moves[starts[before]][key].first] != group[starts[key]]) {
                        decided[key] = false;
                        removed = true;
                    }
                }
            }
            // Without those keys, differences that took longer to show
            // may be gone: look again from the first round.
            rounds = removed ? 1 : rounds + 1;
        }
        return decided;
    }
};

bool writeMachine(std::FILE* out, const Machine& machine)
{
    const std::vector<std::size_t> group = machine.minimalGroups();
    const std::size_t groupCount = *std::max_element(group.begin(), group.end()) + 1;
    std::vector<std::size_t> member(groupCount);
    for (std::size_t at = 0; at < group.size(); ++at)
        member[group[at]] = at;
    const std::size_t keyCount = machine.starts.size();
    if (groupCount * 2 > UINT16_MAX) {
        std::fprintf(stderr, "make_grapheme_table: %zu states do not fit the table\n", groupCount);
        return false;
    }
    std::fprintf(out, "// The next state times two, plus one for a break before the code point.\n");
    std::fprintf(out, "inline constexpr std::uint16_t GraphemeMoves[%zu][%zu] = {\n", groupCount, keyCount);
    for (std::size_t state = 0; state < groupCount; ++state) {
        std::fprintf(out, "{");
        for (const auto& [to, breaks] : machine.moves[member[state]])
            std::fprintf(out, "%zu,", group[to] * 2 + (breaks ? 1 : 0));
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\ninline constexpr std::uint16_t GraphemeStarts[%zu] = {", keyCount);
    for (const std::size_t start : machine.starts)
        std::fprintf(out, "%zu,", group[start]);
    std::fprintf(out, "};\n");
    return true;
}

// The keys whose pairs decide their breaks, numbered first, and for each
// key a bit for each such key after it: set where a cluster breaks between
// the two. The rows of the other keys are empty, there only so that any
// key may index the table.
void writePairBreaks(std::FILE* out, const Machine& machine, const std::vector<bool>& decided)
{
    const std::size_t keyCount = decided.size();
    const auto count = static_cast<std::size_t>(std::count(decided.begin(), decided.end(), true));
    std::fprintf(out, "inline constexpr std::uint8_t GraphemePairDecidedKeys = %zu;\n", count);
    std::fprintf(out, "inline constexpr std::uint64_t GraphemePairBreaks[%zu] = {", keyCount);
    for (std::size_t before = 0; before < keyCount; ++before) {
        std::uint64_t breaks = 0;
        if (before < count) {
            for (std::size_t key = 0; key < count; ++key)
                breaks |= std::uint64_t(machine.breaksAfterStart(before, key) ? 1 : 0) << key;
        }
        std::fprintf(out, "0x%llx,", static_cast<unsigned long long>(breaks));
    }
    std::fprintf(out, "};\n");
}

// The keys whose pair row is that of a letter's key (class Other): between
// code points of such keys a cluster breaks before each one but those that
// join what comes before (marks), whatever that is.
struct PlainKeys
{
    std::vector<bool> plain;
    std::vector<bool> joins;
};

PlainKeys plainKeys(const Machine& machine, const std::vector<bool>& decided, std::uint8_t letterKey)
{
    const auto breaksAfter = [&machine, &decided](std::size_t before) {
        std::vector<bool> row;
        for (std::size_t key = 0; key < decided.size(); ++key)
            row.push_back(decided[key] && machine.breaksAfterStart(before, key));
        return row;
    };
    const std::vector<bool> letterRow = breaksAfter(letterKey);
    PlainKeys keys {std::vector<bool>(decided.size()), std::vector<bool>(decided.size())};
    for (std::size_t key = 0; key < decided.size(); ++key) {
        keys.plain[key] = decided[key] && breaksAfter(key) == letterRow;
        keys.joins[key] = keys.plain[key] && !letterRow[key];
    }
    return keys;
}

// Rows of 64 code points, those of a lead of two bytes (C0 to DF) and those
// of the first two bytes of three (E0 80 to EF BF, 64 for each lead, one
// after another), each as two bit masks by the last byte's low six bits:
// the code points of plain keys, and of those the ones that join what comes
// before. An empty row follows each kind, so that a row and the one after
// it can always be read. Rows are kept once each; row 0 is empty, as are
// those of ill-formed leads and pairs.
void writeRows(std::FILE* out, const Keys& keys, const PlainKeys& plainKeys)
{
    const std::vector<bool>& plain = plainKeys.plain;
    const std::vector<bool>& joins = plainKeys.joins;
    constexpr unsigned RowSize = 64;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> rowIndex {{{0, 0}, 0}};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> rows {{0, 0}};
    const auto rowOf = [&](std::uint32_t first) {
        std::pair<std::uint64_t, std::uint64_t> row {0, 0};
        for (std::uint32_t offset = 0; offset < RowSize; ++offset) {
            const std::uint8_t key = keys.index.at(behaviourOf(first + offset));
            row.first |= std::uint64_t(plain[key] ? 1 : 0) << offset;
            row.second |= std::uint64_t(joins[key] ? 1 : 0) << offset;
        }
        const auto [found, added] = rowIndex.try_emplace(row, rows.size());
        if (added)
            rows.push_back(row);
        return found->second;
    };
    std::vector<std::size_t> ofTwo;
    for (unsigned lead = FirstRowLeadOfTwo; lead < FirstLeadOfThree; ++lead)
        ofTwo.push_back(LeadRules[lead].length == 2 ? rowOf((lead & 0x1Fu) << 6) : 0);
    ofTwo.push_back(0);
    std::vector<std::size_t> ofThree;
    for (unsigned lead = FirstLeadOfThree; lead < FirstLeadOfThree + LeadsOfThree; ++lead) {
        const quorbit::utf8::LeadRule rule = LeadRules[lead];
        for (unsigned second = FirstContinuation; second < FirstContinuation + ContinuationValues; ++second) {
            const bool wellFormed = second >= rule.secondLow && second <= rule.secondHigh;
            ofThree.push_back(wellFormed ? rowOf(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6)) : 0);
        }
    }
    ofThree.push_back(0);
    const auto writeIndexes = [out](const char* name, const std::vector<std::size_t>& indexes) {
        std::fprintf(out, "inline constexpr std::uint16_t %s[%zu] = {", name, indexes.size());
        for (std::size_t i = 0; i < indexes.size(); ++i)
            std::fprintf(out, "%s%zu,", i % 32 == 0 ? "\n" : "", indexes[i]);
        std::fprintf(out, "\n};\n");
    };
    writeIndexes("GraphemeRowOfLeadOfTwo", ofTwo);
    writeIndexes("GraphemeRowOfPairOfThree", ofThree);
    std::fprintf(out, "inline constexpr GraphemeRow GraphemeRows[%zu] = {\n", rows.size());
    for (const auto& [plainBits, joinBits] : rows)
        std::fprintf(out, "{0x%llxu, 0x%llxu},\n", static_cast<unsigned long long>(plainBits),
                     static_cast<unsigned long long>(joinBits));
    std::fprintf(out, "};\n");
}

void writeKeys(std::FILE* out, const Keys& keys)
{
    std::fprintf(out, "// The break class and conjunct part (utf8proc's numbers) of each key.\n");
    std::fprintf(out, "inline constexpr std::uint8_t GraphemeKeyClass[%zu] = {", keys.behaviours.size());
    for (const Behaviour& behaviour : keys.behaviours)
        std::fprintf(out, "%d,", behaviour.boundClass);
    std::fprintf(out, "};\ninline constexpr std::uint8_t GraphemeKeyConjunct[%zu] = {", keys.behaviours.size());
    for (const Behaviour& behaviour : keys.behaviours)
        std::fprintf(out, "%d,", behaviour.conjunct);
    std::fprintf(out, "};\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_grapheme_table OUTPUT\n");
        return 2;
    }
    Keys keys;
    for (std::uint32_t codePoint = 0; codePoint < CodePointLimit; ++codePoint)
        keys.keyOf(codePoint);
    if (keys.behaviours.size() > KeyMask + 1u) {
        std::fprintf(stderr, "make_grapheme_table: %zu keys do not fit the table\n", keys.behaviours.size());
        return 1;
    }
    keys.putFirst(Machine(keys).pairDecidedKeys());
    const Machine machine(keys);
    const std::vector<bool> decided = machine.pairDecidedKeys();
    if (!std::is_partitioned(decided.begin(), decided.end(), [](bool first) { return first; })) {
        std::fprintf(stderr, "make_grapheme_table: the pair-decided keys changed when numbered first\n");
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> pages;
    std::vector<std::size_t> pageOf;
    for (std::uint32_t start = 0; start < CodePointLimit; start += CodePointsPerPage) {
        std::vector<std::uint8_t> page(CodePointsPerPage);
        for (std::uint32_t offset = 0; offset < CodePointsPerPage; ++offset)
            page[offset] = entryOf(keys, start + offset);
        // Few pages differ (most hold one key throughout): a linear
        // search is quick enough.
        const auto found = std::find(pages.begin(), pages.end(), page);
        pageOf.push_back(static_cast<std::size_t>(found - pages.begin()));
        if (found == pages.end())
            pages.push_back(page);
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by make_grapheme_table from utf8proc %s. Do not edit.\n",
                 utf8proc_version());
    std::fprintf(out, "inline constexpr std::uint16_t GraphemePageOf[%zu] = {", pageOf.size());
    for (std::size_t i = 0; i < pageOf.size(); ++i)
        std::fprintf(out, "%s%zu,", i % 24 == 0 ? "\n" : "", pageOf[i]);
    std::fprintf(out, "\n};\ninline constexpr std::uint8_t GraphemePages[%zu][%u] = {\n", pages.size(),
                 CodePointsPerPage);
    for (const auto& page : pages) {
        std::fprintf(out, "{");
        for (std::size_t i = 0; i < page.size(); ++i)
            std::fprintf(out, "%s%u,", i % 32 == 0 ? "\n" : "", page[i]);
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    writeKeys(out, keys);
    if (!writeMachine(out, machine))
        return 1;
    writePairBreaks(out, machine, decided);
    writeRows(out, keys, plainKeys(machine, decided, keys.index.at(behaviourOf('a'))));

    // Lead bytes of two- and three-byte sequences whose every code point
    // always breaks and whose second byte may be any continuation byte:
    // after such a lead only the sequence's shape needs checking.
    std::fprintf(out, "inline constexpr bool GraphemeAlwaysBreakingLead[%u] = {", ByteValues);
    for (unsigned lead = 0; lead < ByteValues; ++lead) {
        const quorbit::utf8::LeadRule rule = LeadRules[lead];
        const unsigned length = rule.takesAnySecondByte() && rule.length <= 3 ? rule.length : 0;
        bool always = length != 0;
        if (always) {
            constexpr unsigned ContinuationBits = 6;
            const unsigned leadBits = length == 2 ? 5 : 4;
            const unsigned shift = ContinuationBits * (length - 1);
            const std::uint32_t first = (lead & ((1u << leadBits) - 1)) << shift;
            const std::uint32_t count = std::uint32_t(1) << shift;
            for (std::uint32_t codePoint = first; always && codePoint < first + count; ++codePoint)
                always = (entryOf(keys, codePoint) & AlwaysBreaks) != 0;
        }
        std::fprintf(out, "%s%d,", lead % 32 == 0 ? "\n" : "", always ? 1 : 0);
    }
    std::fprintf(out, "\n};\n");

    // The same for the first two bytes of a three-byte sequence: all the
    // code points they start always break, and the pair is well formed.
    std::fprintf(out, "inline constexpr bool GraphemeAlwaysBreakingPairOfThree[%u][%u] = {\n", LeadsOfThree,
                 ContinuationValues);
    for (unsigned lead = FirstLeadOfThree; lead < FirstLeadOfThree + LeadsOfThree; ++lead) {
        std::fprintf(out, "{");
        const quorbit::utf8::LeadRule rule = LeadRules[lead];
        for (unsigned second = FirstContinuation; second < FirstContinuation + ContinuationValues; ++second) {
            const bool wellFormed = second >= rule.secondLow && second <= rule.secondHigh;
            const std::uint32_t first = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6);
            bool always = wellFormed;
            for (std::uint32_t codePoint = first; always && codePoint < first + ContinuationValues; ++codePoint)
                always = (entryOf(keys, codePoint) & AlwaysBreaks) != 0;
            std::fprintf(out, "%s%d,", second % 32 == 0 ? "\n" : "", always ? 1 : 0);
        }
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
