// The SSSE3 kernel set's block word reversal: the words of a block
// reversed at once by a byte shuffle, the blocks of text with characters
// of three bytes known ahead a span at a time, and words that take the
// cluster walk remembered. Included inside the set's namespace, in its
// target region, after AlwaysBreakingCharacters.h and WordShortcuts.h.
#pragma once

// What the word loop reads of the block at a position: the bytes outside
// ASCII that are not of a character standing alone, a bit for each, how
// far each byte moves back in order (modulo a block: a shuffle reads only
// the low four bits of an index), and how many of its bytes run up to and
// with its last space (0 for none).
struct BlockRead
{
    unsigned refused = 0;
    ByteBlock backInOrder {};
    unsigned throughLastSpace = 0;
};

// A block as its bytes alone show it: a character its end cuts is refused.
template <TextBytes Text>
inline BlockRead readBlockAlone(ByteBlock bytes, const BlockMarks& marks)
{
    BlockRead read;
    read.throughLastSpace = static_cast<unsigned>(std::bit_width(marks.spaces));
    if constexpr (Text != TextBytes::Ascii) {
        const AlwaysBreakingLeads leads = alwaysBreakingLeadsOf<Text>(bytes, shifted<-1>(bytes), shifted<-2>(bytes));
        const AlwaysBreakingCharacters alwaysBreaking = alwaysBreakingCharactersOf<Text>(leads, AlwaysBreakingLeads {});
        read.refused = highBitMask(bytes & ~alwaysBreaking.bytes);
        read.backInOrder = alwaysBreaking.backInOrder;
    }
    return read;
}

// Whether the word loop knows its blocks ahead, a look-ahead span at a
// time: over text with characters of three bytes, and no more. There the
// search for them is made once for every byte, not again where the blocks
// overlap, and a block's end is a load away from its start, not the chain
// of a load, a comparison and a bit count that each block would otherwise
// wait on. Other text measured slower so, and reads each block alone (see
// docs/PERFORMANCE.md).
template <TextBytes Text>
constexpr bool ReadsAhead = Text == TextBytes::UpToThree;

// The blocks of a text known ahead of the word loop, a look-ahead span at
// a time as it asks, into buffers that stay in the first-level cache,
// where ReadsAhead says. A span starts where a block of the word loop does,
// never inside a character.
template <TextBytes Text>
class BlocksAhead
{
public:
    explicit BlocksAhead(std::string_view text) : m_text(text) {}

    // The block at `position`, which must follow a space or start the text.
    BlockRead at(std::size_t position)
    {
        if (position + BlockSize > m_end)
            knowFrom(position);
        const std::size_t offset = position - m_start;
        const unsigned sinceSpace = static_cast<unsigned char>(m_sinceSpace[offset + BlockSize - 1]);
        BlockRead read;
        read.throughLastSpace = sinceSpace < BlockSize ? static_cast<unsigned>(BlockSize) - sinceSpace : 0;
        const ByteBlock classes = loadBlock(m_classes.data() + offset);
        read.refused = highBitMask(classes);
        read.backInOrder = classes & LowFourBits;
        return read;
    }

private:
    static constexpr std::size_t LookAheadSize = std::size_t(1) << 11;
    using SpanBuffer = std::array<char, LookAheadSize + 2 * BlockSize>;

    // The text's next two bytes are readable past every block: the spaces
    // after it hold them.
    void knowFrom(std::size_t start)
    {
        m_start = start;
        const std::size_t end = std::min(m_text.size(), start + LookAheadSize);
        AlwaysBreakingLeads before {};
        ByteBlock sinceSpace {};
        std::size_t at = start;
        for (; at < end; at += BlockSize) {
            const char* bytesAt = m_text.data() + at;
            const ByteBlock bytes = loadBlock(bytesAt);
            sinceSpace = bytesSinceSpace(bytes, sinceSpace);
            storeBlock(m_sinceSpace.data() + (at - start), sinceSpace);
            const AlwaysBreakingLeads now = alwaysBreakingLeadsOf<Text>(bytes, loadBlock(bytesAt + 1), loadBlock(bytesAt + 2));
            storeBlock(m_classes.data() + (at - start), classesOf(bytes, alwaysBreakingCharactersOf<Text>(now, before)));
            before = now;
        }
        m_end = at;
        if (end == m_text.size()) {
            // Past the text, spaces.
            storeBlock(m_sinceSpace.data() + (at - start), ByteBlock {});
            storeBlock(m_classes.data() + (at - start), ByteBlock {});
            m_end += BlockSize;
        }
    }

