// Character figures: what one animated girl costs per frame, playing her run cycle and
// while cross-fading between two poses all the time, and what her active ragdoll adds per
// physics step.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FigureReporter.h"
#include "engine/character/ActiveRagdoll.h"
#include "engine/character/Animator.h"
#include "engine/character/CharacterComponents.h"
#include "engine/core/Log.h"
#include "engine/io/AssetCache.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::bench {
namespace {

constexpr int kCharacters = 100;

/// A scene of girls standing in rows, each with her own Animator on the shipped controller.
std::string CrowdScene() {
  std::string objects;
  for (int i = 0; i < kCharacters; ++i) {
    objects += fmt::format(
        R"({}{{"prefab": "characters/girl_skeleton.json", "name": "Girl{}", "position": [{}, 0, {}],
            "components": [{{"Animator": {{"_controller": "animations/girl.controller.json"}}}}]}})",
        i == 0 ? "" : ",\n", i, (i % 10) * 2, (i / 10) * 2);
  }
  return R"({"objects": [)" + objects + "]}";
}

/// Runs the crowd; `perFrame` may set parameters before each frame. Reports microseconds
/// per character per frame.
template <typename PerFrame>
void RunCrowd(benchmark::State& state, const char* figure, PerFrame perFrame) {
  AssetCache::Clear();
  LogCapture quiet;
  Engine engine;
  Result<Scene*> scene = LoadSceneFromText(CrowdScene(), "crowd", LoadMode::Single);
  if (!scene) {
    state.SkipWithError(scene.GetError().ToString().c_str());
    return;
  }
  std::vector<Animator*> animators = engine.FindComponents<Animator>();
  for (Animator* a : animators) a->SetTrigger("Walk");
  engine.RunFrames(30, 1.0f / 60.0f);  // past the first fade
  std::chrono::nanoseconds spent{0};
  std::int64_t frames = 0;
  for (auto _ : state) {
    perFrame(animators, frames);
    const auto start = std::chrono::steady_clock::now();
    engine.RunFrame(1.0f / 60.0f);
    spent += std::chrono::steady_clock::now() - start;
    ++frames;
  }
  ReportFigure(state, figure, "us",
               static_cast<double>(spent.count()) / 1e3 / static_cast<double>(frames * kCharacters));
  engine.UnloadSceneNow(scene.Value());
  AssetCache::Clear();
}

void AnimatorRunCycle(benchmark::State& state) {
  RunCrowd(state, "character-animator-us", [](std::vector<Animator*>&, std::int64_t) {});
}

void AnimatorCrossFading(benchmark::State& state) {
  // Every 6 frames the girls switch between the open air pose and the tuck (fades of
  // 0.15 and 0.2 s), so nearly every frame samples two clips per girl.
  RunCrowd(state, "character-animator-fading-us", [](std::vector<Animator*>& animators, std::int64_t frame) {
    if (frame == 0) {
      for (Animator* a : animators) {
        a->SetTrigger("Jump");
        a->SetTrigger("Group");
      }
    }
    if (frame % 6 == 0) {
      for (Animator* a : animators) a->SetBool("IsSalt", (frame / 6) % 2 == 1);
    }
  });
}

// The ragdoll --------------------------------------------------------------------------------

constexpr int kRagdolls = 10;

/// Brackets the rigs' own work in each physics step and each late update: the scene lists
/// one before the girls and one after them, and calls run in that order. What lies
/// between two brackets is the rigs' work (and the runners'), never Bullet's step.
class Stopwatch final : public Component {
  SALTO_COMPONENT(Stopwatch)

 public:
  static std::chrono::steady_clock::time_point& Started() {
    static std::chrono::steady_clock::time_point started;
    return started;
  }
  static std::chrono::nanoseconds& Spent() {
    static std::chrono::nanoseconds spent{0};
    return spent;
  }
  static void Reflect(FieldBuilder<Component>& f) { f.Add("closes", &Stopwatch::closes); }

  void OnPhysicsStep() override { Mark(); }
  void OnLateUpdate() override { Mark(); }

  bool closes = false;

 private:
  void Mark() const {
    if (closes) {
      Spent() += std::chrono::steady_clock::now() - Started();
    } else {
      Started() = std::chrono::steady_clock::now();
    }
  }
};

/// Carries the girl's animated character (the rig's target root) along the track at 5 m/s.
class Runner final : public Component {
  SALTO_COMPONENT(Runner)

 public:
  void OnPhysicsStep() override {
    if (SceneObject* player = GetSceneObject().FindChild("Player")) {
      player->GetTransform().Translate(Vec3(0, 0, 5.0f * Time::DeltaTime()));
    }
  }
};

std::string RagdollScene() {
  std::string girls;
  for (int i = 0; i < kRagdolls; ++i) {
    girls += fmt::format(R"({{"prefab": "prefabs/girl.json", "name": "Girl{}", "position": [{}, 0, 0],
                            "components": [{{"Runner": {{}}}}]}},)",
                         i, i * 2);
  }
  return R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [60, 1, 600], "layer": "Track"}}]},
    {"name": "Open", "components": [{"Stopwatch": {}}]},)" +
         girls + R"(
    {"name": "Close", "components": [{"Stopwatch": {"closes": true}}]}]})";
}

void RagdollActiveRun(benchmark::State& state) {
  AssetCache::Clear();
  LogCapture quiet;
  Engine engine;
  engine.GetTime().fixedDeltaTime = 0.02f;
  Result<Scene*> scene = LoadSceneFromText(RagdollScene(), "ragdolls", LoadMode::Single);
  if (!scene) {
    state.SkipWithError(scene.GetError().ToString().c_str());
    return;
  }
  for (Animator* a : engine.FindComponents<Animator>()) a->SetTrigger("Walk");
  engine.RunFrames(30, 0.02f);  // past the first fade; one physics step per frame
  if (engine.FindComponents<ActiveRagdoll>().size() != static_cast<std::size_t>(kRagdolls)) {
    state.SkipWithError("the girls have no rigs");
    return;
  }
  Stopwatch::Spent() = std::chrono::nanoseconds{0};
  std::int64_t steps = 0;
  for (auto _ : state) {
    engine.RunFrame(0.02f);
    ++steps;
  }
  ReportFigure(state, "character-ragdoll-us", "us",
               static_cast<double>(Stopwatch::Spent().count()) / 1e3 / static_cast<double>(steps * kRagdolls));
  engine.UnloadSceneNow(scene.Value());
  AssetCache::Clear();
}

struct Registration {
  Registration() {
    RegisterEngineComponents();
    RegisterRenderComponents();
    RegisterCharacterComponents();
    ComponentRegistry::Register<Stopwatch>();
    ComponentRegistry::Register<Runner>();
  }
} registration;

}  // namespace

BENCHMARK(AnimatorRunCycle)->MinTime(1.0);
BENCHMARK(AnimatorCrossFading)->MinTime(1.0);
BENCHMARK(RagdollActiveRun)->MinTime(1.0);

}  // namespace salto::bench
