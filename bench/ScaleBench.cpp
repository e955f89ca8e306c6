// Scale: the cost per object of loading a scene file (parse, build, resolve references,
// attach) must not grow with the size of the scene; and many colliders on one object
// must cost a frame what they cost spread over many objects.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/FigureReporter.h"
#include "bench/ProcessState.h"
#include "bench/SceneLoadTiming.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto::bench {
namespace {

/// A component that refers to another object, as the track elements do.
class Link final : public Component {
  SALTO_COMPONENT(Link)

 public:
  static void Reflect(FieldBuilder<Component>& f) {
    f.Add("to", &Link::to);
    f.Add("child", &Link::child);
  }
  Handle<SceneObject> to;
  Handle<SceneObject> child;
};

/// Writes a scene of `objects` objects: roots with one child each, every root holding a
/// Link to the root before it (an absolute path) and to its own child (a relative one).
std::filesystem::path WriteScene(const std::filesystem::path& folder, int objects) {
  std::filesystem::create_directories(folder / "scenes");
  const auto path = folder / fmt::format("scenes/s{}.json", objects);
  std::ofstream out(path);
  out << R"({"scene": "scale", "objects": [)";
  for (int i = 0; i < objects / 2; ++i) {
    out << (i == 0 ? "" : ",\n")
        << fmt::format(R"({{"name":"R{}","components":[{{"Link":{{"to":"/R{}","child":"./C"}}}}],"children":[{{"name":"C"}}]}})",
                       i, i == 0 ? 0 : i - 1);
  }
  out << "]}";
  return path;
}

/// Microseconds per object of loading the scene once, by its size.
std::map<int, double>& PerObject() {
  static std::map<int, double> figures;
  return figures;
}

void SceneLoadScale(benchmark::State& state) {
  const ScopedProcessState keep;
  const int objects = static_cast<int>(state.range(0));
  const auto folder = std::filesystem::temp_directory_path() / "salto-bench-scale";
  const auto path = WriteScene(folder, objects);
  const auto nanoseconds = MeanSceneLoadNanoseconds(state, folder, path.lexically_relative(folder).string());
  std::filesystem::remove(path);
  if (!nanoseconds) return;
  const double perObject = *nanoseconds / 1e3 / static_cast<double>(objects);
  PerObject()[objects] = perObject;
  ReportFigure(state, fmt::format("io-scene-load-us-per-object-{}k", objects / 1000), "us", perObject);
  // The spread: the dearest size over the cheapest (1.0 is perfectly linear).
  double low = perObject, high = perObject;
  for (const auto& [size, figure] : PerObject()) {
    low = std::min(low, figure);
    high = std::max(high, figure);
  }
  if (PerObject().size() == 3) ReportFigure(state, "io-scene-load-us-per-object-spread", "x", high / low);
}

/// One object holding `state.range(0)` box colliders in a row (a static track), a ball
/// rolling over them; the time of one frame after the first.
void CollidersOnOneObject(benchmark::State& state) {
  const ScopedProcessState keep;
  const int colliders = static_cast<int>(state.range(0));
  Log::SetEchoToStderr(false);
  Engine engine;
  engine.AddSubsystem<PhysicsWorld>();
  Scene* scene = engine.AttachScene(std::make_unique<Scene>("colliders", -1), LoadMode::Single);
  SceneObject* track = scene->CreateObject("Track");
  const auto adding = std::chrono::steady_clock::now();
  for (int i = 0; i < colliders; ++i) {
    auto* box = track->AddComponent<BoxCollider>();
    box->SetCenter(Vec3(0.0f, 0.0f, 0.5f * static_cast<float>(i)));
    box->SetSize(Vec3(2.0f, 0.2f, 0.5f));
  }
  ReportFigure(state, fmt::format("physics-add-ms-{}k-colliders-on-one-object", colliders / 1000), "ms",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - adding).count());
  SceneObject* ball = scene->CreateObject("Ball");
  ball->GetTransform().SetPosition(Vec3(0.0f, 0.6f, 0.0f));
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<RigidBody>()->SetVelocity(Vec3(0.0f, 0.0f, 3.0f));
  const float step = 0.02f;
  // The first frames file the new colliders into the physics world; then a frame costs
  // what the world costs to step.
  const auto filing = std::chrono::steady_clock::now();
  engine.RunFrames(5, step);
  ReportFigure(state, fmt::format("physics-first-frames-ms-{}k-colliders-on-one-object", colliders / 1000), "ms",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - filing).count());
  std::chrono::nanoseconds spent{0};
  std::int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.RunFrame(step);
    spent += std::chrono::steady_clock::now() - start;
    ++frames;
  }
  ReportFigure(state, fmt::format("physics-frame-ms-{}k-colliders-on-one-object", colliders / 1000), "ms",
               static_cast<double>(spent.count()) / 1e6 / static_cast<double>(frames));
}

struct Registration {
  Registration() {
    RegisterEngineComponents();
    ComponentRegistry::Register<Link>();
  }
} registration;

}  // namespace

BENCHMARK(SceneLoadScale)->Arg(10'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(CollidersOnOneObject)->Arg(1'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace salto::bench
