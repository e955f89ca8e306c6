// Feel figures, taken on the real game headless (the same scenes, components and frame
// as the shipped binary), at 60 frames a second against the game's 50 physics steps:
//
// - feel-frozen-frames-per-1000: frames in which her drawn position (where the renderer
//   draws her: DrawnPoses) does not move while she runs, per 1,000 frames of the
//   autopilot playing every level. Without interpolation one frame in six has no physics
//   step and shows her where the last one left her. "While she runs" is read on the
//   drawn picture: from the first frame that draws her moved off her start (the picture
//   is a step behind the game, so the frames right after the start of the run still draw
//   the time before her first step: she stood there) to the end of her run.
//   `feel-frozen-frames-per-1000-120hz` is the same at 120 frames a second, where two
//   frames in five have no step.
// - feel-input-latency-frames: frames from the frame whose input holds a press to the
//   first frame whose drawn spin rate differs from the rate before it, averaged over
//   presses at each phase of the frame against the physics step (six frames repeat the
//   pattern); `feel-input-latency-max-frames` is the worst phase. A press in frame N
//   that shows in frame N + 1 is a latency of 1: the game's rule starts the hold's
//   faster spin in the frame after the press (the press frame itself keeps the resting
//   rate), so 1 is the least a press can show in.
// - feel-player-screen-height-min-pct / -median-pct: how tall she is drawn in flight, as a
//   share of the screen's height: every frame of the autopilot's flights (state Jump) in
//   every level, her skinned mesh projected through the main camera, the height of the
//   box it covers on screen. `feel-player-screen-size-{min,p10,median}-pct` take the
//   larger side of that box instead (lying flat mid-somersault she is wide rather than
//   tall): the smallest, the tenth percentile and the median over those frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "registration/Registration.h"
#include "bench/FigureReporter.h"
#include "bench/ProcessState.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/Engine.h"
#include "game/player/PlayerHandler.h"
#include "modules/saves/Saves.h"
#include "tools/autopilot/Autopilot.h"

namespace salto::bench {
namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

/// The autopilot until `Override` is set; then the pointer as the bench holds it.
class ProbeInput final : public InputSource {
 public:
  explicit ProbeInput(autopilot::Autopilot& pilot) : _pilot(pilot) {}
  InputSample Sample() override {
    if (!overriding) return _pilot.Sample();
    InputSample sample;
    sample.pointerHeld = held;
    return sample;
  }
  bool overriding = false;
  bool held = false;

