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
