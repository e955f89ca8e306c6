// Game figures: how fast a level simulates headless with the autopilot (ragdoll and all),
// and what the windowed game costs to start and to hold in memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "bench/FigureReporter.h"
#include "bench/ProcessState.h"
#include "bench/VirtualDisplay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "modules/saves/Saves.h"
#include "registration/Registration.h"
#include "tools/autopilot/Autopilot.h"

namespace salto::bench {
namespace {

/// The level the figures are taken on: the first level of the build.
constexpr int kLevelIndex = 1;

void HeadlessLevel(benchmark::State& state) {
  ScopedProcessState restore;  // the data folder, the log's echo and the level's quit request
  Log::SetEchoToStderr(false);
  registration::RegisterAllComponents();
  const auto data = std::filesystem::temp_directory_path() / "salto-bench-level";
  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
  if (!source || source.Value()->SceneCount() <= kLevelIndex) {
    state.SkipWithError("the build holds no level to play");
    return;
  }
  double wallMs = 0.0;
  double gameSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    Application::SetDataFolder(data);
    PreferenceStore::ResetDefault();
    modules::saves::Saves::ResetForTests();
    autopilot::Autopilot pilot(autopilot::Mode::Play, 1);
    Application::ClearQuitRequest();
    {
      Engine engine;
      engine.SetSceneSource(source.Value().get());
      engine.AddSubsystem<Input>().SetSource(&pilot);
      engine.AddSubsystem<RenderSystem>().SetGatherWithoutDevice(false);  // as the headless game
      engine.AddSubsystem<AudioSystem>(false);
      (void)engine.LoadSceneNow(SceneKey::ByIndex(kLevelIndex), LoadMode::Single);
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      for (int frame = 0; frame < 60 * 240 && !Application::QuitRequested(); ++frame) engine.RunFrame(1.0f / 60.0f);
      wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      gameSeconds += engine.GetTime().gameTime;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  PreferenceStore::ResetDefault();
  modules::saves::Saves::ResetForTests();
  std::filesystem::remove_all(data);
  // Scaled to a 30 s level, the figure the aim is set for.
  if (gameSeconds > 0.0) ReportFigure(state, "game-headless-level-ms", "ms", wallMs * 30.0 / gameSeconds);
}

/// Runs the windowed binary for a few frames; returns what it printed and its peak memory.
bool RunWindowed(std::string& output, long& peakKilobytes) {
  const auto data = std::filesystem::temp_directory_path() / "salto-bench-window";
  std::filesystem::remove_all(data);
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);  // the driver's chatter
    execl(SALTO_BINARY, SALTO_BINARY, "--frames", "120", "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  peakKilobytes = usage.ru_maxrss;
  std::filesystem::remove_all(data);
  return true;
}

void WindowedStartup(benchmark::State& state) {
  VirtualDisplay display;
  double firstFrameMs = 0.0;
  double peakMb = 0.0;
  int runs = 0;
  for (auto _ : state) {
    std::string output;
    long peak = 0;
    if (!RunWindowed(output, peak)) {
      state.SkipWithError("the windowed game did not run (no display?)");
      return;
    }
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("first frame after ([0-9.]+) ms"))) {
      state.SkipWithError("the game did not report its first frame");
      return;
    }
    firstFrameMs += std::stod(match[1]);
    peakMb = std::max(peakMb, static_cast<double>(peak) / 1024.0);
    ++runs;
  }
  ReportFigure(state, "game-startup-to-first-frame-ms", "ms", firstFrameMs / runs);
  ReportFigure(state, "game-peak-rss-mb", "MB", peakMb);
}

}  // namespace

BENCHMARK(HeadlessLevel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowedStartup)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace salto::bench