    // A byte's class: its high bit set for a byte refused, how far it moves
    // back in order in its low four bits.
    static ByteBlock classesOf(ByteBlock bytes, const AlwaysBreakingCharacters& alwaysBreaking)
    {
        constexpr unsigned char RefusedBit = 0x80;
        return (alwaysBreaking.backInOrder & LowFourBits) | (bytes & ~alwaysBreaking.bytes & RefusedBit);
    }

    // For each byte, how far the last space at or before it lies (0 for a
    // space), counted on from the last byte of the block before, `before`
    // (which a space precedes at the span's start), and held at 255.
    static ByteBlock bytesSinceSpace(ByteBlock bytes, ByteBlock before)
    {
        const ByteBlock placesFromOne = ByteIndexes + 1;
        const ByteBlock lastSpaceFromOne = runningMax<1>(placesFromOne & equalTo(bytes, Space));
        const ByteBlock countedOn =
            blockOf(_mm_adds_epu8(vectorOf(lookUp(before, EveryLastPlace)), vectorOf(placesFromOne)));
        return where(equalTo(lastSpaceFromOne, 0), countedOn, placesFromOne - lastSpaceFromOne);
    }

    std::string_view m_text;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
    SpanBuffer m_sinceSpace;
    SpanBuffer m_classes;
};

// Whether a block that starts with `first` is worth reverseBlockWords():
// in text with characters of four bytes, not when it starts with the lead
// of one of three or four, nor with the lead of one of two that need not
// stand alone. A block of the first kind mostly starts with an emoji
// longer than a block, or with one the block cannot take at its first
// sight: trying those too measured slower on text with emoji. One of the
// second kind starts with a word whose letters may carry marks (Arabic's,
// for one), which the block refuses unless it was seen lately, and the
// word loop looks for those anyway (reverseRememberedWord()). Among words
// of other scripts, whose Latin words keep the blocks paying, every such
// try was a search of a block spent for nothing; in text without emoji,
// asking so measured slower on Latin.
template <TextBytes Text>
inline bool mayStartBlockWord(unsigned char first)
{
    constexpr unsigned char FirstLeadOfThree = 0xE0;
    if (Text != TextBytes::Any)
        return true;
    return first < utf8::FirstLeadOfTwo || (first < FirstLeadOfThree && grapheme::startsOnlyAlwaysBreaking(first));
}

// In text with emoji, the block's words that the search for characters
// refuses, as they came out when they were seen lately: each word found
// has its bytes' shuffle indexes, in `indexes`, replaced by the order
// remembered for it. Returns the bytes done: up to the first word refused
// and not found, or `all` (up to the last space). An emoji between short
// words so stays in the block, where leaving it for the word loop cost
// more in branches the processor mispredicts than the word itself. A block
// is read from each word's start: a refused word lies within the text,
// which a block of spaces follows.
inline std::size_t rememberedWordsOfBlock(const char* block, unsigned spaces,
                                                                  unsigned refused, unsigned all,
                                                                  ByteBlock& indexes, const RecentWords& recent)
{
    for (unsigned pending = refused & ((1u << all) - 1); pending != 0;) {
        const auto refusedByte = static_cast<unsigned>(std::countr_zero(pending));
        const auto start = static_cast<std::uint8_t>(std::bit_width(spaces & ((1u << refusedByte) - 1)));
        const auto end = static_cast<std::uint8_t>(refusedByte + std::countr_zero(spaces >> refusedByte));
        const auto size = static_cast<std::uint8_t>(end - start);
        const auto* order = recent.shortWords.find(block + start, size);
        if (order == nullptr)
            return start;
        const ByteBlock fromStart = ByteIndexes - start;
        const ByteBlock placed = lookUp(std::bit_cast<ByteBlock>(*order), fromStart) + start;
        const auto inWord = reinterpret_cast<ByteBlock>(fromStart < size);
        indexes = where(inWord, placed, indexes);
        pending &= ~0u << end;
    }
    return all;
}

