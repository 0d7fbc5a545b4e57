// Benchmarks run only when T10_BENCHMARK is set; each prints its time
// against the line's own time plus the pauses the link mandates.
#pragma once
#include <cstdio>
#include <QtGlobal>

inline bool BenchmarkWanted() { return qEnvironmentVariableIsSet("T10_BENCHMARK"); }

#define T10_BENCHMARK_ONLY() \
    if (!BenchmarkWanted()) GTEST_SKIP() << "set T10_BENCHMARK=1 to run the benchmark"

// One line of a benchmark's report: what ran, on which line, its time and the ratio.
inline void PrintLineRatio(const char *what, const char *line, int sends, long long bytesOut, long long bytesIn,
                           double ms, double lineMs, double pausesMs)
{
    std::printf("%-22s %-18s %3d sends, %5lld B out, %5lld B in: %7.0f ms; line %6.0f ms + pauses %6.0f ms = %6.0f ms, "
                "ratio %.3f\n",
                what, line, sends, bytesOut, bytesIn, ms, lineMs, pausesMs, lineMs + pausesMs, ms / (lineMs + pausesMs));
    std::fflush(stdout);
}

// A figure of the run against a reference measured in the same run (reported, not asserted
// outside a benchmark run).
inline void PrintRatio(const char *what, double value, double reference, const char *unit)
{
    std::printf("%-40s %10.3f %s against reference %10.3f %s, ratio %.3f\n", what, value, unit, reference, unit,
                reference != 0 ? value / reference : 0.0);
    std::fflush(stdout);
}
