// Target lines: printed after a benchmark program's table, one per figure that has a target,
// with the median of its repetitions and its share of the budget (at most 1 meets it).
// bench/run.sh shows them under the table.
#pragma once

#include <string>
#include <vector>

namespace benchtargets {

/// The median of the samples (0 when there are none).
double Median(std::vector<double> v);
/// The value at fraction q of the sorted samples (nearest rank).
double Quantile(std::vector<double> v, double q);

/// One repetition's figure. The benchmark recording it must run a fixed number of
/// iterations, or the trial runs would count too. atLeast: the target is a floor. A limit
/// of 0 (not a floor) asks for none at all: the line says met or missed.
void Record(const std::string& what, double value, double limit, bool atLeast = false);

/// Runs the benchmarks the command line asks for, then prints the target lines; the
/// program's main.
int RunAndPrint(int argc, char** argv);

}  // namespace benchtargets
