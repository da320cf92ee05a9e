#pragma once

#include "KernelSet.h"

// Each kernel set's entries, as its files define them and KernelSet.cpp
// lists them.
namespace quorbit::kernels {

namespace portable {
std::uint32_t casePass(std::string_view line, bool leetText, std::uint32_t state, char* out);
void reverseWords(std::string_view text, char* target, RecentWords& recent);
std::size_t findLineFeeds(std::string_view lines, std::vector<std::size_t>& lineFeeds);
} // namespace portable

#if QUORBIT_KERNELS_SSSE3
namespace ssse3 {
std::uint32_t casePass(std::string_view line, bool leetText, std::uint32_t state, char* out);
void reverseWords(std::string_view text, char* target, RecentWords& recent);
std::size_t findLineFeeds(std::string_view lines, std::vector<std::size_t>& lineFeeds);
} // namespace ssse3
#endif

} // namespace quorbit::kernels
