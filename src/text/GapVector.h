#pragma once

#include "LargeBlock.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <type_traits>

// A sequence kept in one array with a gap at the place last edited, so that
// edits near each other (typing) move only what lies between them, and a
// large sequence is never copied for a small edit. Reading an item costs one
// comparison with the gap's place.
template <typename T>
class GapVector
{
    static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");

public:
    qsizetype size() const { return m_capacity - m_gapLength; }
    bool isEmpty() const { return size() == 0; }

    T at(qsizetype index) const { return m_items[index < m_gapStart ? index : index + m_gapLength]; }
    T& operator[](qsizetype index) { return m_items[index < m_gapStart ? index : index + m_gapLength]; }

    // Replaces everything with `count` items, leaving room for edits after them.
    void assign(const T* items, qsizetype count)
    {
        assign(count, [&](T* out) {
            copyItems(out, items, count);
            return count;
        });
    }

    // Replaces everything with the items `fill` writes to the array it is
    // given, at most `most` of them, returning how many it wrote.
    template <typename Fill>
    void assign(qsizetype most, Fill fill)
    {
        const qsizetype capacity = most + roomFor(most);
        m_items = large_block::allocate<T>(capacity);
        const qsizetype count = fill(m_items.get());
        m_capacity = capacity;
        m_gapStart = count;
        m_gapLength = capacity - count;
    }

    void insert(qsizetype index, const T* items, qsizetype count)
    {
        if (count > m_gapLength)
            grow(count);
        moveGapTo(index);
        copyItems(m_items.get() + m_gapStart, items, count);
        m_gapStart += count;
        m_gapLength -= count;
    }

    void remove(qsizetype index, qsizetype count)
    {
        moveGapTo(index);
        m_gapLength += count;
    }

    // Copies the items from `index` on, `count` of them, to `out`.
    void copyTo(qsizetype index, qsizetype count, T* out) const
    {
        const auto [before, after] = pieces(index, count);
        const auto beforeCount = static_cast<qsizetype>(before.size());
        copyItems(out, before.data(), beforeCount);
        copyItems(out + beforeCount, after.data(), static_cast<qsizetype>(after.size()));
    }

    // The items from `index` on, `count` of them, as they lie: those before
    // the gap and those after it, either part possibly empty.
    std::array<std::span<const T>, 2> pieces(qsizetype index, qsizetype count) const
    {
        const qsizetype before = std::clamp<qsizetype>(m_gapStart - index, 0, count);
        const T* const items = m_items.get();
        return {std::span<const T>(items + index, before),
                std::span<const T>(items + index + before + m_gapLength, count - before)};
    }

    // The items from `index` on, `count` of them, in one piece: the gap
    // moves out of their way if it lies among them.
    const T* contiguous(qsizetype index, qsizetype count)
    {
        if (index < m_gapStart && m_gapStart < index + count)
            moveGapTo(index + count);
        return m_items.get() + (index < m_gapStart ? index : index + m_gapLength);
    }

    // Whether the items are the `count` items at `items`.
    bool equals(const T* items, qsizetype count) const
    {
        if (count != size())
            return false;
        const qsizetype before = m_gapStart;
        return std::memcmp(m_items.get(), items, sizeof(T) * std::size_t(before)) == 0
            && std::memcmp(m_items.get() + before + m_gapLength, items + before, sizeof(T) * std::size_t(count - before)) == 0;
    }

    // Adds `delta` to the items from `first` up to, not including, `last`.
    void addTo(qsizetype first, qsizetype last, T delta)
    {
        const qsizetype split = std::clamp(m_gapStart, first, last);
        for (T* item = m_items.get() + first; item != m_items.get() + split; ++item)
            *item += delta;
        for (T* item = m_items.get() + split + m_gapLength; item != m_items.get() + last + m_gapLength; ++item)
            *item += delta;
    }

private:
    // The gap a sequence of `count` items is given when it grows: a
    // sixteenth more, so that growing one item at a time copies each item a
    // bounded number of times, while a large text keeps little spare room.
    static qsizetype roomFor(qsizetype count)
    {
        constexpr qsizetype LeastRoom = 1024;
        constexpr qsizetype RoomShare = 16;
        return std::max(LeastRoom, count / RoomShare);
    }

    static void copyItems(T* to, const T* from, qsizetype count)
    {
        if (count > 0)
            std::memcpy(to, from, sizeof(T) * static_cast<std::size_t>(count));
    }

    void moveGapTo(qsizetype index)
    {
        T* items = m_items.get();
        if (index < m_gapStart)
            std::memmove(items + index + m_gapLength, items + index, sizeof(T) * std::size_t(m_gapStart - index));
        else if (index > m_gapStart)
            std::memmove(items + m_gapStart, items + m_gapStart + m_gapLength, sizeof(T) * std::size_t(index - m_gapStart));
        m_gapStart = index;
    }

    void grow(qsizetype count)
    {
        const qsizetype used = size();
        const qsizetype capacity = used + count + roomFor(used + count);
        auto items = large_block::allocate<T>(capacity);
        copyTo(0, used, items.get());
        m_items = std::move(items);
        m_capacity = capacity;
        m_gapStart = used;
        m_gapLength = capacity - used;
    }

    large_block::Pointer<T> m_items;
    qsizetype m_capacity = 0;
    qsizetype m_gapStart = 0;
    qsizetype m_gapLength = 0;
};
