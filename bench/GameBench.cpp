// Game figures: how fast a level simulates headless with the autopilot (ragdoll and all),
// and what the windowed game costs to start and to hold in memory.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bench/FigureReporter.h"
#include "bench/ProcessState.h"
#include "bench/VirtualDisplay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/physics/PhysicsWorld.h"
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
  double bulletSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    Application::SetDataFolder(data);
    PreferenceStore::ResetDefault();
    modules::saves::Saves::ResetForTests();
    // The data folder as the boot scene leaves it on a first launch, the consent saved:
    // the store exists, and the level's win saves as every win does (no level is the
    // first thing an installation saves; that first save is the start-up figures').
    modules::saves::Saves::PrivacyPolicy().SetValue(1);
    (void)PreferenceStore::Default().Save();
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
      if (const PhysicsWorld* world = engine.GetSubsystem<PhysicsWorld>()) bulletSeconds += world->SimulationSeconds();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  PreferenceStore::ResetDefault();
  modules::saves::Saves::ResetForTests();
  std::filesystem::remove_all(data);
  // Scaled to a 30 s level, the figure the aim is set for.
  if (gameSeconds <= 0.0) return;
  ReportFigure(state, "game-headless-level-ms", "ms", wallMs * 30.0 / gameSeconds);
  // Bullet's own stepping of the level's bodies (the same bodies, joints, settings and
  // steps, timed inside the run): what a program of raw Bullet calls would cost at least.
  const double rawMs = bulletSeconds * 1000.0 * 30.0 / gameSeconds;
  ReportFigure(state, "game-level-raw-physics-ms", "ms", rawMs);
  if (rawMs > 0.0) ReportFigure(state, "game-level-vs-raw-physics-ratio", "x", wallMs / (bulletSeconds * 1000.0));
}

/// The game binary the process figures run: the one built with the benchmarks, or the
/// one SALTO_BENCH_GAME names (to compare two builds on the same machine).
std::string GameBinary() {
  const char* other = std::getenv("SALTO_BENCH_GAME");
  return other != nullptr && *other != '\0' ? other : SALTO_BINARY;
}

/// What one run of the game binary printed, how long it took and its peak memory.
struct ChildRun {
  std::string output;
  double wallMs = 0.0;
  long peakKilobytes = 0;
};

/// The high-water mark of a process's memory since it exec'd (VmHWM), in kB; 0 when it
/// cannot be read (no /proc, or the process is gone).
long HighWaterKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