 private:
  autopilot::Autopilot& _pilot;
};

/// A headless game on a fresh data folder, started in a level with the autopilot.
class Game {
 public:
  /// `drawn`: the frames are gathered for drawing as a window's would be (what is drawn
  /// only in a drawn frame, her skinned body's pose between steps, is then measurable).
  explicit Game(int level, float frameStep = kFrameStep, bool drawn = false)
      : _pilot(autopilot::Mode::Play, 1), _probe(_pilot), _frameStep(frameStep) {
    const auto data = std::filesystem::temp_directory_path() / "salto-bench-feel";
    std::filesystem::remove_all(data);
    Application::SetDataFolder(data);
    PreferenceStore::ResetDefault();
    modules::saves::Saves::ResetForTests();
    Application::ClearQuitRequest();
    Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
    if (!source) return;
    _source = std::move(source).Value();
    _engine = std::make_unique<Engine>();
    _engine->SetSceneSource(_source.get());
    _engine->AddSubsystem<Input>().SetSource(&_probe);
    _engine->AddSubsystem<RenderSystem>().SetGatherWithoutDevice(drawn);
    _engine->AddSubsystem<AudioSystem>(false);
    if (level >= _source->SceneCount() || !_engine->LoadSceneNow(SceneKey::ByIndex(level), LoadMode::Single)) {
      _engine.reset();
    }
  }
  ~Game() {
    _engine.reset();
    PreferenceStore::ResetDefault();
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool Ok() const { return _engine != nullptr; }
  int LevelCount() const { return _source != nullptr ? _source->SceneCount() - 1 : 0; }
  void Frame() { _engine->RunFrame(_frameStep); }
  ProbeInput& Probe() { return _probe; }
  game::PlayerHandler* Player() const { return _engine->FindComponent<game::PlayerHandler>(); }
  game::StatePlayer State() const {
    const game::PlayerHandler* player = Player();
    return player != nullptr ? player->GetState() : game::StatePlayer::Idle;
  }

 private:
  autopilot::Autopilot _pilot;
  ProbeInput _probe;
  float _frameStep;
  std::unique_ptr<FileSceneSource> _source;
  std::unique_ptr<Engine> _engine;
};

bool Running(game::StatePlayer state) {
  return state != game::StatePlayer::Idle && state != game::StatePlayer::Win && state != game::StatePlayer::Dead;
}

/// Frozen frames per 1,000 frames of her runs through every level at `frameStep`;
/// nullopt when the build's levels cannot be loaded.
std::optional<double> FrozenPerThousand(float frameStep) {
  double frozen = 0.0;
  double counted = 0.0;
  int levels = 1;
  for (int level = 1; level <= levels; ++level) {
    Game game(level, frameStep, true);  // what is drawn: only a drawn frame places her between steps
    if (!game.Ok()) return std::nullopt;
    levels = game.LevelCount();
    std::optional<Vec3> start;
    std::optional<Vec3> last;
    const int frames = static_cast<int>(60.0f / frameStep);  // a minute
    for (int frame = 0; frame < frames; ++frame) {
      game.Frame();
      const game::PlayerHandler* player = game.Player();
      if (player == nullptr || !Running(player->GetState())) {
        if (start) break;  // she has run and stopped: the level is over
        continue;
      }
      const Vec3 drawn = DrawnPosition(player->GetTransform());
      if (!start) start = drawn;
      if (!last && glm::length(drawn - *start) < 1e-6f) continue;  // not drawn moving yet
      if (last) {
        counted += 1.0;
        if (glm::length(drawn - *last) < 1e-6f) frozen += 1.0;
      }
      last = drawn;
    }
  }
  return counted > 0.0 ? frozen * 1000.0 / counted : 0.0;
}

void FrozenFrames(benchmark::State& state) {
  ScopedProcessState restore;  // the data folder and the log's echo
  Log::SetEchoToStderr(false);
  registration::RegisterAllComponents();
  std::optional<double> at60;
  std::optional<double> at120;
  for (auto _ : state) {
    at60 = FrozenPerThousand(kFrameStep);
    at120 = FrozenPerThousand(1.0f / 120.0f);
  }
  if (!at60 || !at120) {
    state.SkipWithError("the build's levels cannot be loaded");
    return;
  }
  ReportFigure(state, "feel-frozen-frames-per-1000", "frames", *at60);
  ReportFigure(state, "feel-frozen-frames-per-1000-120hz", "frames", *at120);
}

/// Frames from a press to the first drawn change of her spin rate, for a press `delay`
/// frames after her first take-off; nullopt when the level does not get her airborne.
std::optional<int> PressLatency(int delay) {
  Game game(1, kFrameStep, true);  // the drawn change: only a drawn frame places her between steps
  if (!game.Ok()) return std::nullopt;
  int frame = 0;
  for (; frame < 60 * 60 && game.State() != game::StatePlayer::Jump; ++frame) game.Frame();
  if (game.State() != game::StatePlayer::Jump) return std::nullopt;
  // Let go and let her spin at rest, then press and hold.
  game.Probe().overriding = true;
  game.Probe().held = false;
  std::vector<Quat> drawn;
  const int pressAt = 12 + delay;
  for (int f = 0; f < pressAt + 12; ++f) {
    game.Probe().held = f >= pressAt;
    game.Frame();
    if (game.State() != game::StatePlayer::Jump) return std::nullopt;
    drawn.push_back(DrawnRotation(game.Player()->GetTransform()));
  }
  auto rate = [&](int f) { return math::Angle(drawn[static_cast<std::size_t>(f - 1)], drawn[static_cast<std::size_t>(f)]); };
  const float before = rate(pressAt - 1);
  for (int f = pressAt; f < static_cast<int>(drawn.size()); ++f) {
    if (std::abs(rate(f) - before) > 0.01f * before) return f - pressAt;
  }
  return std::nullopt;
}

void InputLatency(benchmark::State& state) {
  ScopedProcessState restore;  // the data folder and the log's echo
  Log::SetEchoToStderr(false);
  registration::RegisterAllComponents();
  double sum = 0.0;
  int count = 0;
  int worst = 0;
  for (auto _ : state) {
    sum = 0.0;
    count = worst = 0;
    for (int phase = 0; phase < 6; ++phase) {
      const std::optional<int> latency = PressLatency(phase);
      if (!latency) {
        state.SkipWithError("no press in the air changed her drawn spin");
        return;
      }
      sum += *latency;
      worst = std::max(worst, *latency);
      ++count;
    }
  }
  if (count > 0) {
    ReportFigure(state, "feel-input-latency-frames", "frames", sum / count);
    ReportFigure(state, "feel-input-latency-max-frames", "frames", worst);
  }
}

/// Her drawn mesh's box on screen (height, larger side), as shares of the screen height;
/// nullopt when no main camera sees her.
std::optional<std::pair<float, float>> ScreenShare(const game::PlayerHandler& player) {
  const Camera* camera = Camera::Main();
  const SkinnedMeshRenderer* skin = player.GetSceneObject().GetComponentInChildren<SkinnedMeshRenderer>();
  if (camera == nullptr || skin == nullptr || !skin->SharedMesh() || !skin->SharedMesh()->IsSkinned()) return std::nullopt;
  const Mesh& mesh = *skin->SharedMesh();
  const std::vector<Mat4> bones = skin->BoneMatrices();
  Vec2 lo(1e9f), hi(-1e9f);
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    const Vec4 p(mesh.positions[v], 1.0f);
    Vec4 world(0.0f);
    for (std::size_t k = 0; k < 4; ++k) {
      const float weight = mesh.bones[v].weight[k];
      if (weight > 0.0f) world += bones[std::min<std::size_t>(mesh.bones[v].index[k], bones.size() - 1)] * p * weight;
    }
    const Vec3 screen = camera->WorldToScreenPoint(Vec3(world));
    if (screen.z <= 0.0f) return std::nullopt;
    lo = glm::min(lo, Vec2(screen));
    hi = glm::max(hi, Vec2(screen));
  }
  const auto height = static_cast<float>(Screen::Height());
  return std::pair{(hi.y - lo.y) / height, std::max(hi.x - lo.x, hi.y - lo.y) / height};
}

/// The value below which `share` of the values lie (nearest rank).
float Percentile(std::vector<float> values, double share) {
  const auto rank = static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + rank, values.end());
  return values[static_cast<std::size_t>(rank)];
}

