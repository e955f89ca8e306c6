#pragma once
// Benchmarks report their figures as counters named "figure:<name>:<unit>"; the reporter
// prints each once as the line "<name>: <value> <unit>" that scripts/bench shows.

#include <benchmark/benchmark.h>

#include <string>

namespace salto::bench {

/// Sets the figure counter on a benchmark run (averaged over its iterations when asked).
inline void ReportFigure(benchmark::State& state, const std::string& name, const std::string& unit, double value,
                         bool perIteration = false) {
  state.counters["figure:" + name + ":" + unit] =
      benchmark::Counter(value, perIteration ? benchmark::Counter::kAvgIterations : benchmark::Counter::kDefaults);
}

class FigureReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override;
};

}  // namespace salto::bench
