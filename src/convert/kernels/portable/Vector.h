// The portable kernel set's vector layer: what the shared layer leaves to
// each set, in plain C++ that every processor runs. Included inside the
// set's namespace.
#pragma once

// The high bit of each byte of a block, as one bit each (so for a block
// compared into all ones or all zeros, which bytes compared true).
inline unsigned highBitMask(ByteBlock bytes)
{
    return gatheredHighBits(bytes);
}

// Half `Half` of the block (0 its first eight bytes, 1 its last) stored
// at `out` with a CR before each of its bytes that `feeds` marks (its low
// eight bits, one a byte), a byte at a time. Returns the bytes stored.
template <unsigned Half>
inline std::size_t storeHalfWithReturnsBefore(ByteBlock bytes, unsigned feeds, char* out)
{
    constexpr std::size_t HalfSize = BlockSize / 2;
    std::size_t to = 0;
    for (std::size_t from = 0; from < HalfSize; ++from) {
        if ((feeds >> from & 1u) != 0)
            out[to++] = CarriageReturn;
        out[to++] = static_cast<char>(bytes[Half * HalfSize + from]);
    }
    return to;
}

// The block without its byte at `place`, those after it moved down one
// (the last byte then twice); as it is for a place past the block.
inline ByteBlock withoutByteAt(ByteBlock bytes, unsigned place)
{
    std::array<char, BlockSize + 1> moved {};
    std::memcpy(moved.data(), &bytes, BlockSize);
    moved[BlockSize] = moved[BlockSize - 1];
    if (place < BlockSize)
        std::memmove(moved.data() + place, moved.data() + place + 1, BlockSize - place);
    return loadBlock(moved.data());
}
