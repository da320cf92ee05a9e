// Throughput of the conversion core for every option combination, on each
// kind of text the filter is measured on: ASCII, accented Latin, Cyrillic,
// Chinese/Japanese/Korean, and emoji sequences among short ASCII words
// (a megabyte of each, made at build time by make_corpus.py).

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

} // namespace

int main(int argc, char** argv)
{
    std::istringstream kinds(QUORBIT_CORPUS_KINDS);
    for (std::string kind; std::getline(kinds, kind, ',');) {
        // Argument: bit 0 ZibblyCase, bit 1 Leet Text, bit 2 Backwards.
        benchmark::RegisterBenchmark(("BM_Convert/" + kind).c_str(),
                                     [lines = readLines(kind)](benchmark::State& state) { convertLines(state, lines); })
            ->DenseRange(0, 7);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