void PlayerScreenShare(benchmark::State& state) {
  const ScopedProcessState restore;  // the game's data folder and the quiet log
  Log::SetEchoToStderr(false);
  registration::RegisterAllComponents();
  std::vector<float> heights, sizes;
  for (auto _ : state) {
    heights.clear();
    sizes.clear();
    int levels = 1;
    for (int level = 1; level <= levels; ++level) {
      Game game(level, kFrameStep, true);  // her drawn body: the frames are drawn
      if (!game.Ok()) {
        state.SkipWithError("the build's levels cannot be loaded");
        return;
      }
      levels = game.LevelCount();
      for (int frame = 0; frame < 60 * 60; ++frame) {
        game.Frame();
        const game::PlayerHandler* player = game.Player();
        if (player == nullptr || player->GetState() == game::StatePlayer::Win ||
            player->GetState() == game::StatePlayer::Dead) {
          break;
        }
        if (player->GetState() != game::StatePlayer::Jump) continue;
        if (const auto share = ScreenShare(*player)) {
          heights.push_back(share->first);
          sizes.push_back(share->second);
        }
      }
    }
  }
  if (heights.empty()) {
    state.SkipWithError("she was never seen in flight");
    return;
  }
  ReportFigure(state, "feel-player-screen-height-min-pct", "%", 100.0 * *std::min_element(heights.begin(), heights.end()));
  ReportFigure(state, "feel-player-screen-height-median-pct", "%", 100.0 * Percentile(heights, 0.5));
  ReportFigure(state, "feel-player-screen-size-min-pct", "%", 100.0 * *std::min_element(sizes.begin(), sizes.end()));
  ReportFigure(state, "feel-player-screen-size-p10-pct", "%", 100.0 * Percentile(sizes, 0.1));
  ReportFigure(state, "feel-player-screen-size-median-pct", "%", 100.0 * Percentile(sizes, 0.5));
}

BENCHMARK(FrozenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(InputLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerScreenShare)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace salto::bench
