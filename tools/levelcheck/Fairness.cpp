#include "tools/levelcheck/Fairness.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"
#include "tools/autopilot/Autopilot.h"

namespace salto::levelcheck {
namespace {

using game::StatePlayer;

const game::PlayerHandler* LevelPlayer() {
  const game::GameManager* manager = game::GameManager::Instance.Get();
  return manager != nullptr ? manager->PlayerHandler() : nullptr;
}

/// Where she is in the level: her state and the ramp or bar that launched or holds her. A
/// ramp launches her from one flight into the next without a change of state, so the
/// state alone does not tell one jump from the next.
struct Stretch {
  int state = -1;
  const void* element = nullptr;
  bool operator==(const Stretch&) const = default;
};

Stretch StretchNow() {
  const game::PlayerHandler* player = LevelPlayer();
  if (player == nullptr) return {};
  return {static_cast<int>(player->GetState()), player->GetJumpObstacle()};
}

/// One input of a run after the start tap: a hold (pressed at `start`, released at
/// `start + length`) or a tap (pressed and released in frame `start`).
struct Press {
  int start = 0;
  int length = 0;
  bool tap = false;
  Vec2 at{0.0f};
};

/// The input of one run: a script of samples by frame, optionally handed to the autopilot
/// once the changed input has ended and she has left the stretch it began in (B), or the
/// autopilot alone with its samples recorded (the reference run).
class RunInput final : public InputSource {
 public:
  const std::vector<InputSample>* script = nullptr;
  autopilot::Autopilot* pilot = nullptr;
  std::vector<InputSample>* record = nullptr;
  long long handoverFrom = -1;   ///< the frame of the first sample of the changed input
  long long handoverAfter = -1;  ///< the frame of the last sample of the changed input

  InputSample Sample() override {
    // The autopilot follows the game every frame, so it knows where it is when it takes over.
    const InputSample piloted = pilot != nullptr ? pilot->Sample() : InputSample{};
    InputSample sample;
    if (script == nullptr) {
      sample = piloted;
    } else if (_frame < static_cast<long long>(script->size())) {
      sample = (*script)[static_cast<std::size_t>(_frame)];
    }
    if (script != nullptr && pilot != nullptr && _frame == handoverFrom) _atInput = StretchNow();
    if (script != nullptr && pilot != nullptr && handoverAfter >= 0 && _frame > handoverAfter) {
      // She has left the stretch in which the input began: a flight has reached the next
      // element, a tap on a bar has launched her.
      if (!_handedOver && !(StretchNow() == _atInput)) _handedOver = true;
      if (_handedOver) {
        sample = piloted;
        // Whatever the autopilot believed it held, the pointer changes only with a press or
        // a release.
        sample.pointerPressed = sample.pointerPressed || (sample.pointerHeld && !_lastHeld);
        sample.pointerReleased = sample.pointerReleased || (!sample.pointerHeld && _lastHeld);
      }
    }
    _lastHeld = sample.pointerHeld;
    if (record != nullptr) record->push_back(sample);
    ++_frame;
    return sample;
  }

