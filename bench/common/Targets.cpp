/*
 * Collects named figures while benchmarks run and judges them afterwards. Record adds samples to
 * one shared map, and RunAndPrint reads it once the benchmarks are done, printing lines in name
 * order.
 */
#include "bench/common/Targets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace benchtargets {

namespace {

struct Figure {
    double limit = 0;
    bool atLeast = false;
    std::vector<double> values;
};

std::map<std::string, Figure>& Figures() {
    static std::map<std::string, Figure> figures;
    return figures;
}

}  // namespace

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Rounds up without lifting a whole product: 0.05 of 30 samples is 1.5, so rank 2, while 1.0
    // of 30 stays 30. The clamp turns rank 0 into 1.
    const size_t rank = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void Record(const std::string& what, double value, double limit, bool atLeast) {
    Figure& f = Figures()[what];
    f.limit = limit;
    f.atLeast = atLeast;
    f.values.push_back(value);
}

int RunAndPrint(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    for (const auto& [what, f] : Figures()) {
        const double m = Median(f.values);
        if (f.limit == 0 && !f.atLeast) {  // nothing at all is the target: no ratio to give
            std::printf("%s: %.4g (target 0)%s\n", what.c_str(), m, m == 0 ? ", met" : "  MISSED");
            continue;
        }
        // Inverted for a floor, so 1 or less meets either kind: floor 60 with median 80 gives
        // 0.75, ceiling 300 with median 330 gives 1.1.
        const double ratio = f.atLeast ? f.limit / m : m / f.limit;
        std::printf("%s: %.4g (target %s %g), ratio %.3f%s\n", what.c_str(), m, f.atLeast ? ">=" : "<=", f.limit, ratio,
                    ratio <= 1 ? "" : "  MISSED");
    }
    // A missed target is only printed; the exit code stays 0.
    return 0;
}

}  // namespace benchtargets
