// The word reversal's scalar parts, which every kernel set shares: the
// shortcuts for the common kinds of word, the scan for a word's end, and
// the cluster walk for the rest. Over the vector layer; included inside a
// kernel set's namespace.
#pragma once

// What a look among the words seen lately did with a word: weighed (when
// it ends within two blocks), looked for it (where looking pays), and found
// it, of `size` bytes.
struct Lookup
{
    bool weighed = false;
    bool lookedFor = false;
    bool found = false;
    std::size_t size = 0;
};

// What a text holds, as far as the block word reversal cares.
enum class TextBytes
{
    Ascii,     // nothing but ASCII: no character to search for
    UpToTwo,   // characters of up to two bytes
    UpToThree, // characters of up to three bytes
    Any,       // characters of four bytes too: emoji, mostly, whose
               // three-byte characters are mostly the joiners and
               // selectors between them, which do not qualify; the search
               // for those measured dearer than it gains there
};

// Whether the three bytes at `bytes` are one well-formed character that
// stands alone, looked up by its code point: for characters that share
// their first two bytes with some that do not, as kana share theirs with
// the combining sound marks.
inline bool alwaysBreaksAsThree(const unsigned char* bytes)
{
    constexpr std::size_t Width = 3;
    char32_t codePoint = 0;
    return utf8::decode({reinterpret_cast<const char*>(bytes), Width}, codePoint) == Width
        && grapheme::alwaysBreaks(codePoint);
}

// Whether the `Width` bytes at `bytes` are one well-formed character that
// stands alone, mostly as the first byte or two alone tell.
template <std::size_t Width>
inline bool alwaysBreaksAsUnit(const unsigned char* bytes)
{
    if constexpr (Width == 2)
        return bytes[0] < 0xE0u && grapheme::startsOnlyAlwaysBreaking(bytes[0]) && utf8::isContinuation(bytes[1]);
    else
        return (grapheme::startsOnlyAlwaysBreaking(bytes[0], bytes[1]) && utf8::isContinuation(bytes[2]))
            || alwaysBreaksAsThree(bytes);
}

// Reverses a word of such characters, all `Width` bytes long, at a fixed
// stride. False, with `target` partly written, for any other word.
template <std::size_t Width>
inline bool reverseUnits(std::string_view word, char* target)
{
    const std::size_t size = word.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    bool uniform = size % Width == 0;
    for (std::size_t at = 0; uniform && at < size; at += Width) {
        uniform = alwaysBreaksAsUnit<Width>(bytes + at);
        std::memcpy(target + size - at - Width, bytes + at, Width);
    }
    return uniform;
}

// Most words of Cyrillic, Greek, Hebrew, Chinese, Japanese and Korean text
// are made of characters of one length, two or three bytes, that each stand
// alone.
inline bool reverseUniformWord(std::string_view word, char* target)
{
    constexpr unsigned char FirstLeadOfTwo = 0xC2;
    constexpr unsigned char FirstLeadOfThree = 0xE0;
    constexpr unsigned char FirstLeadOfFour = 0xF0;
    const auto lead = static_cast<unsigned char>(word.front());
    if (lead >= FirstLeadOfTwo && lead < FirstLeadOfThree)
        return reverseUnits<2>(word, target);
    if (lead >= FirstLeadOfThree && lead < FirstLeadOfFour)
        return reverseUnits<3>(word, target);
    return false;
}

// reverseUniformWord() where such words have lately been common enough
// to be worth the try.
inline bool reverseUniformWordIfCommon(std::string_view word, char* target, RecentWords& recent)
{
    if (!recent.uniformWords.worthTrying())
        return false;
    const bool fits = reverseUniformWord(word, target);
    recent.uniformWords.noteTry(fits);
    return fits;
}

// Calls `move(from, length, to)` for every cluster of `word`, as soon as
// its end is known: the cluster at `from` lands at `to` in the reversed word.
template <typename Move>
inline void forEachClusterMove(std::string_view word, Move&& move)
{
    std::size_t clusterStart = 0;
    utf8::forEachClusterEnd(word, [&](std::size_t clusterEnd) {
        move(clusterStart, clusterEnd - clusterStart, word.size() - clusterEnd);
        clusterStart = clusterEnd;
    });
}

