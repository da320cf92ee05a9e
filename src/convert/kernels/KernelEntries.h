/*
 * Gives each kernel set the same six functions in a namespace of its own, so that KernelSet.cpp
 * can put their addresses in one table per set and choose between the sets at run time.
 */
#pragma once

#include "KernelSet.h"

// Each kernel set's entries, as its files define them and KernelSet.cpp
// lists them.
namespace quorbit::kernels {

namespace portable {
void caseFlipsAhead(std::uint32_t state, std::size_t blocks, char* flips, std::uint32_t* blockStates);
std::size_t casePass(std::string_view line, std::size_t readableBefore, bool leetText, const char* flips, char* out);
// Needs slack past the text's end in `target`, since a word's last register or block may be stored
// whole.
void reverseWords(std::string_view text, char* target, RecentWords& recent);
std::size_t findLineFeeds(std::string_view lines, std::vector<std::size_t>& lineFeeds);
std::optional<std::size_t> dropLineEndReturns(std::string_view lines, char* out);
std::size_t addLineEndReturns(std::string_view lines, char* out);
} // namespace portable

#if QUORBIT_KERNELS_SSSE3
namespace ssse3 {
// Reached through a table offered once hasSsse3() has succeeded; a direct call would skip that
// check.
void caseFlipsAhead(std::uint32_t state, std::size_t blocks, char* flips, std::uint32_t* blockStates);
std::size_t casePass(std::string_view line, std::size_t readableBefore, bool leetText, const char* flips, char* out);
void reverseWords(std::string_view text, char* target, RecentWords& recent);
std::size_t findLineFeeds(std::string_view lines, std::vector<std::size_t>& lineFeeds);
std::optional<std::size_t> dropLineEndReturns(std::string_view lines, char* out);
std::size_t addLineEndReturns(std::string_view lines, char* out);
} // namespace ssse3
#endif

} // namespace quorbit::kernels
