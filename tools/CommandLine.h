#pragma once

#include "LineConverter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// zibbly's command line, as GNU programs have it.
namespace command_line {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr const char* StandardInputName = "-";

struct Settings
{
    LineConverter::Settings lines;
    std::optional<std::size_t> threads; // as asked; else one a processor
    std::vector<std::string> files;     // standard input when none is named
};

// Reads the arguments into `settings`. Returns the exit status to leave
// with (after --help, --version or a usage error), or nothing to go on.
std::optional<int> parseArguments(int argc, char** argv, Settings& settings);

} // namespace command_line
