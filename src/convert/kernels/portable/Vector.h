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
