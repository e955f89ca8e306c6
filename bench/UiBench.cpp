// The screen UI's per-frame cost on the main thread for a HUD-sized canvas (120 images,
// a third of them rounded, a fifth filled, and 24 labels with colour markup):
//   ui-hud-quads-us    building the canvas's screen quads (layout, groups, text layout),
//                      what the overlay drawer does each drawn frame
//   ui-raycast-us      finding the topmost element under the pointer, done up to three
//                      times per frame during a gesture

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <iterator>
#include <string>

#include "bench/FigureReporter.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/UiSystem.h"

namespace salto::bench {
namespace {

std::string HudScene() {
  // Built with fmt: GCC 12 warns falsely about chains of string concatenation here.
  std::string panels;
  for (int p = 0; p < 4; ++p) {
    std::string children;
    for (int i = 0; i < 30; ++i) {
      const int x = (i % 6) * 160 - 400, y = (i / 6) * 90 - 200;
      const char* rounded = i % 3 == 0 ? R"(, "_cornerRadius": 20)" : "";
      const char* filled = i % 5 == 0 ? R"(, "_fillMethod": "Horizontal", "_fillAmount": 0.6)" : "";
      const char* button = i % 5 == 1 ? R"(, {"Button": {}})" : "";
      fmt::format_to(std::back_inserter(children),
                     R"({}{{"name": "I{}", "components": [{{"RectTransform": {{"_anchoredPosition": [{}, {}], "_sizeDelta": [140, 70]}}}},
                        {{"Image": {{"_color": "#80C0FF"{}{}}}}}{}]}})",
                     children.empty() ? "" : ",", i, x, y, rounded, filled, button);
    }
    for (int t = 0; t < 6; ++t) {
      fmt::format_to(std::back_inserter(children),
                     R"(, {{"name": "T{}", "components": [{{"RectTransform": {{"_anchoredPosition": [0, {}], "_sizeDelta": [900, 60]}}}},
                        {{"Text": {{"_text": "Level <color=#FFD700>12</color> coins 1500 FPS: 60", "_fontSize": 40,
                        "_alignment": "MiddleCenter"}}}}]}})",
                     t, t * 60 + 300);
    }
    fmt::format_to(std::back_inserter(panels),
                   R"({}{{"name": "Panel{}", "components": [{{"RectTransform": {{"_anchorMin": [0, 0], "_anchorMax": [1, 1],
                      "_sizeDelta": [0, 0]}}}}, {{"CanvasGroup": {{"_alpha": 0.9}}}}], "children": [{}]}})",
                   panels.empty() ? "" : ",", p, children);
  }
  return fmt::format(R"({{"objects": [{{"name": "Canvas", "components": [{{"Canvas": {{}}}}], "children": [{}]}}]}})", panels);
}

void UiHudFrame(benchmark::State& state) {
  Engine engine;
  Result<Scene*> scene = LoadSceneFromText(HudScene(), "hud", LoadMode::Single);
  if (!scene) {
    state.SkipWithError(scene.GetError().ToString().c_str());
    return;
  }
  const ui::Canvas& canvas = *scene.Value()->Find("/Canvas")->GetComponent<ui::Canvas>();
  ui::UiSystem& uiSystem = *ui::UiSystem::Current();
  using Clock = std::chrono::steady_clock;
  Clock::duration building{0}, casting{0};
  std::int64_t frames = 0;
  std::size_t quads = 0;
  std::vector<ScreenQuad> out;
  for (auto _ : state) {
    const auto a = Clock::now();
    out.clear();
    canvas.BuildQuads(out);
    const auto b = Clock::now();
    benchmark::DoNotOptimize(uiSystem.Raycast(Vec2(static_cast<float>(frames % 540), 480.0f)));
    const auto c = Clock::now();
    building += b - a;
    casting += c - b;
    quads = out.size();
    ++frames;
  }
  ReportFigure(state, "ui-hud-quads-us", "us", std::chrono::duration<double, std::micro>(building).count() / static_cast<double>(frames));
  ReportFigure(state, "ui-raycast-us", "us", std::chrono::duration<double, std::micro>(casting).count() / static_cast<double>(frames));
  state.counters["quads"] = static_cast<double>(quads);
}

struct Registration {
  Registration() {
    RegisterEngineComponents();
    ui::RegisterUiComponents();
  }
} registration;

}  // namespace

BENCHMARK(UiHudFrame)->MinTime(1.0);

}  // namespace salto::bench
