// The portable kernel set takes its words one by one: no block of words at
// once, no words with marks by shuffles, and the cluster walk for every
// word no shortcut takes. Included inside the set's namespace, after
// WordShortcuts.h.
#pragma once

template <TextBytes>
class BlockWords
{
public:
    BlockWords(std::string_view, RecentWords&) {}

    static constexpr std::size_t reverseAt(const char*, std::size_t, ByteBlock, const BlockMarks&, char*, Lookup&)
    {
        return 0;
    }

    static constexpr bool reverseMarked(std::string_view, char*) { return false; }

    static void reverseOther(std::string_view word, char* target, const Lookup&) { reverseClusters(word, target); }
};