/// Runs `argv` (the game binary, or a tool that runs it) to its end; false when it could
/// not start or did not exit with status 0. Its error stream is dropped (a driver's chatter).
bool RunChild(const std::vector<std::string>& argv, ChildRun& run) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  // Its peak memory is read from /proc while it runs: the rusage of a forked child also
  // counts the pages it shared with this process until its exec, and after the larger
  // benchmarks this process is bigger than a level of the game. The last reading is the
  // high-water mark of the game's own memory (it only grows until the process ends).
  long highWater = 0;
  char buffer[4096];
  for (;;) {
    pollfd ready{fds[0], POLLIN, 0};
    const int events = poll(&ready, 1, 2);
    if (const long kilobytes = HighWaterKilobytes(pid); kilobytes > 0) highWater = kilobytes;
    if (events < 0 && errno == EINTR) continue;
    if (events < 0) break;
    if (events == 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = highWater > 0 ? highWater : usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The median of a few samples.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

/// Runs the windowed binary for a few frames; returns what it printed and its peak memory.
bool RunWindowed(std::string& output, long& peakKilobytes) {
  const auto data = std::filesystem::temp_directory_path() / "salto-bench-window";
  std::filesystem::remove_all(data);
  ChildRun run;
  const bool ok = RunChild({GameBinary(), "--frames", "120", "--data-dir", data.string()}, run);
  output = std::move(run.output);
  peakKilobytes = run.peakKilobytes;
  std::filesystem::remove_all(data);
  return ok;
}


/// A scratch data folder of the benchmark's own, removed when done.
struct ScratchFolder {
  std::filesystem::path path;
  explicit ScratchFolder(const char* name) : path(std::filesystem::temp_directory_path() / name) {
    std::filesystem::remove_all(path);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

/// The headless game as a process: start-up to the end of its first frame (the process
/// starts, reads the build, opens the store, loads the boot scene, runs one frame and
/// exits), with a data folder from an earlier run and with a fresh one (a first launch);
/// and the peak memory of one level played by the autopilot.
void HeadlessProcess(benchmark::State& state) {
  ScratchFolder data("salto-bench-headless");
  const std::vector<std::string> oneFrame = {GameBinary(), "--headless", "--frames", "1", "--data-dir",
                                             data.path.string()};
  std::vector<double> existing, fresh;
  long peakKilobytes = 0;
  for (auto _ : state) {
    ChildRun run;
    std::filesystem::remove_all(data.path);
    if (!RunChild(oneFrame, run)) {
      state.SkipWithError("the headless game did not run");
      return;
    }
    fresh.push_back(run.wallMs);
    ChildRun again;
    if (!RunChild(oneFrame, again)) {
      state.SkipWithError("the headless game did not run a second time");
      return;
    }
    existing.push_back(again.wallMs);
  }
  std::filesystem::remove_all(data.path);
  ChildRun level;
  if (!RunChild({GameBinary(), "--headless", "--autoplay", "--scene", std::to_string(kLevelIndex), "--levels", "1",
                 "--data-dir", data.path.string()},
                level) ||
      level.output.find(": won in ") == std::string::npos) {
    state.SkipWithError("the autopilot did not win the level headless");
    return;
  }
  peakKilobytes = level.peakKilobytes;
  ReportFigure(state, "game-startup-headless-ms", "ms", Median(existing));
  ReportFigure(state, "game-startup-headless-ms-fresh-data", "ms", Median(fresh));
  ReportFigure(state, "game-peak-rss-mb-headless", "MB", static_cast<double>(peakKilobytes) / 1024.0);
}

/// Instructions per frame of one level played headless by the autopilot, counted
/// exactly by callgrind inside Engine::RunFrame only (start-up and exit are not
/// counted). The CPU's own counter is not offered on every machine (virtual ones);
/// callgrind's count is the same everywhere.
void InstructionsPerFrame(benchmark::State& state) {
  ScratchFolder data("salto-bench-callgrind");
  const std::filesystem::path out = data.path / "callgrind.out";
  for (auto _ : state) {
    std::filesystem::remove_all(data.path);
    std::filesystem::create_directories(data.path);
    ChildRun run;
    if (!RunChild({"valgrind", "--tool=callgrind", "--collect-atstart=no", "--toggle-collect=salto::Engine::RunFrame*",
                   "--callgrind-out-file=" + out.string(), GameBinary(), "--headless", "--autoplay", "--scene",
                   std::to_string(kLevelIndex), "--levels", "1", "--data-dir", (data.path / "data").string()},
                  run)) {
      state.SkipWithError("callgrind did not run the game (is valgrind installed? scripts/setup)");
      return;
    }
    std::smatch frames;
    if (!std::regex_search(run.output, frames, std::regex("ran ([0-9]+) frames"))) {
      state.SkipWithError("the game did not report its frames");
      return;
    }
    std::ifstream in(out);
    std::string line;
    double total = -1.0;
    while (std::getline(in, line)) {
      if (line.rfind("totals: ", 0) == 0 || line.rfind("summary: ", 0) == 0) total = std::stod(line.substr(line.find(' ') + 1));
    }
    if (total < 0.0) {
      state.SkipWithError("callgrind wrote no totals");
      return;
    }
    ReportFigure(state, "game-instructions-per-frame", "instructions", total / std::stod(frames[1]));
  }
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
BENCHMARK(HeadlessProcess)->Iterations(11)->Unit(benchmark::kMillisecond);
BENCHMARK(InstructionsPerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace salto::bench