// Reverses, all at once, the block's words that lie wholly in it before
// any CR and any byte outside ASCII but those of characters of two bytes
// (or three, but in text with emoji) that each stand alone, and copies the
// spaces around them. Each byte takes the one as far from its word's end as
// it stands from its start; then each character of two or three bytes,
// whose bytes that turned round too, takes them back in order. In text
// with emoji, words seen lately go too, as remembered.
// Returns the bytes done, up to and with the last such word's ending
// space; 0 when no word qualifies. The block, at `source`, must follow a
// space or start the text, and `read` tells what it holds. All sixteen
// bytes of the target are written: those past the bytes done are written
// again later, or land in the target's slack.
template <TextBytes Text>
inline std::size_t reverseBlockWords(const char* source, ByteBlock bytes,
                                                             const BlockRead& read, const BlockMarks& marks,
                                                             char* target, [[maybe_unused]] const RecentWords& recent)
{
    const unsigned refused = marks.returns | read.refused;
    const unsigned all = read.throughLastSpace;
    if (all == 0)
        return 0;
    const ByteBlock isSpace = equalTo(bytes, Space);
    // Where each byte's word starts, one past the last space at or before
    // it (0 for the block's first word), and where it ends, at the next
    // space at or after it: the latter as a running maximum of complements
    // from the other end, so that the zeros shifted in count for nothing.
    const ByteBlock start = runningMax<1>((ByteIndexes + 1) & isSpace);
    const ByteBlock end = ~runningMax<-1>(~ByteIndexes & isSpace);
    const ByteBlock reversed = start + end - 1 - ByteIndexes;
    ByteBlock indexes = reversed;
    if constexpr (Text != TextBytes::Ascii)
        indexes += lookUp(read.backInOrder, reversed);
    // Mostly every word up to the last space qualifies. The bytes done are
    // then known from the spaces alone, and the next block's load need not
    // wait for the search for characters that do not qualify: a branch the
    // processor predicts, not a value it computes.
    if (__builtin_expect((refused & ((1u << all) - 1)) == 0, 1)) {
        storeBlock(target, lookUp(bytes, indexes));
        return all;
    }
    std::size_t done = 0;
    if constexpr (Text == TextBytes::Any)
        done = rememberedWordsOfBlock(source, marks.spaces, refused, all, indexes, recent);
    else
        done = static_cast<std::size_t>(std::bit_width(marks.spaces & bitsBelowLowest(refused)));
    storeBlock(target, lookUp(bytes, indexes));
    return done;
}

// Reverses a word cluster by cluster, as reverseClusters(), and remembers
// the order its bytes came out in: the numbers of its bytes, reversed
// alike.
template <typename Cache>
[[gnu::noinline]] void reverseAndRemember(std::string_view word, char* target, Cache& cache)
{
    static constexpr auto ByteNumbers = [] {
        std::array<char, Cache::MaxWordSize> numbers {};
        for (std::size_t k = 0; k < numbers.size(); ++k)
            numbers[k] = static_cast<char>(k);
        return numbers;
    }();
    std::array<char, Cache::MaxWordSize> order {};
    forEachClusterMove(word, [&](std::size_t from, std::size_t length, std::size_t to) {
        copyShort(word.data() + from, length, target + to);
        // No cluster of a word that fits runs past its end; the bound says
        // so to the compiler.
        copyShort(ByteNumbers.data() + from, std::min(length, Cache::MaxWordSize - from), order.data() + to);
    });
    cache.remember(word.data(), word.size(), std::bit_cast<typename Cache::ByteOrder>(order));
}

// Reverses the word at `word`, of 1 to 32 bytes, as it came out when it was
// seen lately: by the order its bytes came out in then, in a shuffle a
// block. All the blocks' bytes of the target are written; those past the
// word are written again later, or land in the target's slack. False, with
// nothing written, for a word not seen lately.
inline bool reverseAsRemembered(const char* word, std::size_t size, char* target,
                                                        const RecentWords& recent)
{
    static_assert(decltype(recent.shortWords)::MaxWordSize == BlockSize
                  && decltype(recent.longWords)::MaxWordSize == 2 * BlockSize);
    if (size <= BlockSize) {
        const auto* order = recent.shortWords.find(word, size);
        if (order == nullptr)
            return false;
        storeBlock(target, lookUp(loadBlock(word), std::bit_cast<ByteBlock>(*order)));
        return true;
    }
    const auto* order = recent.longWords.find(word, size);
    if (order == nullptr)
        return false;
    const std::array<ByteBlock, 2> bytes = {loadBlock(word), loadBlock(word + BlockSize)};
    const auto indexes = std::bit_cast<std::array<ByteBlock, 2>>(*order);
    for (std::size_t half = 0; half < 2; ++half)
        storeBlock(target + half * BlockSize, lookUpAcross(bytes, indexes[half]));
    return true;
}

// Looks the word at `word`, of 1 to 32 bytes, up among those seen lately,
// where looking has lately paid for words that start as it does, and
// reverses it as remembered if found.
inline Lookup lookUpRemembered(const char* word, std::size_t size, char* target, RecentWords& recent)
{
    Lookup lookup {true, false, false, size};
    TryMeter& meter = static_cast<unsigned char>(word[0]) >= utf8::FirstLeadOfFour ? recent.emojiLookups
                                                                                   : recent.lookups;
    if (!meter.worthTrying())
        return lookup;
    lookup.lookedFor = true;
    lookup.found = reverseAsRemembered(word, size, target, recent);
    meter.noteTry(lookup.found);
    return lookup;
}

