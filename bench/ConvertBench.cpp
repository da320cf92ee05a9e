// Throughput of the conversion core for every option combination, on plain
// ASCII text and on text mixing accented letters, emoji and flags.

#include "LineTransformer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t TextBytes = 1 << 20;

std::vector<std::string> makeLines(const std::vector<std::string>& words)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t total = 0;
    for (std::size_t i = 0; total < TextBytes; ++i) {
        const std::string& word = words[(i * 7) % words.size()];
        line += word;
        line += ' ';
        if (line.size() > 60) {
            total += line.size();
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    return lines;
}

const std::vector<std::string>& asciiLines()
{
    static const auto lines = makeLines({"The", "quick", "brown", "fox", "jumps", "over", "the",
                                         "lazy", "dog,", "going", "nowhere", "in", "particular."});
    return lines;
}

const std::vector<std::string>& mixedLines()
{
    static const auto lines = makeLines({"caf\xC3\xA9", "na\xC3\xAFve", "Stra\xC3\x9F" "e", "plain",
                                         "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "words", "\xE2\x82\xAC" "42",
                                         "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "e\xCC\x81t\xC3\xA9",
                                         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "text"});
    return lines;
}

void convertLines(benchmark::State& state, const std::vector<std::string>& lines)
{
    const quorbit::ConvertOptions options{(state.range(0) & 1) != 0, (state.range(0) & 2) != 0,
                                          (state.range(0) & 4) != 0};
    quorbit::ZibblyRandom random;
    quorbit::LineTransformer transformer(random);
    std::string out;
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    for (auto _ : state) {
        out.clear();
        for (const std::string& line : lines) {
            transformer.appendProcessedLine(line, options, out);
            out.push_back('\n');
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(std::string(options.zibblyCase ? "z" : "-") + (options.leetText ? "l" : "-")
                   + (options.backwards ? "b" : "-"));
}

void BM_ConvertAscii(benchmark::State& state) { convertLines(state, asciiLines()); }
void BM_ConvertMixedUtf8(benchmark::State& state) { convertLines(state, mixedLines()); }

// Argument: bit 0 ZibblyCase, bit 1 Leet Text, bit 2 Backwards.
BENCHMARK(BM_ConvertAscii)->DenseRange(0, 7);
BENCHMARK(BM_ConvertMixedUtf8)->DenseRange(0, 7);

} // namespace

BENCHMARK_MAIN();
