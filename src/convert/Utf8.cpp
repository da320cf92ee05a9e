#include "Utf8.h"

namespace quorbit::utf8 {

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

void appendClusterEnds(std::string_view text, std::vector<std::size_t>& ends)
{
    forEachClusterEnd(text, [&ends](std::size_t end) { ends.push_back(end); });
}

} // namespace quorbit::utf8