// The longest word reverseClustersByBlocks() takes.
constexpr std::size_t MaxClusterWalkSize = 4 * BlockSize;

// Notes where each cluster of `word`, of at most MaxClusterWalkSize bytes,
// starts, into `starts`, with the word's size after the last: how many
// clusters it has. By the break state machine, a code point at a time.
inline std::size_t noteClusterStartsByState(std::string_view word, std::uint8_t* starts)
{
    std::size_t clusters = 0;
    starts[0] = 0;
    utf8::forEachClusterEnd(word, [&](std::size_t end) { starts[++clusters] = static_cast<std::uint8_t>(end); });
    return clusters;
}

// A byte that is not UTF-8 is a character and a cluster of its own, as a
// control is: the pair walk takes it for one.
constexpr char32_t StandsAloneAsByte = 0x01;

// As noteClusterStartsByState(), by the keys of each code point and the one
// before it alone, for a word of characters of up to three bytes whose keys
// are all pair-decided, as most words of most scripts are, and of bytes
// that are not UTF-8: no step waits on the one before. 0 for any other
// word. Up to three bytes past the word are read: what follows it in the
// text, or the spaces after that.
inline std::size_t noteClusterStartsByPairs(std::string_view word, std::uint8_t* starts)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    const std::size_t size = word.size();
    std::size_t clusters = 0;
    std::uint8_t before = 0;
    bool fits = true;
    std::size_t at = 0;
    while (at < size) {
        // The length each lead byte gives, by branches: in text of one
        // script they go one way, and the next character's place is known
        // ahead of its decoding.
        const unsigned lead = bytes[at];
        const unsigned second = bytes[at + 1];
        char32_t codePoint = lead;
        std::size_t length = 1;
        if (lead >= utf8::FirstLeadOfFour) {
            // A character of four bytes is left to the state machine; a
            // byte that starts none stands alone.
            const utf8::LeadRule rule = utf8::LeadRules[lead];
            if (rule.length != 0 && second >= rule.secondLow && second <= rule.secondHigh
                && utf8::isContinuation(bytes[at + 2]) && utf8::isContinuation(bytes[at + 3]))
                return 0;
            codePoint = StandsAloneAsByte;
        } else if (lead >= utf8::FirstLeadOfThree) {
            const utf8::LeadRule rule = utf8::LeadRules[lead];
            const unsigned third = bytes[at + 2];
            const bool wellFormed = second >= rule.secondLow && second <= rule.secondHigh && utf8::isContinuation(third);
            codePoint = wellFormed ? (char32_t(lead & 0x0Fu) << 12) | (char32_t(second & 0x3Fu) << 6) | (third & 0x3Fu)
                                   : StandsAloneAsByte;
            length = wellFormed ? 3 : 1;
        } else if (lead >= utf8::FirstNonAscii) {
            const bool wellFormed = lead >= utf8::FirstLeadOfTwo && utf8::isContinuation(second);
            codePoint = wellFormed ? (char32_t(lead & 0x1Fu) << 6) | (second & 0x3Fu) : StandsAloneAsByte;
            length = wellFormed ? 2 : 1;
        }
        const std::uint8_t key = grapheme::keyOf(codePoint);
        fits &= grapheme::isPairDecided(key);
        starts[clusters] = static_cast<std::uint8_t>(at);
        clusters += at == 0 || grapheme::breaksBetween(before, key) ? 1 : 0;
        before = key;
        at += length;
    }
    starts[clusters] = static_cast<std::uint8_t>(size);
    return fits && at == size ? clusters : 0;
}

// Reverses a word of at most MaxClusterWalkSize bytes whose clusters are
// of at most a block each: where each cluster starts is noted first, then
// each lands by a block's store, from the word's last cluster to its
// first, every store writing over what the one before wrote past its
// cluster. The last store runs past the word: that is written again later,
// or lands in the target's slack. False for any other word, with the
// target written anyhow.
inline bool reverseClustersByBlocks(std::string_view word, char* target)
{
    const std::size_t size = word.size();
    if (size > MaxClusterWalkSize)
        return false;
    std::array<std::uint8_t, MaxClusterWalkSize + 1> starts;
    std::size_t clusters = noteClusterStartsByPairs(word, starts.data());
    if (clusters == 0)
        clusters = noteClusterStartsByState(word, starts.data());
    if (clusters == 0)
        return false;
    for (std::size_t cluster = clusters; cluster-- > 0;) {
        if (static_cast<std::size_t>(starts[cluster + 1] - starts[cluster]) > BlockSize)
            return false;
        storeBlock(target + size - starts[cluster + 1], loadBlock(word.data() + starts[cluster]));
    }
    return true;
}

