#pragma once

// Tests that run once for each kernel set this processor has, in one
// process: the portable set on every machine, and each faster one beside
// it. A suite parameterised on EveryKernelSet::Param has the set in use for
// each of its tests, and INSTANTIATE_TEST_SUITE_P(Kernels, Suite,
// everyKernelSet(), kernelSetName) names the instances after the sets.

#include "kernels/KernelSet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorbit::kernels {

// A set prints as its name in test reports.
inline void PrintTo(const KernelSet* set, std::ostream* os)
{
    *os << set->name;
}

} // namespace quorbit::kernels

namespace kernel_sets {

using quorbit::kernels::KernelSet;

inline auto everyKernelSet()
{
    const auto sets = quorbit::kernels::availableKernelSets();
    return testing::ValuesIn(std::vector<const KernelSet*>(sets.begin(), sets.end()));
}

inline std::string kernelSetName(const testing::TestParamInfo<const KernelSet*>& info)
{
    return std::string(info.param->name);
}

// Uses a set for as long as it lives, then the fastest again.
class UsedKernels
{
public:
    explicit UsedKernels(const KernelSet& set) { EXPECT_TRUE(quorbit::kernels::useKernels(set.name)); }
    ~UsedKernels() { quorbit::kernels::useKernels(quorbit::kernels::availableKernelSets().front()->name); }
    UsedKernels(const UsedKernels&) = delete;
    UsedKernels& operator=(const UsedKernels&) = delete;
};

} // namespace kernel_sets
