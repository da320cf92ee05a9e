// Masks of one bit for each byte of a block, over the kernel set's
// highBitMask(). Included inside a kernel set's namespace, after its
// Vector.h.
#pragma once

// Bit `bit` of every byte of a block, as one bit each.
template <unsigned Bit>
inline unsigned bitMask(ByteBlock bytes)
{
    return highBitMask(bytes << (7 - Bit));
}

// The bytes of a block equal to `value`, as one bit each.
inline unsigned maskOf(ByteBlock bytes, unsigned char value)
{
    return highBitMask(equalTo(bytes, value));
}
