/*
 * Allocates every slot at construction, so storing a word only overwrites one entry and never
 * allocates.
 */
#include "ReversedWordCache.h"

namespace quorbit {

ReversedWordCache::ReversedWordCache()
    : m_entries(std::make_unique<Entry[]>(Slots))
{
}

void ReversedWordCache::remember(const char* word, std::size_t size, const ByteOrder& order)
{
    const Key key = keyOf(word, size);
    m_entries[slotOf(key)] = {key, order};
}

} // namespace quorbit
