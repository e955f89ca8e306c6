// Preference store figures: the long kill loop (10,000 SIGKILLs of a process that saves
// the progress; the count of starts that lost a completed save or found the store
// unreadable must be 0), what one save of the progress costs with the syncs it makes,
// how many disk syncs the game's own saves make (counted through the store's VFS: a
// first launch, and each won level), and how often stored progress went backwards when
// the store was busy or unreadable at the start or a second copy ran (must be 0).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FigureReporter.h"
#include "bench/ProcessState.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "modules/saves/FrameSaves.h"
#include "modules/saves/Saves.h"
#include "registration/Registration.h"
#include "tests/support/prefs/FaultyVfs.h"
#include "tests/support/prefs/KillLoop.h"
#include "tests/support/prefs/ProgressLoss.h"
#include "tools/autopilot/Autopilot.h"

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

/// The syncs of one start of the game on `data`, as the binary runs it headless: the
/// folder claimed, the store opened, the registry read, the boot scene, the autopilot.
struct LaunchSyncs {
  int untilFirstLevel = 0;          ///< from the start until the first level's start screen
  std::vector<int> inWinFrames;     ///< per win: the syncs of the frame in which the level counter went up
  int played = 0;                   ///< syncs from the first level's start until the quit began
  int atQuit = 0;                   ///< syncs of the quit (the store closes)
};

bool FirstLevelLoaded(const Engine& engine) {
  for (const Scene* scene : engine.LoadedScenes()) {
    if (scene->BuildIndex() >= 1) return true;
  }
  return false;
}

LaunchSyncs Launch(FileSceneSource& source, test::FaultyVfs& disk, int levels) {
  LaunchSyncs syncs;
  using modules::saves::Saves;
  disk.ResetCounts();
  Application::ClearQuitRequest();
  {
    autopilot::Autopilot pilot(autopilot::Mode::Play, levels);
    Engine engine;
    engine.SetSceneSource(&source);
    engine.AddSubsystem<Input>().SetSource(&pilot);
    engine.AddSubsystem<RenderSystem>().SetGatherWithoutDevice(false);
    engine.AddSubsystem<AudioSystem>(false);
    engine.AddSubsystem<modules::saves::FrameSaves>();
    static_cast<void>(PreferenceStore::ClaimDataFolder());
    PreferenceStore::Default().RetryRead();
    static_cast<void>(Saves::LevelComplete().Value());
    static_cast<void>(engine.LoadSceneNow(SceneKey::ByIndex(0), LoadMode::Single));
    constexpr float kStep = 1.0f / 60.0f;
    int frame = 0;
    for (; frame < 60 * 60 && !FirstLevelLoaded(engine); ++frame) engine.RunFrame(kStep);
    for (int i = 0; i < 30; ++i, ++frame) engine.RunFrame(kStep);  // its start screen shows
    syncs.untilFirstLevel = disk.Count(test::FileOp::Sync);
    for (; frame < 60 * 60 * levels && !Application::QuitRequested(); ++frame) {
      const int levelBefore = Saves::LevelComplete().Value();
      const int syncsBefore = disk.Count(test::FileOp::Sync);
      engine.RunFrame(kStep);
      if (Saves::LevelComplete().Value() != levelBefore) {
        syncs.inWinFrames.push_back(disk.Count(test::FileOp::Sync) - syncsBefore);
      }
    }
    syncs.played = disk.Count(test::FileOp::Sync) - syncs.untilFirstLevel;
  }
  const int beforeQuit = disk.Count(test::FileOp::Sync);
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
  syncs.atQuit = disk.Count(test::FileOp::Sync) - beforeQuit;
  return syncs;
}

void PrefsGameSyncs(benchmark::State& state) {
  const ScopedProcessState restore;  // the data folder, the log's echo, the autopilot's quit
  Log::SetEchoToStderr(false);
  registration::RegisterAllComponents();
  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
  if (!source || source.Value()->SceneCount() < 2) {
    state.SkipWithError("the build holds no level to play");
    return;
  }
  constexpr int kLevels = 3;
  LaunchSyncs first;
  LaunchSyncs second;
  for (auto _ : state) {
    ScratchFolder folder;
    Application::SetDataFolder(folder.Path());
    modules::saves::Saves::ResetForTests();
    PreferenceStore::ResetDefault();
    {
      // Registered as the default VFS: every file operation of the game's store passes it.
      test::FaultyVfs disk("salto-bench-sync-counter", true);
      first = Launch(*source.Value(), disk, 0);  // quits at the first level's start screen
      second = Launch(*source.Value(), disk, kLevels);
    }
  }
  // A first launch: the boot scene, the consent, the first level's start screen, quit.
  ReportFigure(state, "prefs-syncs-first-launch", "syncs", first.untilFirstLevel + first.atQuit);
  const std::vector<int>& wins = second.inWinFrames;
  if (wins.size() < 2) {
    state.SkipWithError("the autopilot won fewer than two levels");
    return;
  }
  // The commit a win makes (the level counter and the coins, in the frame of the win),
  // once the session has saved: the first save of a session also syncs the log's header.
  int later = 0;
  for (std::size_t i = 1; i < wins.size(); ++i) later += wins[i];
  ReportFigure(state, "prefs-syncs-per-won-level", "syncs", static_cast<double>(later) / static_cast<double>(wins.size() - 1));
  ReportFigure(state, "prefs-syncs-first-save-of-a-session", "syncs", wins.front());
  // Everything a level costs, the first save and the reward button's saves included.
  ReportFigure(state, "prefs-syncs-per-level-played", "syncs",
               static_cast<double>(second.played) / static_cast<double>(wins.size()));
  ReportFigure(state, "prefs-syncs-at-quit", "syncs", second.atQuit);
}

void ReliabilityProgressLost(benchmark::State& state) {
  const ScopedProcessState restore;
  Log::SetEchoToStderr(false);
  int lost = 0;
  int problems = 0;
  std::string first;
  for (auto _ : state) {
    for (const test::ProgressCase which :
         {test::ProgressCase::BusyStore, test::ProgressCase::UnreadableStore, test::ProgressCase::TwoCopies}) {
      ScratchFolder folder;
      const test::ProgressLossResult result = test::RunProgressLoss(folder.Path(), which, 100, 20261226);
      lost += result.wentBack;
      problems += result.Problems();
      if (first.empty()) first = result.firstProblem;
      std::string name = test::ProgressCaseName(which);
      std::replace(name.begin(), name.end(), ' ', '-');
      ReportFigure(state, "reliability-progress-lost-" + name, "runs", result.wentBack);
    }
  }
  if (!first.empty()) std::fprintf(stderr, "progress loss: %s\n", first.c_str());
  // Runs (of 300: 100 per case) that ended with a counter or the coins below what was stored.
  ReportFigure(state, "reliability-progress-lost", "runs", lost);
  ReportFigure(state, "reliability-progress-problems", "runs", problems);
}

}  // namespace

BENCHMARK(PrefsKillLoop)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(PrefsSaveProgress)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(PrefsGameSyncs)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ReliabilityProgressLost)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace salto::bench
