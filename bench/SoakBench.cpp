// The soak: many levels loaded, played by the autopilot and unloaded in one process.
// Resident memory after the first 100 levels must stay flat (figure soak-rss-growth-mb);
// SALTO_SOAK_LEVELS sets the count (default 1,000; the long run is 10,000).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
#include "modules/saves/Saves.h"
#include "registration/Registration.h"
#include "tools/autopilot/Autopilot.h"

namespace salto::bench {
namespace {

// The second field of statm is the resident size in pages, so it is scaled by the page size:
// 25,600 pages of 4,096 bytes are 100 MB. If the file cannot be read the result is 0.
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Soak(benchmark::State& state) {
  ScopedProcessState restore;  // the data folder, the log's echo and the level's quit request
  Log::SetEchoToStderr(false);
  registration::RegisterAllComponents();
  const char* count = std::getenv("SALTO_SOAK_LEVELS");
  // At least 101 levels, so that one is played after the sample at level 100. A setting of 50, or
  // text that is no number, also gives 101.
  const int levels = count != nullptr ? std::max(101, std::atoi(count)) : 1000;
  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
  // Scene 0 is never played, and with a single scene the modulo below would divide by zero.
  if (!source || source.Value()->SceneCount() < 2) {
    state.SkipWithError("the build holds no level to play");
    return;
  }
  const auto data = std::filesystem::temp_directory_path() / "salto-soak";
  std::filesystem::remove_all(data);
  Application::SetDataFolder(data);
  PreferenceStore::ResetDefault();
  modules::saves::Saves::ResetForTests();
  double afterHundred = 0.0;
  double atEnd = 0.0;
  for (auto _ : state) {
    Engine engine;
    engine.SetSceneSource(source.Value().get());
    Input& input = engine.AddSubsystem<Input>();
    engine.AddSubsystem<RenderSystem>().SetGatherWithoutDevice(false);  // as the headless game
    engine.AddSubsystem<AudioSystem>(false);
    for (int level = 0; level < levels; ++level) {
      autopilot::Autopilot pilot(autopilot::Mode::Play, 1);
      pilot.levelTimeLimit = 90.0;
      input.SetSource(&pilot);
      // A quit request left by the previous level would end the frame loop before its first frame.
      Application::ClearQuitRequest();
      // Cycles through the scenes after the first: with 4 scenes the indices run 1, 2, 3, 1.
      const int index = 1 + level % (source.Value()->SceneCount() - 1);
      (void)engine.LoadSceneNow(SceneKey::ByIndex(index), LoadMode::Single);
      // The cap of 7,200 frames is 120 simulated seconds, beyond the pilot's limit of 90, so a
      // level that never asks to quit still ends.
      for (int frame = 0; frame < 60 * 120 && !Application::QuitRequested(); ++frame) engine.RunFrame(1.0f / 60.0f);
      // The pilot dies with this pass of the loop, so the input must let go of its pointer first.
      input.SetSource(nullptr);
      if (level + 1 == 100) afterHundred = ResidentMegabytes();
    }
    atEnd = ResidentMegabytes();
  }
  PreferenceStore::ResetDefault();
  modules::saves::Saves::ResetForTests();
  std::filesystem::remove_all(data);
  ReportFigure(state, "soak-rss-growth-mb", "MB", atEnd - afterHundred);
  ReportFigure(state, "soak-levels", "levels", levels);
}

}  // namespace

// One iteration is already the whole run, so the count is fixed to keep the library from repeating
// it.
BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace salto::bench
