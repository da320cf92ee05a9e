#include "KernelSet.h"

#include "KernelEntries.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#if QUORBIT_KERNELS_SSSE3
#include <cpuid.h>
#endif

namespace quorbit::kernels {

namespace {

constexpr KernelSet Portable {"portable", portable::caseFlipsAhead, portable::casePass, portable::reverseWords,
                               portable::findLineFeeds, portable::dropLineEndReturns,
                               portable::addLineEndReturns};
#if QUORBIT_KERNELS_SSSE3
constexpr KernelSet Ssse3 {"ssse3", ssse3::caseFlipsAhead, ssse3::casePass, ssse3::reverseWords,
                            ssse3::findLineFeeds, ssse3::dropLineEndReturns, ssse3::addLineEndReturns};
#endif

// The one place that asks the processor what it has.
struct Candidate
{
    const KernelSet* set;
    bool (*runsHere)();
};

bool always()
{
    return true;
}

#if QUORBIT_KERNELS_SSSE3
// One question of the processor: the probe behind __builtin_cpu_supports
// asks it a dozen at every start, and on a virtual machine each question
// is a trip to the hypervisor.
bool hasSsse3()
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}
#endif

// In priority order, the portable set last.
constexpr std::array Candidates = {
#if QUORBIT_KERNELS_SSSE3
    Candidate {&Ssse3, hasSsse3},
#endif
    Candidate {&Portable, always},
};

struct Available
{
    std::array<const KernelSet*, Candidates.size()> sets {};
    std::size_t count = 0;
};

const Available& available()
{
    static const Available found = [] {
        Available sets;
        for (const Candidate& candidate : Candidates) {
            if (candidate.runsHere())
                sets.sets[sets.count++] = candidate.set;
        }
        return sets;
    }();
    return found;
}

const KernelSet* findAvailable(std::string_view name)
{
    for (const KernelSet* set : availableKernelSets()) {
        if (set->name == name)
            return set;
    }
    return nullptr;
}

// The fastest set, or the one QUORBIT_KERNELS names; a name this processor
// has no set of is said on standard error, once, and the fastest used.
const KernelSet* firstChoice()
{
    const KernelSet* fastest = availableKernelSets().front();
    const char* asked = std::getenv("QUORBIT_KERNELS");
    if (asked == nullptr || *asked == '\0')
        return fastest;
    if (const KernelSet* set = findAvailable(asked))
        return set;
    std::fprintf(stderr, "quorbit: QUORBIT_KERNELS=%s: no such kernel set on this processor; using %s\n", asked,
                 std::string(fastest->name).c_str());
    return fastest;
}

} // namespace

namespace detail {

std::atomic<const KernelSet*> active {nullptr};

const KernelSet& chooseKernels()
{
    static const KernelSet* const first = firstChoice();
    const KernelSet* none = nullptr;
    active.compare_exchange_strong(none, first, std::memory_order_acq_rel); // unless useKernels() chose
    return *active.load(std::memory_order_acquire);
}

} // namespace detail

std::span<const KernelSet* const> availableKernelSets()
{
    const Available& sets = available();
    return {sets.sets.data(), sets.count};
}

bool useKernels(std::string_view name)
{
    const KernelSet* set = findAvailable(name);
    if (set == nullptr)
        return false;
    detail::chooseKernels(); // so that a first use later keeps this choice
    detail::active.store(set, std::memory_order_release);
    return true;
}

} // namespace quorbit::kernels