 private:
  long long _frame = 0;
  bool _handedOver = false;
  Stretch _atInput;  ///< where she was as the changed input began
  bool _lastHeld = false;
};

struct RunEnd {
  bool won = false;
  std::string death;  ///< the death rule, or "time limit"
  long long startFrame = -1;  ///< the frame of the game start (the start tap)
  long long frames = 0;
};

std::string CauseName(game::DeathCause cause) {
  for (const auto& entry : EnumNames<game::DeathCause>::Get()) {
    if (entry.value == cause) return std::string(entry.name);
  }
  return "?";
}

/// Plays the level once in a fresh headless engine until she wins, dies or `maxFrames`
/// have passed. `pilotMode` makes an autopilot (after the handlers of the last run are
/// cleared, so that it subscribes afresh).
RunEnd PlayLevel(FileSceneSource& build, int buildIndex, float step, long long maxFrames, RunInput& input,
                 bool withPilot, std::vector<Stretch>* stretches = nullptr) {
  game::GameEvents::ClearAllHandlers();
  game::GameManager::Instance.Reset();
  game::CameraShake::Instance.Reset();
  std::unique_ptr<autopilot::Autopilot> pilot;
  if (withPilot) {
    pilot = std::make_unique<autopilot::Autopilot>(autopilot::Mode::Play, 0);
    input.pilot = pilot.get();
  }
  RunEnd end;
  long long frame = 0;
  const auto started = game::GameEvents::OnGameStart.Subscribe([&end, &frame] { end.startFrame = frame; });
  {
    Engine engine;
    engine.SetSceneSource(&build);
    engine.AddSubsystem<Input>().SetSource(&input);
    engine.AddSubsystem<RenderSystem>().SetGatherWithoutDevice(false);
    engine.AddSubsystem<PhysicsWorld>();
    engine.AddSubsystem<AudioSystem>(false);
    if (!engine.LoadSceneNow(SceneKey::ByIndex(buildIndex), LoadMode::Single)) {
      end.death = "the level does not load";
    } else {
      for (frame = 0; frame < maxFrames; ++frame) {
        engine.RunFrame(step);
        const game::PlayerHandler* player = LevelPlayer();
        if (stretches != nullptr) stretches->push_back(StretchNow());
        if (player == nullptr) continue;
        if (player->GetState() == StatePlayer::Win) {
          end.won = true;
          break;
        }
        if (player->GetState() == StatePlayer::Dead) {
          end.death = CauseName(player->GetDeathCause());
          break;
        }
      }
      if (!end.won && end.death.empty()) end.death = "time limit";
      end.frames = frame;
      for (Scene* scene : engine.LoadedScenes()) engine.UnloadSceneNow(scene);
      engine.UnloadSceneNow(&engine.PersistentScene());
    }
  }
  game::GameEvents::OnGameStart.Unsubscribe(started);
  input.pilot = nullptr;
  game::GameEvents::ClearAllHandlers();
  return end;
}

std::vector<Press> PressesAfter(const std::vector<InputSample>& samples, long long startFrame) {
  std::vector<Press> presses;
  std::optional<Press> open;
  for (std::size_t f = static_cast<std::size_t>(startFrame) + 1; f < samples.size(); ++f) {
    const InputSample& s = samples[f];
    const int frame = static_cast<int>(f);
    if (s.pointerPressed && s.pointerReleased && !s.pointerHeld && !open) {
      presses.push_back({frame, 0, true, s.pointerPosition});
      continue;
    }
    if (s.pointerPressed && !open) open = Press{frame, 0, false, s.pointerPosition};
    if (open && s.pointerReleased && !s.pointerHeld) {
      open->length = frame - open->start;
      presses.push_back(*open);
      open.reset();
    }
  }
  if (open) {  // still held at the end: held to the last frame
    open->length = static_cast<int>(samples.size()) - open->start;
    presses.push_back(*open);
  }
  return presses;
}

/// The inputs of each stretch (a flight, a swing on a bar): the presses of a jump.
/// `stretches[f]` is where she was after frame f; a press in frame f met the stretch after
/// frame f − 1.
std::vector<std::vector<std::size_t>> GroupByStretch(const std::vector<Press>& presses,
                                                     const std::vector<Stretch>& stretches) {
  std::vector<std::vector<std::size_t>> groups;
  int lastStretch = -1;
  for (std::size_t i = 0; i < presses.size(); ++i) {
    const std::size_t before = static_cast<std::size_t>(std::max(0, presses[i].start - 1));
    int stretch = 0;
    for (std::size_t f = 1; f <= before && f < stretches.size(); ++f) stretch += stretches[f] == stretches[f - 1] ? 0 : 1;
    if (groups.empty() || stretch != lastStretch) groups.emplace_back();
    groups.back().push_back(i);
    lastStretch = stretch;
  }
  return groups;
}

/// The recorded samples with the pointer's inputs after the start replaced by `presses`.
/// Holds that come to overlap are one hold (the pointer stays down across both), as they
/// would be under a finger. nullopt (with the reason) when a press moved to or before the
/// start tap.
std::optional<std::vector<InputSample>> Script(const std::vector<InputSample>& recorded, long long startFrame,
                                               const std::vector<Press>& presses, std::string& why) {
  std::size_t frames = recorded.size();
  for (const Press& p : presses) {
    if (p.start <= startFrame) {
      why = "before the start";
      return std::nullopt;
    }
    frames = std::max(frames, static_cast<std::size_t>(p.start + p.length) + 1);
  }
  std::vector<char> down(frames, 0);
  std::vector<char> tap(frames, 0);
  std::vector<Vec2> at(frames, Vec2(0.0f));
  for (const Press& p : presses) {
    if (p.tap) tap[static_cast<std::size_t>(p.start)] = 1;
    for (int f = p.start; f < p.start + p.length; ++f) down[static_cast<std::size_t>(f)] = 1;
    for (int f = p.start; f <= p.start + p.length; ++f) at[static_cast<std::size_t>(f)] = p.at;
  }
  std::vector<InputSample> script = recorded;
  script.resize(frames);
  for (std::size_t f = static_cast<std::size_t>(startFrame) + 1; f < frames; ++f) {
    InputSample& s = script[f];
    const bool was = down[f - 1] != 0;
    s.pointerHeld = down[f] != 0;
    s.pointerPressed = (s.pointerHeld && !was) || (tap[f] != 0 && !was && !s.pointerHeld);
    s.pointerReleased = (!s.pointerHeld && was) || (tap[f] != 0 && !was && !s.pointerHeld);
    s.pointerPosition = at[f];
  }
  return script;
}

}  // namespace

WindowEdge FindEdge(const std::function<std::optional<std::string>(int)>& lossAt, int direction, int maxShift) {
  if (maxShift < 1) return {0, false, "no hold left"};
  int lastWin = 0;
  int firstLoss = 0;
  std::string death;
  for (int k = 1;; k = std::min(k * 2, maxShift)) {
    if (std::optional<std::string> lost = lossAt(direction * k)) {
      firstLoss = k;
      death = *lost;
      break;
    }
    lastWin = k;
    if (k == maxShift) return {direction * maxShift, true, ""};
  }
  while (firstLoss - lastWin > 1) {
    const int mid = (lastWin + firstLoss) / 2;
    if (std::optional<std::string> lost = lossAt(direction * mid)) {
      firstLoss = mid;
      death = *lost;
    } else {
      lastWin = mid;
    }
  }
  return {direction * lastWin, false, death};
}

namespace {

double Ms(int frames, const FairnessOptions& options) { return frames * options.frameStep * 1000.0; }

std::string Edge(const WindowEdge& edge) {
  if (edge.open) return fmt::format("{:+d}≥", edge.frames);
  return fmt::format("{:+d} ({})", edge.frames, edge.death);
}

std::string Describe(const Window& window, const FairnessOptions& options) {
  if (!window.applies) return "-";
  const bool open = window.low.open || window.high.open;
  return fmt::format("{}{:.0f} ms [{} … {}]", open ? "≥" : "", Ms(window.Frames(), options), Edge(window.low),
                     Edge(window.high));
}

}  // namespace

LevelFairness SweepLevel(FileSceneSource& build, int buildIndex, const FairnessOptions& options) {
  LevelFairness level;
  level.buildIndex = buildIndex;
  level.scene = build.SceneName(buildIndex);
  const long long limit = static_cast<long long>(240.0 / options.frameStep);

  std::vector<InputSample> recorded;
  RunInput reference;
  reference.record = &recorded;
  std::vector<Stretch> stretches;
  const RunEnd run = PlayLevel(build, buildIndex, options.frameStep, limit, reference, true, &stretches);
  if (!run.won) {
    level.error = fmt::format("the autopilot's run does not win ({})", run.death);
    return level;
  }
  const long long maxFrames = run.frames + static_cast<long long>(30.0 / options.frameStep);
  const std::vector<Press> presses = PressesAfter(recorded, run.startFrame);

  // The recorded run replayed must win the same way, or nothing below means anything.
  {
    RunInput replay;
    replay.script = &recorded;
    const RunEnd again = PlayLevel(build, buildIndex, options.frameStep, maxFrames, replay, false);
    ++level.replays;
    if (!again.won || again.frames != run.frames) {
      level.error = "the replay of the autopilot's run differs from it";
      return level;
    }
  }
  const std::vector<std::vector<std::size_t>> jumps = GroupByStretch(presses, stretches);
  for (std::size_t j = 0; j < jumps.size(); ++j) {
    const std::vector<std::size_t>& group = jumps[j];
    // The jump's hold is its longest press; the others (the autopilot's corrections in the
    // same flight) move with it.
    std::size_t main = group.front();
    for (const std::size_t i : group) {
      if (presses[i].length > presses[main].length) main = i;
    }
    JumpFairness jump;
    jump.index = static_cast<int>(j) + 1;
    jump.pressFrame = presses[group.front()].start;
    jump.length = presses[main].length;
    jump.tap = presses[main].tap;
    jump.presses = static_cast<int>(group.size());
    for (const bool withPilot : {false, true}) {
      const auto lossWith = [&](int startShift, int lengthChange) -> std::optional<std::string> {
        std::vector<Press> changed = presses;
        for (const std::size_t i : group) {
          changed[i].start += startShift;
          // The corrections after the hold follow its release.
          if (i > main) changed[i].start += lengthChange;
        }
        changed[main].length += lengthChange;
        if (!changed[main].tap && changed[main].length < 1) return std::string("no hold left");
        if (withPilot) changed.resize(group.back() + 1);  // the autopilot plays the rest
        std::string why;
        const std::optional<std::vector<InputSample>> script = Script(recorded, run.startFrame, changed, why);
        if (!script) return why;
        RunInput input;
        input.script = &*script;
        if (withPilot) {
          input.handoverFrom = changed[group.front()].start;
          input.handoverAfter = changed.back().start + changed.back().length;
        }
        const RunEnd end = PlayLevel(build, buildIndex, options.frameStep, maxFrames, input, withPilot);
        ++level.replays;
        if (options.verbose) {
          std::fprintf(stderr, "fairness: jump %zu %s shift %d length %+d: %s at frame %lld\n", j + 1, withPilot ? "B" : "A",
                       startShift, lengthChange, end.won ? "won" : end.death.c_str(), end.frames);
        }
        if (end.won) return std::nullopt;
        return end.death;
      };
      Window start;
      start.low = FindEdge([&](int k) { return lossWith(k, 0); }, -1, options.maxShift);
      start.high = FindEdge([&](int k) { return lossWith(k, 0); }, +1, options.maxShift);
      Window length;
      length.applies = !jump.tap;
      if (length.applies) {
        length.low = FindEdge([&](int k) { return lossWith(0, k); }, -1, std::min(options.maxShift, jump.length));
        length.high = FindEdge([&](int k) { return lossWith(0, k); }, +1, options.maxShift);
      }
      (withPilot ? jump.startB : jump.startA) = start;
      (withPilot ? jump.lengthB : jump.lengthA) = length;
    }
    level.jumps.push_back(jump);
  }
  return level;
}

std::string FairnessTable(const LevelFairness& level, const FairnessOptions& options) {
  if (!level.error.empty()) {
    return fmt::format("fairness: level {} ({}) cannot be swept: {}\n", level.buildIndex, level.scene, level.error);
  }
  std::string out = fmt::format("fairness: level {} ({}): ", level.buildIndex, level.scene);
  out += fmt::format("{} jumps, {} replays; windows of the start and the length that still win, in ms, with the "
                     "edges in frames (and the death one frame past them)\n",
                     level.jumps.size(), level.replays);
  for (const JumpFairness& jump : level.jumps) {
    out += fmt::format("  jump {} ({} at frame {}{}{}):\n", jump.index, jump.tap ? "tap" : "hold", jump.pressFrame,
                       jump.tap ? "" : fmt::format(", {} frames", jump.length),
                       jump.presses > 1 ? fmt::format(", {} presses", jump.presses) : "");
    out += fmt::format("    A start {}  length {}\n", Describe(jump.startA, options), Describe(jump.lengthA, options));
    out += fmt::format("    B start {}  length {}\n", Describe(jump.startB, options), Describe(jump.lengthB, options));
  }
  return out;
}

std::string FairnessFigures(const std::vector<LevelFairness>& levels, const FairnessOptions& options) {
  int startA = std::numeric_limits<int>::max(), startB = startA, lengthA = startA, lengthB = startA;
  for (const LevelFairness& level : levels) {
    for (const JumpFairness& jump : level.jumps) {
      startA = std::min(startA, jump.startA.Frames());
      startB = std::min(startB, jump.startB.Frames());
      if (jump.lengthA.applies) lengthA = std::min(lengthA, jump.lengthA.Frames());
      if (jump.lengthB.applies) lengthB = std::min(lengthB, jump.lengthB.Frames());
    }
  }
  const auto figure = [&](const char* name, int frames) {
    return frames == std::numeric_limits<int>::max() ? fmt::format("{}: none\n", name)
                                                     : fmt::format("{}: {:.0f} ms\n", name, Ms(frames, options));
  };
  return figure("fairness-min-start-window-ms-a", startA) + figure("fairness-min-start-window-ms-b", startB) +
         figure("fairness-min-duration-window-ms-a", lengthA) + figure("fairness-min-duration-window-ms-b", lengthB);
}

std::vector<std::string> FairnessFailures(const LevelFairness& level, const FairnessOptions& options) {
  std::vector<std::string> failures;
  if (!level.error.empty()) {
    failures.push_back(fmt::format("level {} ({}) cannot be swept: {}", level.buildIndex, level.scene, level.error));
  }
  for (const JumpFairness& jump : level.jumps) {
    const double a = Ms(jump.startA.Frames(), options);
    const double b = Ms(jump.startB.Frames(), options);
    if (b < 300.0 - 1e-6 || a < 150.0 - 1e-6) {
      failures.push_back(fmt::format("level {} ({}): jump {} at frame {}: start window A {:.0f} ms (at least 150), "
                                     "B {:.0f} ms (at least 300)",
                                     level.buildIndex, level.scene, jump.index, jump.pressFrame, a, b));
    }
  }
  return failures;
}

}  // namespace salto::levelcheck
