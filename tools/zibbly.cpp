// zibbly: the window's conversion as a filter for scripts and pipes.
// Reads text files (or standard input), converts every line with the same
// core as the window, and writes the lines to standard output.

#include "CommandLine.h"
#include "Filter.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv)
{
    command_line::Settings settings;
    if (const auto exitStatus = command_line::parseArguments(argc, argv, settings))
        return *exitStatus;
    try {
        return runFilter(settings);
    } catch (const std::bad_alloc&) {
        std::fputs("zibbly: memory exhausted\n", stderr);
        return command_line::ExitFailure;
    }
}
