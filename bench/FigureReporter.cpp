#include "bench/FigureReporter.h"

#include <cstdio>

namespace salto::bench {

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) {
      std::printf("%s: failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
      continue;
    }
    for (const auto& [name, counter] : run.counters) {
      if (name.rfind("figure:", 0) != 0) continue;
      const std::size_t colon = name.rfind(':');
      const std::string figure = name.substr(7, colon - 7);
      const std::string unit = name.substr(colon + 1);
      std::printf("%s: %.4g %s\n", figure.c_str(), counter.value, unit.c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace salto::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  salto::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