// Reverses a word cluster by cluster. Kept out of line: the word loop's
// common paths then keep their registers (measured faster so on CJK and
// emoji text).
[[gnu::noinline]] void reverseClusters(std::string_view word, char* target)
{
    if (reverseClustersByBlocks(word, target))
        return;
    forEachClusterMove(word, [&](std::size_t from, std::size_t length, std::size_t to) {
        copyShort(word.data() + from, length, target + to);
    });
}

// The bytes of a block that matter to the word reversal, a bit for each.
struct BlockMarks
{
    unsigned spaces = 0;
    unsigned nonAscii = 0;
    unsigned returns = 0; // CR, which may pair with an LF into one character
};

inline BlockMarks markBlock(ByteBlock block)
{
    return {highBitMask(equalTo(block, Space)), highBitMask(block), highBitMask(equalTo(block, CarriageReturn))};
}

// The marks of a block and of the one after it, `next`, as of one block
// twice as long.
inline BlockMarks withNextBlock(const BlockMarks& marks, ByteBlock next)
{
    const BlockMarks nextMarks = markBlock(next);
    return {marks.spaces | nextMarks.spaces << BlockSize, marks.nonAscii | nextMarks.nonAscii << BlockSize,
            marks.returns | nextMarks.returns << BlockSize};
}

// Every bit below the lowest one set; all of them when none is.
inline unsigned bitsBelowLowest(unsigned bits)
{
    return (bits & (~bits + 1)) - 1;
}

// What a scan finds of a word: where it ends (the next space), whether it
// is plain ASCII (no byte outside it, and no CR), and whether it has no
// ASCII byte at all, as words of characters of one length have none.
struct WordScan
{
    std::size_t end = 0;
    bool plainAscii = false;
    bool noAscii = false;
};

// Scans the word at `start`, whose first block `marks` describes, in a
// text that two blocks of spaces follow. Two blocks at a time: the words
// of scripts with marks end as often in their first block as in their
// second, and a branch on which, that the processor mispredicts as often,
// measured dearer than marking the second block of every word.
inline WordScan scanWord(const char* text, std::size_t start, BlockMarks marks)
{
    unsigned special = 0;
    unsigned ascii = 0;
    for (std::size_t end = start;;) {
        const BlockMarks both = withNextBlock(marks, loadBlock(text + end + BlockSize));
        const unsigned inWord = bitsBelowLowest(both.spaces);
        special |= (both.nonAscii | both.returns) & inWord;
        ascii |= ~both.nonAscii & inWord;
        if (both.spaces != 0)
            return {end + static_cast<std::size_t>(std::countr_zero(both.spaces)), special == 0, ascii == 0};
        end += 2 * BlockSize;
        marks = markBlock(loadBlock(text + end));
    }
}

// The high bit of every continuation byte (10xxxxxx) of `bits`.
inline std::uint64_t continuationBytes(std::uint64_t bits)
{
    return bits & ~(bits << 1) & HighBits;
}

// Two-byte lead bytes (C2 to DF) that start only characters standing alone,
// as a bit for each lead's low five bits.
constexpr unsigned LowFiveBits = 0x1F;
constexpr std::uint32_t AlwaysBreakingLeadsOfTwo = [] {
    std::uint32_t leads = 0;
    for (unsigned low = 0; low <= LowFiveBits; ++low)
        leads |= (grapheme::startsOnlyAlwaysBreaking(static_cast<unsigned char>(0xC0 | low)) ? 1u : 0u) << low;
    return leads;
}();

// The first run of such leads from C2 on: Latin-1 and Latin Extended, C2
// to CB with utf8proc 2.8. Its leads are found at once, the rest one by one.
constexpr unsigned AlwaysBreakingRunFirst = 0x02;
constexpr unsigned AlwaysBreakingRunEnd = [] {
    unsigned end = AlwaysBreakingRunFirst;
    while (end <= LowFiveBits && (AlwaysBreakingLeadsOfTwo >> end & 1u) != 0)
        ++end;
    return end;
}();

