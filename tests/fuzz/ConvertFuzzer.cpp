// The first input byte picks the options and the seed, the rest is the line.
// Invariants:
// - no crash and no sanitizer report, whatever the bytes;
// - without Backwards the line keeps its length and its number of
//   characters, and every byte outside ASCII is kept;
// - Backwards keeps every byte but the line's last space;
// - Backwards twice gives the line back when it does not end in a space
//   and reversing its words keeps their user-perceived characters;
// - valid UTF-8 in, valid UTF-8 out;
// - the input's LF-ended lines (when it holds no CR) converted at once come
//   out as each converted alone;
// - under every kernel set the processor has, the line comes out as the
//   plain reference conversion gives it.

#include "../ReferenceConversion.h"
#include "LineTransformer.h"
#include "Utf8.h"
#include "kernels/KernelSet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace utf8 = quorbit::utf8;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(std::max<std::size_t>(1, utf8::sequenceLength(text)));
        ++count;
    }
    return count;
}

std::vector<std::string_view> clusters(std::string_view word)
{
    std::vector<std::size_t> ends;
    utf8::appendClusterEnds(word, ends);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        parts.push_back(word.substr(start, end - start));
        start = end;
    }
    return parts;
}

// Clusters can merge across a new neighbour (a lone combining mark, an odd
// run of flag letters), and then a second reversal cannot undo the first.
bool reversalKeepsClusters(std::string_view line)
{
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        auto parts = clusters(line.substr(start, end - start));
        std::reverse(parts.begin(), parts.end());
        std::string reversed;
        for (const auto part : parts)
            reversed += part;
        if (clusters(reversed) != parts)
            return false;
        start = end + 1;
    }
    return true;
}

// Every line of `text` (its LFs, and one more at its end, ending them)
// converted alone, and all of them in one call.
void checkWholeLines(std::string_view text, const quorbit::ConvertOptions& options, quorbit::LineTransformer& transformer)
{
    const std::string lines = std::string(text) + '\n';
    std::string expected;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        transformer.appendProcessedLine(std::string_view(lines).substr(start, end - start), options, expected);
        expected += '\n';
        start = end + 1;
    }
    std::string result(lines.size() + quorbit::LineTransformer::TargetSlack, '\0');
    result.resize(transformer.convertLines(lines, options, result.data()));
    check(result == expected);
}

// `lines`, which end with an LF, without the CR of each CR LF; nothing
// when a CR stands alone.
std::optional<std::string> withoutLineEndReturns(std::string_view lines)
{
    std::string kept;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (lines[at] != '\r')
            kept += lines[at];
        else if (at + 1 == lines.size() || lines[at + 1] != '\n')
            return std::nullopt;
    }
    return kept;
}

// `lines` with a CR before each LF.
std::string withLineEndReturns(std::string_view lines)
{
    std::string added;
    for (const char byte : lines) {
        if (byte == '\n')
            added += '\r';
        added += byte;
    }
    return added;
}

// Every kernel set drops the CRs of `text`'s CR LFs (an LF added at its end)
// as the plain walk above does, and adds a CR before each LF as the other
// does.
void checkLineEndReturns(std::string_view text)
{
    const std::string lines = std::string(text) + '\n';
    const std::optional<std::string> expected = withoutLineEndReturns(lines);
    const std::string expectedAdded = withLineEndReturns(lines);
    std::string out(2 * lines.size() + quorbit::LineTransformer::TargetSlack, '\0');
    for (const quorbit::kernels::KernelSet* set : quorbit::kernels::availableKernelSets()) {
        const std::optional<std::size_t> copied = set->dropLineEndReturns(lines, out.data());
        check(copied.has_value() == expected.has_value());
        if (copied)
            check(std::string_view(out.data(), *copied) == *expected);
        const std::size_t added = set->addLineEndReturns(lines, out.data());
        check(std::string_view(out.data(), added) == expectedAdded);
    }
}

std::string sortedBytes(std::string_view text)
{
    std::string bytes(text);
    std::sort(bytes.begin(), bytes.end());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    const quorbit::ConvertOptions options{(control & 1) != 0, (control & 2) != 0, (control & 4) != 0};
    const std::uint32_t seed = control >> 3;

    quorbit::ZibblyRandom random([seed] { return seed; });
    quorbit::LineTransformer transformer(random);
    const std::string expected = reference::convert(line, options, random);
    for (const quorbit::kernels::KernelSet* set : quorbit::kernels::availableKernelSets()) {
        quorbit::kernels::useKernels(set->name);
        check(transformer.processLine(line, options) == expected);
    }
    quorbit::kernels::useKernels(quorbit::kernels::availableKernelSets().front()->name);
    const std::string& result = expected;

    if (utf8::isValid(line))
        check(utf8::isValid(result));
    if (line.find('\r') == std::string_view::npos)
        checkWholeLines(line, options, transformer);
    checkLineEndReturns(line);

    if (!options.backwards) {
        check(result.size() == line.size());
        check(characterCount(result) == characterCount(line));
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (static_cast<unsigned char>(line[i]) >= 0x80)
                check(result[i] == line[i]);
        }
        return 0;
    }

    const quorbit::ConvertOptions backwardsOnly{false, false, true};
    const std::string reversed = transformer.processLine(line, backwardsOnly);
    const bool endsInSpace = !line.empty() && line.back() == ' ';
    check(sortedBytes(reversed) == sortedBytes(endsInSpace ? line.substr(0, line.size() - 1) : line));
    if (!endsInSpace && reversalKeepsClusters(line))
        check(transformer.processLine(reversed, backwardsOnly) == line);
    return 0;
}
