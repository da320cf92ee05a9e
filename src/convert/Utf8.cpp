/*
 * Validates UTF-8, converts it to UTF-16 and lists cluster ends, one sequence at a time through
 * the header's inline functions. Validation and conversion stop at the first ill-formed byte; the
 * cluster walk carries on past it.
 */
#include "Utf8.h"

#include <cstring>

namespace quorbit::utf8 {

namespace {

constexpr std::size_t AsciiRun = sizeof(std::uint64_t);
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
constexpr char32_t FirstOutsideBmp = 0x10000;
constexpr char16_t HighSurrogate = 0xD800;
constexpr char16_t LowSurrogate = 0xDC00;
constexpr unsigned SurrogateBits = 10;
constexpr char32_t SurrogateMask = (1u << SurrogateBits) - 1;

} // namespace

bool isValid(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = sequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::optional<std::size_t> toUtf16(std::string_view bytes, char16_t* out)
{
    char16_t* const start = out;
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    while (at < size) {
        std::uint64_t run = 0;
        // The size check must come first, so that the load never reads past the end; memcpy lets
        // it start at any alignment.
        while (at + AsciiRun <= size && (std::memcpy(&run, bytes.data() + at, AsciiRun), (run & HighBits) == 0)) {
            for (std::size_t k = 0; k < AsciiRun; ++k)
                out[k] = static_cast<unsigned char>(bytes[at + k]);
            out += AsciiRun;
            at += AsciiRun;
        }
        // The run may have used up the text, and decode() returns 0 for empty input, which below
        // means ill-formed.
        if (at == size)
            break;
        char32_t codePoint = 0;
        const std::size_t length = decode(bytes.substr(at), codePoint);
        if (length == 0)
            return std::nullopt;
        if (codePoint >= FirstOutsideBmp) {
            // U+1F600 leaves 0xF600 here: its top bits, 0x3D, give 0xD83D and its low ten, 0x200,
            // give 0xDE00.
            const char32_t above = codePoint - FirstOutsideBmp;
            *out++ = static_cast<char16_t>(HighSurrogate + (above >> SurrogateBits));
            *out++ = static_cast<char16_t>(LowSurrogate + (above & SurrogateMask));
        } else {
            *out++ = static_cast<char16_t>(codePoint);
        }
        at += length;
    }
    return static_cast<std::size_t>(out - start);
}

void appendClusterEnds(std::string_view text, std::vector<std::size_t>& ends)
{
    forEachClusterEnd(text, [&ends](std::size_t end) { ends.push_back(end); });
}

} // namespace quorbit::utf8
