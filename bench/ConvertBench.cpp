// Throughput of the conversion core for every option combination, on each
// kind of text the filter is measured on: ASCII, accented Latin, Cyrillic,
// Chinese/Japanese/Korean, emoji sequences among short ASCII words, and the
// scripts whose words carry marks, alone and mixed (a megabyte of each, made
// at build time by make_corpus.py): line by line, and as whole lines in one
// call.

#include "LineTransformer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const std::string& kind)
{
    const std::string path = std::string(QUORBIT_CORPUS_DIR) + "/" + kind + ".txt";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(std::move(line));
    return lines;
}

// Argument: bit 0 ZibblyCase, bit 1 Leet Text, bit 2 Backwards.
quorbit::ConvertOptions optionsOf(const benchmark::State& state)
{
    return {(state.range(0) & 1) != 0, (state.range(0) & 2) != 0, (state.range(0) & 4) != 0};
}

void labelWith(benchmark::State& state, const quorbit::ConvertOptions& options, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(std::string(options.zibblyCase ? "z" : "-") + (options.leetText ? "l" : "-")
                   + (options.backwards ? "b" : "-"));
}

// Line by line, as the window converts.
void convertLineByLine(benchmark::State& state, const std::vector<std::string>& lines)
{
    const quorbit::ConvertOptions options = optionsOf(state);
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
    labelWith(state, options, bytes);
}

// Whole lines in one call, as the filter converts a block.
void convertWholeLines(benchmark::State& state, const std::string& text)
{
    const quorbit::ConvertOptions options = optionsOf(state);
    quorbit::ZibblyRandom random;
    quorbit::LineTransformer transformer(random);
    std::string out(text.size() + quorbit::LineTransformer::TargetSlack, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(transformer.convertLines(text, options, out.data()));
        benchmark::ClobberMemory();
    }
    labelWith(state, options, text.size());
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::istringstream kinds(QUORBIT_CORPUS_KINDS);
    for (std::string kind; std::getline(kinds, kind, ',');) {
        const std::vector<std::string> lines = readLines(kind);
        benchmark::RegisterBenchmark(("BM_Convert/" + kind).c_str(),
                                     [lines](benchmark::State& state) { convertLineByLine(state, lines); })
            ->DenseRange(0, 7);
        benchmark::RegisterBenchmark(("BM_ConvertWholeLines/" + kind).c_str(),
                                     [text = joined(lines)](benchmark::State& state) { convertWholeLines(state, text); })
            ->DenseRange(0, 7);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
