/*
 * Turns the program's arguments into settings, or into an exit status when the run should end
 * there. The parser walks the options with getopt_long, fills the settings as it goes, and gathers
 * what is left as file names. Help and version text goes to standard output, which is flushed and
 * checked before the status is chosen; usage errors go to standard error. The first option that
 * ends the run wins: arguments after it are not looked at, and the settings stay half filled.
 */
#include "CommandLine.h"

#include "Tuning.h"

#include "QuorbitVersion.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <limits>

namespace command_line {

namespace {

// Numbered from 256, above any character, so that these values never meet a short option's letter
// in the switch.
enum LongOnlyOption { SeedOption = 256, CrlfOption, ThreadsOption, VersionOption };

void printUsage()
{
    // The limits here are written by hand: the 8 threads must be kept in step with
    // tuning::MaxThreads, which the parser checks against.
    std::fputs(
        "Usage: zibbly [OPTION]... [FILE]...\n"
        "Convert each line of the FILEs (or standard input) to goofy text.\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "\n"
        "  -z, --zibbly-case   random letter case (one letter in three upper case)\n"
        "  -l, --leet          replace E, O, G and I by 3, 0, 6 and 1\n"
        "  -b, --backwards     reverse every word\n"
        "      --seed N        seed every line with N (0 to 4294967295) in place\n"
        "                      of the clock, for reproducible output\n"
        "      --crlf          end output lines with CR LF instead of LF\n"
        "      --threads N     share large input among N threads (1 to 8; by\n"
        "                      default one for each processor, up to 8)\n"
        "  -h, --help          show this help and exit\n"
        "      --version       show the version and exit\n"
        "\n"
        "Input lines end at CR LF, CR or LF. Text is UTF-8; other bytes pass\n"
        "through unchanged. Exit status: 0 on success, 1 if a file could not be\n"
        "read or the output not written, 2 on a usage error.\n",
        stdout);
}

// GNU tools' way: what is wrong, then where to read more; exit 2.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "zibbly: %s\nTry 'zibbly --help' for more information.\n", message.c_str());
    return ExitUsage;
}

void printVersion()
{
    // QUORBIT_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    std::fputs("zibbly (Quorbit) " QUORBIT_VERSION "\n"
               "Copyright (C) 2026 The Quorbit developers.\n"
               "License MIT: <https://opensource.org/licenses/MIT>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               stdout);
}

// Standard output may be a full disk or a closed pipe even for --help.
int finishStandardOutput()
{
    // Output is buffered, so a failed write may show only at the flush; ferror() also catches one
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zibbly: write error: %s\n", std::strerror(errno));
        return ExitFailure;
    }
    return ExitOk;
}

// A number of digits alone from `least` to `most`: no sign, no space.
std::optional<std::uint32_t> parseNumber(const char* text, std::uint32_t least, std::uint32_t most)
{
    const char* end = text + std::strlen(text);
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    // An empty text, a leading sign, and trailing characters as in "12x" all fail; 4294967296
    // fails through the overflow error of from_chars.
    if (text == end || *text < '0' || *text > '9' || error != std::errc() || stop != end || value < least
        || value > most)
        return std::nullopt;
    return value;
}

// Returns the exit status to leave with, or nothing to go on.
} // namespace

std::optional<int> parseArguments(int argc, char** argv, Settings& settings)
{
    // With a null flag, getopt_long returns the last column, so --leet and -l reach the same case.
    // The row of zeros ends the table.
    static const option LongOptions[] = {
        {"zibbly-case", no_argument, nullptr, 'z'},
        {"leet", no_argument, nullptr, 'l'},
        {"backwards", no_argument, nullptr, 'b'},
        {"seed", required_argument, nullptr, SeedOption},
        {"crlf", no_argument, nullptr, CrlfOption},
        {"threads", required_argument, nullptr, ThreadsOption},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, VersionOption},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0; // getopt would name the program by its path
    int option = 0;
    // The leading colon has a missing argument reported as ':' rather than '?', which gives it a
    // message of its own.
    while ((option = getopt_long(argc, argv, ":zlbh", LongOptions, nullptr)) != -1) {
        const std::string argument = argv[optind - 1];
        switch (option) {
        case 'z': settings.lines.options.zibblyCase = true; break;
        case 'l': settings.lines.options.leetText = true; break;
        case 'b': settings.lines.options.backwards = true; break;
        case CrlfOption: settings.lines.crlf = true; break;
        case SeedOption:
            settings.lines.seed = parseNumber(optarg, 0, std::numeric_limits<std::uint32_t>::max());
            if (!settings.lines.seed)
                return usageError("invalid seed '" + std::string(optarg) + "' (expected 0 to 4294967295)");
            break;
        case ThreadsOption:
            settings.threads = parseNumber(optarg, 1, static_cast<std::uint32_t>(tuning::MaxThreads));
            if (!settings.threads)
                return usageError("invalid number of threads '" + std::string(optarg) + "' (expected 1 to "
                                  + std::to_string(tuning::MaxThreads) + ")");
            break;
        case 'h': printUsage(); return finishStandardOutput();
        case VersionOption: printVersion(); return finishStandardOutput();
        case ':': return usageError("option '" + argument + "' requires an argument");
        default:
            if (argument.starts_with("--")) {
                const std::string name = argument.substr(0, argument.find('='));
                // For a known option given an unwanted argument, as in --crlf=1, optopt holds that
                // option's value; for an unknown name it is 0.
                if (optopt != 0)
                    return usageError("option '" + name + "' doesn't allow an argument");
                return usageError("unrecognized option '" + argument + "'");
            }
            return usageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
    }
    // GNU getopt moves file names behind the options, so "a.txt -l" still sets leet and leaves
    // a.txt here.
    for (int i = optind; i < argc; ++i)
        settings.files.emplace_back(argv[i]);
    if (settings.files.empty())
        settings.files.emplace_back(StandardInputName);
    return std::nullopt;
}

} // namespace command_line
