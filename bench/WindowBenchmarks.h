#pragma once

#include "platform/TApplication.h"

#include <benchmark/benchmark.h>

// Runs the benchmarks of the window as the program runs it, on Qt's
// offscreen platform unless another is asked for.
inline int runWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