// The high bit of every byte of `bits` whose low six bits lie in that
// run (for a lead of two bytes, bit 5 is clear: its low five bits).
inline std::uint64_t leadsInAlwaysBreakingRun(std::uint64_t bits)
{
    constexpr unsigned SixBits = 0x3F;
    constexpr unsigned Carry = SixBits + 1; // a sum past six bits sets bit 6
    const std::uint64_t low = bits & (EveryByte * SixBits);
    const std::uint64_t fromFirst = (low + EveryByte * (Carry - AlwaysBreakingRunFirst)) & (EveryByte * Carry);
    const std::uint64_t fromEnd = (low + EveryByte * (Carry - AlwaysBreakingRunEnd)) & (EveryByte * Carry);
    return (fromFirst & ~fromEnd) << 1;
}

// Whether the last `length` bytes of `bits` are a word of ASCII and two-byte
// characters that each stand alone (most words of Latin-script languages,
// accents and all), with no CR.
inline bool isAsciiAndPairs(std::uint64_t bits, std::size_t length)
{
    constexpr unsigned ByteBits = 8;
    const std::uint64_t inWord = ~std::uint64_t(0) << (ByteBits * (RegisterSize - length));
    const std::uint64_t continuations = continuationBytes(bits) & inWord;
    const std::uint64_t leads = bits & HighBits & inWord & ~continuations;
    // Every lead is a two-byte one, with its continuation right after it
    // in the word, and every continuation follows one. (A lead that ends
    // the word is a byte of its own, as a byte-swap leaves it.)
    if (((bits << 2) & leads) != 0 || (leads << ByteBits) != continuations)
        return false;
    if ((flagBytesEqualTo(bits, CarriageReturn) & inWord) != 0)
        return false;
    for (std::uint64_t rest = leads & ~leadsInAlwaysBreakingRun(bits); rest != 0; rest &= rest - 1) {
        const auto leadStart = static_cast<unsigned>(std::countr_zero(rest)) - (ByteBits - 1);
        if ((AlwaysBreakingLeadsOfTwo >> (static_cast<unsigned>(bits >> leadStart) & LowFiveBits) & 1u) == 0)
            return false;
    }
    return true;
}

// Reverses a word of at most eight bytes, of ASCII and two-byte characters
// that stand alone, at once: the register ending with the word, byte-swapped,
// holds the word in reverse with each two-byte character's bytes swapped
// too, and swapping them back finishes it. What the register carries past the
// word is overwritten later, or lands in the target's slack. False, with
// nothing written, for any other word.
inline bool reverseShortWord(const char* source, std::size_t start, std::size_t end, char* target)
{
    if (end - start > RegisterSize)
        return false;
    const std::uint64_t bits = loadRegister(source + end - RegisterSize);
    if (!isAsciiAndPairs(bits, end - start))
        return false;
    const std::uint64_t reversed = __builtin_bswap64(bits);
    const std::uint64_t continuations = continuationBytes(reversed);
    const std::uint64_t swapped = (continuations - (continuations >> 7)) | continuations; // whole bytes
    const std::uint64_t result =
        (reversed & ~(swapped | swapped << 8)) | ((reversed & swapped) << 8) | ((reversed >> 8) & swapped);
    std::memcpy(target + start, &result, sizeof result);
    return true;
}

// Reverses an ASCII word a register at a time: a register ending inside the
// word, byte-swapped, holds its bytes in reverse; whatever it carries past
// the word is overwritten later, or lands in the target's slack. The source
// must be readable a bits before the word.
inline void reverseAsciiWord(const char* source, std::size_t start, std::size_t end, char* target)
{
    static_assert(std::endian::native == std::endian::little);
    for (std::size_t done = 0; done < end - start; done += RegisterSize) {
        const std::uint64_t reversed = __builtin_bswap64(loadRegister(source + end - done - RegisterSize));
        std::memcpy(target + start + done, &reversed, sizeof reversed);
    }
}

// Several words of a block are reversed at once with the byte shuffle of
// SSSE3, which x86 processors have had since 2006; a processor without it,
// or of another kind, takes the words one by one. Only the functions marked
