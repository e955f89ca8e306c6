/*
 * Times repeated loads of one scene on the steady clock and returns their mean. The source lists
 * just that scene, so index 0 names it, and it is declared before the engine that keeps a pointer
 * to it. The asset cache is cleared before the first load and on each way out, but not explicitly
 * between loads.
 */
#include "bench/SceneLoadTiming.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/scene/Engine.h"

namespace salto::bench {

std::optional<double> MeanSceneLoadNanoseconds(benchmark::State& state, const std::filesystem::path& folder,
                                               const std::string& scene) {
  Application::SetAssetsFolder(folder);
  AssetCache::Clear();
  FileSceneSource source(std::vector<std::string>{scene});
  Engine engine;
  engine.SetSceneSource(&source);
  std::chrono::nanoseconds spent{0};
  std::int64_t loads = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Result<Scene*> loaded = engine.LoadSceneNow(SceneKey::ByIndex(0), LoadMode::Single);
    spent += std::chrono::steady_clock::now() - start;
    ++loads;
    if (!loaded) {
      state.SkipWithError(loaded.GetError().ToString().c_str());
      AssetCache::Clear();
      return std::nullopt;
    }
    state.PauseTiming();
    engine.UnloadSceneNow(loaded.Value());
    state.ResumeTiming();
  }
  AssetCache::Clear();
  // Guards the division when the loop never ran.
  if (loads == 0) return std::nullopt;
  return static_cast<double>(spent.count()) / static_cast<double>(loads);
}

}  // namespace salto::bench
