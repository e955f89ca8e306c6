// Renderer figures: the CPU time to gather and submit one frame of a level-sized scene
// (about 100 mesh draws, one skinned character, three particle effects) to OpenGL,
// without waiting for the GPU. Without a display it starts its own virtual one (Xvfb);
// without either, or without an OpenGL context, it is skipped with a message.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "bench/FigureReporter.h"
#include "bench/VirtualDisplay.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto::bench {
namespace {

// Reads the CPU time charged to the calling thread, so callers take two readings and subtract.
// Time the thread spends asleep or blocked is left out, and so is work done on other threads.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// A level-sized scene: a track of 100 pieces in four materials (two of them tinted
/// through their own instances, like rings), a skinned girl of 16 bones, three effects.
void BuildLevel(Scene& scene) {
  auto box = std::make_shared<Mesh>(MeshBuilder::Box({3, 0.4f, 4}));
  auto ramp = std::make_shared<Mesh>(MeshBuilder::CurvedRamp(3, 4, 1.2f, 12));
  auto ring = std::make_shared<Mesh>(MeshBuilder::Torus(1.5f, 0.15f, 48, 12));
  auto pipe = std::make_shared<Mesh>(
      MeshBuilder::Tube(std::vector<Vec3>{{0, 0, 0}, {0, 1, 4}, {2, 1, 8}}, 1.2f, 24, false, 0.1f));
  // Meshes and materials are both picked with i % 4, so a given shape goes with one base material:
  // piece 6 is a ring with material 2. Reordering either array changes which pieces are tinted
  // below.
  std::shared_ptr<Mesh> meshes[] = {box, ramp, ring, pipe};
  std::shared_ptr<Material> materials[4];
  const Color colours[] = {Color::FromBytes(244, 238, 248), Color::FromBytes(255, 226, 154),
                           Color::FromBytes(255, 90, 138), Color::FromBytes(169, 211, 255)};
  for (int i = 0; i < 4; ++i) {
    materials[i] = std::make_shared<Material>("m" + std::to_string(i));
    materials[i]->SetMainColor(colours[i]);
  }
  for (int i = 0; i < 100; ++i) {
    SceneObject* o = scene.CreateObject("Piece" + std::to_string(i));
    // Three lanes at x = -3.5, 0 and 3.5, with pieces 2 units apart along z. Piece 7 gives 7 % 3 -
    // 1 = 0, so it stands at x = 0, z = 14.
    o->GetTransform().SetPosition({static_cast<float>((i % 3) - 1) * 3.5f, 0.0f, static_cast<float>(i) * 2.0f});
    o->AddComponent<MeshFilter>()->SetMesh(meshes[i % 4]);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(materials[i % 4]);
    // Only the 25 rings (i = 2, 6, up to 98) take this branch. The shared material has to be set
    // first, since the tint goes on the renderer's own instance of it.
    if (i % 4 == 2) r->GetMaterial()->SetColor("_Color", Color::FromBytes(120, 220, 160));
  }

  SceneObject* girl = scene.CreateObject("Girl");
  girl->GetTransform().SetPosition({0, 0.5f, 6});
  auto body = std::make_shared<Mesh>();
  std::vector<Handle<Transform>> bones;
  // Each bone becomes the parent of the next, so the local step of 0.12 adds up: without the
  // bends, bone b stands 0.12 * (b + 1) above the girl's origin. The bends of 0, 4 and 8 degrees
  // pose the chain away from its straight bind pose.
  Transform* parent = &girl->GetTransform();
  for (int b = 0; b < 16; ++b) {
    SceneObject* bone = parent->GetSceneObject().CreateChild("Bone" + std::to_string(b));
    bone->GetTransform().SetLocalPosition({0, 0.12f, 0});
    bone->GetTransform().SetLocalEulerAngles({static_cast<float>(b % 3) * 4.0f, 0, 0});
    bones.emplace_back(&bone->GetTransform());
    Mesh part = MeshBuilder::Capsule(0.2f, 0.4f, 16, 4);
    // Taken before Append, so that the loop below weights only the vertices of this bone's capsule
    // and leaves the earlier ones as they are.
    const std::size_t first = body->VertexCount();
    body->Append(part, glm::translate(Mat4(1.0f), Vec3(0, 0.12f * static_cast<float>(b + 1), 0)));
    body->bones.resize(body->VertexCount());
    for (std::size_t v = first; v < body->VertexCount(); ++v) {
      // Vertices follow their own bone by 0.7 and the previous one by 0.3, which sums to 1. Bone 0
      // has no predecessor and names itself twice, so it still gets the full weight.
      body->bones[v].index = {static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(b > 0 ? b - 1 : 0), 0, 0};
      body->bones[v].weight = {0.7f, 0.3f, 0, 0};
    }
    // The inverse of the translation used to place the capsule, 0.36 up for b = 2. Bind poses are
    // pushed in the same order as the bones, because the vertex indices above address both lists.
    body->bindPoses.push_back(glm::inverse(glm::translate(Mat4(1.0f), Vec3(0, 0.12f * static_cast<float>(b + 1), 0))));
    parent = &bone->GetTransform();
  }
  // Comes after the last direct edit of the bone weights and bind poses, and before the mesh is
  // handed to the renderer.
  body->MarkChanged();
  auto* skin = girl->AddComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(body);
  skin->SetBones(bones);

  for (int e = 0; e < 3; ++e) {
    SceneObject* fx = scene.CreateObject("Fx" + std::to_string(e));
    fx->GetTransform().SetPosition({static_cast<float>(e - 1) * 2.0f, 1.0f, 12.0f + 6.0f * static_cast<float>(e)});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->emissionRate = 120.0f;
    ps->startLifetime = {1.0f, 1.5f};
    // Fixed seeds 1, 2 and 3 give the effects different sequences that repeat from run to run. The
    // fields are set before Play.
    ps->seed = static_cast<std::uint32_t>(e + 1);
    ps->Play();
    fx->AddComponent<ParticleSystemRenderer>();
  }

  scene.CreateObject("Environment")->AddComponent<Environment>();
  SceneObject* sun = scene.CreateObject("Sun");
  sun->GetTransform().SetLocalEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  SceneObject* cam = scene.CreateObject("Camera");
  cam->GetTransform().SetPosition({0, 4, -4});
  cam->GetTransform().SetLocalEulerAngles({18, 0, 0});
  cam->AddComponent<Camera>();
}

// Keeps its own sum of thread CPU time around OnDraw instead of relying on the library's clock,
// which also covers the simulation step. The library may call this function several times while it
// looks for an iteration count, and each call builds the display, window and scene anew.
void RenderFrameCpu(benchmark::State& state) {
  // Declared first so that it is destroyed last: the window needs the display for as long as it is
  // open.
  VirtualDisplay display;
  WindowSettings settings;
  // With vsync on, presenting could wait for the screen's refresh and slow the loop.
  settings.vsync = false;
  Result<std::unique_ptr<Window>> window = Window::Create(settings);
  if (!window) {
    state.SkipWithError(("no OpenGL window (run under xvfb-run): " + window.GetError().ToString()).c_str());
    return;
  }
  Result<std::unique_ptr<GraphicsDevice>> device = window.Value()->CreateDevice();
  if (!device) {
    state.SkipWithError(("no OpenGL device: " + device.GetError().ToString()).c_str());
    return;
  }
  RegisterRenderComponents();
  int drawCalls = 0;
  double cpu = 0.0;
  std::int64_t frames = 0;
  {
    // This scope ends the renderer, which has taken over the device, and then the engine, while
    // the window that made the device is still open.
    Engine engine;
    RenderSystem renderer(std::move(device.Value()));
    Scene* scene = engine.AttachScene(std::make_unique<Scene>("bench", -1), LoadMode::Single);
    BuildLevel(*scene);
    Screen::SetSize(window.Value()->Width(), window.Value()->Height());
    renderer.SetDrawableSize(window.Value()->DrawableWidth(), window.Value()->DrawableHeight());
    // Warm up: uploads happen in the first frames.
    for (int i = 0; i < 5; ++i) {
      engine.RunFrame(1.0f / 60.0f);
      renderer.OnDraw();
      window.Value()->Present();
    }
    for (auto _ : state) {
      engine.RunFrame(1.0f / 60.0f);
      // The clock starts after RunFrame, so moving the particles and the scene is not part of
      // render-frame-cpu-ms.
      const double start = ThreadCpuSeconds();
      renderer.OnDraw();
      cpu += ThreadCpuSeconds() - start;
      ++frames;
      state.PauseTiming();
      window.Value()->Present();  // the wait for the GPU is not counted
      state.ResumeTiming();
    }
    // Copied out because the renderer is gone by the time the figure is reported.
    drawCalls = renderer.Device().Stats().drawCalls;
    // The engine's own share: gathering the frame on the CPU, without the driver.
    FrameList frame;
    // The scene stands still here: the same frame is gathered 200 times into one reused list and
    // nothing is drawn. The sum in seconds times 1000 / 200 is the mean in milliseconds.
    double gather = 0.0;
    for (int i = 0; i < 200; ++i) {
      const double start = ThreadCpuSeconds();
      renderer.BuildFrame(frame);
      gather += ThreadCpuSeconds() - start;
    }
    ReportFigure(state, "render-frame-gather-ms", "ms", gather * 1000.0 / 200.0);
  }
  // Closes the window by hand before the display's destructor can stop the server it is connected
  // to.
  window.Value().reset();
  // The lower bound of 1 avoids a division by zero when no frame ran. For example, 0.9 s of CPU
  // time over 600 frames is reported as 1.5 ms.
  ReportFigure(state, "render-frame-cpu-ms", "ms",
               cpu * 1000.0 / static_cast<double>(std::max<std::int64_t>(frames, 1)));
  ReportFigure(state, "render-frame-draw-calls", "draws", drawCalls);
}

}  // namespace

BENCHMARK(RenderFrameCpu)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace salto::bench
