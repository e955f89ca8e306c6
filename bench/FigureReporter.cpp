/*
 * Runs the registered benchmarks inside a scratch data folder and prints their figures to standard
 * output. After each report the process state is compared with the one taken when the reporter was
 * built; a difference is printed and undone, and makes main return 1.
 */
#include "bench/FigureReporter.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"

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
      // The prefix is 7 characters and the last colon starts the unit:
      // "figure:core-frame-overhead-ns-per-component:ns" splits into the name and "ns".
      const std::string figure = name.substr(7, colon - 7);
      const std::string unit = name.substr(colon + 1);
      std::printf("%s: %.4g %s\n", figure.c_str(), counter.value, unit.c_str());
    }
  }
  if (const std::string changed = _before.Difference(ProcessState::Take()); !changed.empty()) {
    std::printf("%s: failed: left the process changed: %s\n",
                runs.empty() ? "benchmark" : runs.front().benchmark_name().c_str(), changed.c_str());
    _leaked = true;
    // Restoring keeps one benchmark's change from being blamed on the next.
    _before.Restore();
  }
  std::fflush(stdout);
}

}  // namespace salto::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A private data folder for the whole run: no benchmark touches the user's own.
  std::string pattern = (std::filesystem::temp_directory_path() / "salto-bench-data-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real path from here on.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("salto_bench: cannot make a scratch data folder");
    return 1;
  }
  salto::Application::SetDataFolder(pattern);
  bool failed = false;
  {
    // Built after the data folder is set, as its baseline is taken on construction.
    salto::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failed = reporter.LeftStateChanged();
  }
  benchmark::Shutdown();
  salto::PreferenceStore::ResetDefault();
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  return failed ? 1 : 0;
}
