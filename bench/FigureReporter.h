#pragma once
// Benchmarks report their figures as counters named "figure:<name>:<unit>"; the reporter
// prints each once as the line "<name>: <value> <unit>" that scripts/bench shows.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/ProcessState.h"

namespace salto::bench {

/// Sets the figure counter on a benchmark run (averaged over its iterations when asked).
inline void ReportFigure(benchmark::State& state, const std::string& name, const std::string& unit, double value,
                         bool perIteration = false) {
  state.counters["figure:" + name + ":" + unit] =
      benchmark::Counter(value, perIteration ? benchmark::Counter::kAvgIterations : benchmark::Counter::kDefaults);
}

/// Prints the figures; after each benchmark it also checks that the benchmark left the
/// process state as it found it, reports the benchmark as failed if not and puts the
/// state back for the ones after it.
class FigureReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override;
  /// True once a benchmark left the process state changed (a fault in the benchmark:
  /// the run exits non-zero; a benchmark that skips for want of a display does not).
  bool LeftStateChanged() const { return _leaked; }

 private:
  ProcessState _before = ProcessState::Take();
  bool _leaked = false;
};

}  // namespace salto::bench
