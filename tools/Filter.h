#pragma once

#include "CommandLine.h"

// zibbly's filter loop: every file named (or standard input) read, or
// mapped, converted and written to standard output, shared among threads
// where that pays. Returns the exit status; may leave the process itself
// once everything is written.
int runFilter(const command_line::Settings& settings);
