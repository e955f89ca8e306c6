// Engine core figures: the cost of the per-frame dispatch, and of loading a scene file.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bench/FigureReporter.h"
#include "bench/ProcessState.h"
#include "bench/SceneLoadTiming.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto::bench {
namespace {

/// The smallest useful per-frame component: it does one thing each frame.
class Ticker final : public Component {
  SALTO_COMPONENT(Ticker)

 public:
  // Makes step settable from scene files by its key, which the ramp prefab and its overrides below
  // rely on; total stays out of reach of them.
  static void Reflect(FieldBuilder<Component>& f) { f.Add("step", &Ticker::step); }
  void OnUpdate() override { total += step; }
  float step = 1.0f;
  float total = 0.0f;
};

// Sums the wall time of RunFrame alone over the loop and divides by frames times components, so
// the cost of building the scene stays out of the figure.
void FrameOverheadPerComponent(benchmark::State& state) {
  constexpr int kComponents = 1000;
  Engine engine;
  Scene* scene = engine.AttachScene(std::make_unique<Scene>("bench", -1), LoadMode::Single);
  for (int i = 0; i < kComponents; ++i) scene->CreateObject("T")->AddComponent<Ticker>();
  // With a fixed step of 1 s against frames of 1/60 s, a physics step falls due in only about one
  // frame in sixty, so the figure is mostly the per-frame dispatch.
  engine.GetTime().fixedDeltaTime = 1.0f;
  // One untimed frame keeps first-frame work out of the sum.
  engine.RunFrame(1.0f / 60.0f);
  std::chrono::nanoseconds spent{0};
  std::int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.RunFrame(1.0f / 60.0f);
    spent += std::chrono::steady_clock::now() - start;
    ++frames;
  }
  ReportFigure(state, "core-frame-overhead-ns-per-component", "ns",
               static_cast<double>(spent.count()) / static_cast<double>(frames * kComponents));
}

/// Writes a 500-object scene of prefab instances (100 ramps of five objects each).
std::filesystem::path WriteBigScene(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "prefabs");
  std::filesystem::create_directories(folder / "scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything loads it.
  std::ofstream(folder / "prefabs/ramp.json") << R"({
    "name": "Ramp", "components": [{"Ticker": {"step": 2}}],
    "children": [
      {"name": "Source", "position": [0, 0, 0]},
      {"name": "High", "position": [0, 4, 10], "components": [{"Ticker": {}}]},
      {"name": "Destination", "position": [0, -2, 20]},
      {"name": "Body", "components": [{"Ticker": {"step": 0.5}}]}
    ]})";
  std::string objects;
  for (int i = 0; i < 100; ++i) {
    // Each instance overrides a component of its root and the position of a child, so loading
    // covers overrides as well as plain instancing. Ramp3 sits at z = 75 with a step of 3.
    objects += fmt::format(
        R"({}{{"prefab": "prefabs/ramp.json", "name": "Ramp{}", "position": [0, 0, {}],
            "override": {{"Ticker": {{"step": {}}}, "High": {{"position": [0, 5, 10]}}}}}})",
        i == 0 ? "" : ",\n", i, i * 25, i);
  }
  const auto path = folder / "scenes/big.json";
  std::ofstream(path) << R"({"scene": "big", "objects": [)" << objects << "]}";
  return path;
}

void SceneLoad500Objects(benchmark::State& state) {
  ScopedProcessState restore;  // the assets folder points at the scratch scene meanwhile
  const auto folder = std::filesystem::temp_directory_path() / "salto-bench-scene";
  WriteBigScene(folder);
  // An empty result reports no figure, yet the scratch folder is still removed below. Nanoseconds
  // become milliseconds: 2,500,000 gives 2.5.
  if (const auto nanoseconds = MeanSceneLoadNanoseconds(state, folder, "scenes/big.json")) {
    ReportFigure(state, "core-scene-load-ms-500-objects", "ms", *nanoseconds / 1e6);
  }
  std::filesystem::remove_all(folder);
}

// The static instance registers the components before main runs, so the Ticker entries in the
// scene files can be resolved by name.
struct Registration {
  Registration() {
    RegisterEngineComponents();
    ComponentRegistry::Register<Ticker>();
  }
} registration;

}  // namespace

BENCHMARK(FrameOverheadPerComponent)->MinTime(1.0);
BENCHMARK(SceneLoad500Objects)->MinTime(1.0);

}  // namespace salto::bench