// Reverses a word that takes the cluster walk: as remembered if it was seen
// lately, where looking pays (unless `lookup` weighed that already), and
// remembered if it was looked for and not found. Out of line, as
// reverseClusters().
[[gnu::noinline]] void reverseRecurringWord(std::string_view word, char* target, RecentWords& recent,
                                            Lookup lookup)
{
    if (word.size() <= 2 * BlockSize && !lookup.weighed)
        lookup = lookUpRemembered(word.data(), word.size(), target, recent);
    if (lookup.found)
        return;
    if (!lookup.lookedFor)
        reverseClusters(word, target);
    else if (word.size() <= BlockSize)
        reverseAndRemember(word, target, recent.shortWords);
    else
        reverseAndRemember(word, target, recent.longWords);
}

// In text with emoji, the word at `word`, whose first block `marks`
// describes, when it ends within two blocks and was seen lately: mostly an
// emoji sequence or a word with combining marks, spared the scan and the
// shortcuts that never take it. Its end is looked for in both blocks at
// once, as the scan looks (see scanWord()). Nothing is written for a word
// not found.
template <TextBytes Text>
inline Lookup reverseRememberedWord(const char* word, const BlockMarks& marks, char* target, RecentWords& recent)
{
    if (Text != TextBytes::Any || (marks.spaces & 1u) != 0)
        return {};
    const unsigned spaces = withNextBlock(marks, loadBlock(word + BlockSize)).spaces;
    if (spaces == 0)
        return {};
    return lookUpRemembered(word, static_cast<std::size_t>(std::countr_zero(spaces)), target, recent);
}

// What the text, which a block of spaces follows, holds.
inline TextBytes textBytesOf(std::string_view text)
{
    ByteBlock largest {};
    for (std::size_t at = 0; at < text.size(); at += BlockSize)
        largest = maxOf(largest, loadBlock(text.data() + at));
    const auto reaches = [&](unsigned char lead) {
        return highBitMask(reinterpret_cast<ByteBlock>(largest >= lead)) != 0;
    };
    constexpr unsigned char FirstLeadOfThree = 0xE0;
    constexpr unsigned char FirstLeadOfFour = 0xF0;
    if (reaches(FirstLeadOfFour))
        return TextBytes::Any;
    if (reaches(FirstLeadOfThree))
        return TextBytes::UpToThree;
    return reaches(utf8::FirstNonAscii) ? TextBytes::UpToTwo : TextBytes::Ascii;
}

// The SSSE3 set's part in the word loop: the words of a block at once, and
// words seen lately as remembered.
template <TextBytes Text>
class BlockWords
{
public:
    BlockWords(std::string_view text, RecentWords& recent) : m_recent(recent), m_blocksAhead(text) {}

    // The bytes from `position` of `source` on done, into `target`: the
    // words of the block there, or a word seen lately with the space after
    // it; 0 when none qualifies. `lookup` says whether the word was looked
    // for.
    [[gnu::always_inline]] std::size_t reverseAt(const char* source, std::size_t position, ByteBlock bytes,
                                                 const BlockMarks& marks, char* target, Lookup& lookup)
    {
        if (mayStartBlockWord<Text>(static_cast<unsigned char>(source[position])) && worthTryingBlock()) {
            // A sample taken while blocks do not pay reads its block alone:
            // knowing the blocks ahead would work out a whole span for it.
            const BlockRead read = ReadsAhead<Text> && m_recent.blocks.paying()
                ? m_blocksAhead.at(position)
                : readBlockAlone<Text>(bytes, marks);
            const std::size_t done =
                reverseBlockWords<Text>(source + position, bytes, read, marks, target + position, m_recent);
            if constexpr (Text != TextBytes::Ascii)
                m_recent.blocks.noteTry(done > 0);
            if (done > 0)
                return done;
        }
        lookup = reverseRememberedWord<Text>(source + position, marks, target + position, m_recent);
        if (!lookup.found)
            return 0;
        target[position + lookup.size] = Space;
        return lookup.size + 1;
    }

    // A word with no ASCII byte whose characters carry marks, or jamo;
    // false, with the target written in part, for any other.
    [[gnu::always_inline]] static bool reverseMarked(std::string_view word, char* target)
    {
        return reverseMarkedWord(word, target);
    }

    // A word that no shortcut takes, after reverseAt() gave 0 for it.
    [[gnu::always_inline]] void reverseOther(std::string_view word, char* target, const Lookup& lookup)
    {
        reverseRecurringWord(word, target, m_recent, lookup);
    }

private:
    // Whether to try the words of a block at once: always in ASCII text,
    // where every block fits; elsewhere while blocks lately have.
    bool worthTryingBlock()
    {
        return Text == TextBytes::Ascii || m_recent.blocks.worthTrying();
    }

    RecentWords& m_recent;
    BlocksAhead<Text> m_blocksAhead;
};
