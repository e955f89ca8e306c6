// Preference store figures: the long kill loop (10,000 SIGKILLs of a process that saves
// the progress; the count of starts that lost a completed save or found the store
// unreadable must be 0), and what one save of the progress costs with the syncs it makes.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/FigureReporter.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/prefs/KillLoop.h"

namespace salto::bench {
namespace {

/// A fresh folder under the system's temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salto-bench-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) _path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

void PrefsKillLoop(benchmark::State& state) {
  // SALTO_KILL_LOOP_KILLS shortens the loop for a quick look; the figure is for 10,000.
  const char* override = std::getenv("SALTO_KILL_LOOP_KILLS");
  const int kills = override != nullptr ? std::atoi(override) : 10000;
  test::KillLoopResult result;
  for (auto _ : state) {
    ScratchFolder folder;
    if (folder.Path().empty()) {
      state.SkipWithError("cannot make a temporary folder");
      return;
    }
    result = test::RunKillLoop(folder.Path(), {.kills = kills, .seed = 20250611, .maxDelayMicros = 15000});
  }
  if (result.harnessFailed) {
    state.SkipWithError(("the kill loop could not run: " + result.firstProblem).c_str());
    return;
  }
  if (!result.firstProblem.empty()) std::fprintf(stderr, "prefs kill loop: %s\n", result.firstProblem.c_str());
  ReportFigure(state, "prefs-kill-loop-lost", "stores", result.Problems());
  ReportFigure(state, "prefs-kill-loop-kills", "kills", result.kills);
  ReportFigure(state, "prefs-kill-loop-kills-in-a-save", "kills", result.killedInSave);
}

void PrefsSaveProgress(benchmark::State& state) {
  ScratchFolder folder;
  PreferenceStore store(folder.Path() / PreferenceStore::kFileName);
  int n = 0;
  std::chrono::nanoseconds spent{0};
  for (auto _ : state) {
    ++n;
    store.SetInt("Level", n);
    store.SetInt("SoftCurrency", n * 10);
    store.SetString("CurrentApplicationVersion", test::KillLoopText(n));
    const auto start = std::chrono::steady_clock::now();
    if (!store.Save()) state.SkipWithError("a save failed");
    spent += std::chrono::steady_clock::now() - start;
  }
  ReportFigure(state, "prefs-save-progress-ms", "ms",
               std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(n));
}

}  // namespace

BENCHMARK(PrefsKillLoop)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(PrefsSaveProgress)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace salto::bench
