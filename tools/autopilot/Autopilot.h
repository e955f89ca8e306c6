#pragma once
// The built-in autopilot: an input source that plays the game without a person. It
// accepts the consent screen, taps to play, holds and releases the pointer in the air so
// that she arrives at the next element upright and facing forward (it knows the arcs and
// the spin rules, see SpinPlanner.h), taps on bars when the launch leads to a good
// landing, and continues on the win screen (after taking the reward). In idle mode it
// plays a person who never touches the screen during play: it still accepts consent,
// taps to play and to continue or restart, but never holds.
//
// For each level it reports one line, `level N (SCENE): won|lost in T s, coins +C`, and
// asks the application to quit once `levels` levels are done.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "tools/autopilot/SpinPlanner.h"

namespace salto::game {
class PlayerHandler;
}

namespace salto::autopilot {

enum class Mode { Play, Idle };

/// What a trigger volume is to the planner (see Autopilot.cpp), by collider id.
enum class VolumeKind : std::uint8_t;
using VolumeKinds = std::unordered_map<std::uint64_t, VolumeKind>;
/// The trigger volumes the planner looks at, kept between frames (see Autopilot.cpp).
struct VolumeLists;

/// The result of one level.
struct LevelResult {
  int number = 0;          ///< 1 for the first level played
  int buildIndex = -1;
  std::string scene;
  bool won = false;
  double seconds = 0.0;    ///< game time from the start tap to the win or lose event
  std::int32_t coins = 0;  ///< coins added while the level was played and paid
  std::string cause;       ///< why she died ("" when won)
};

class Autopilot final : public InputSource {
 public:
  /// `levels`: how many level results to play before asking to quit (0: never).
  Autopilot(Mode mode, int levels);
  ~Autopilot() override;
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  InputSample Sample() override;

  const std::vector<LevelResult>& Results() const { return _results; }
  /// Called with each finished level (after its coins are counted).
  std::function<void(const LevelResult&)> onLevel;
  /// Seconds of game time a level may take before the autopilot counts it lost (a player
  /// who never lets go of a bar swings for ever).
  double levelTimeLimit = 180.0;
  /// Writes each change of her state and each decision to the log (plain level).
  bool verbose = false;

  /// The report line of one level.
  static std::string Describe(const LevelResult& result);

 private:
  enum class Phase { Menus, Playing, Result };

  void OnGameStart();
  void OnGameEnd(bool won);
  void FinishLevel();
  bool TapScreen();
  void Play(InputSample& sample);
  /// Seconds until she reaches the next element whose entry depends on her posture; in
  /// obstacle mode also the frames in which she must be tucked to pass a ring.
  std::optional<float> ArrivalSeconds(game::PlayerHandler& player, std::optional<TuckWindow>* tuck = nullptr) const;
  void PlanBar(InputSample& sample);
  /// The active player of the level (cached between frames).
  game::PlayerHandler* Player() const;

  Mode _mode;
  int _levels;
  Phase _phase = Phase::Menus;
  std::vector<LevelResult> _results;
  LevelResult _current;
  std::int32_t _coinsAtStart = 0;
  double _startTime = 0.0;
  bool _held = false;        ///< what the last sample said
  double _heldSince = 0.0;
  bool _tapPending = false;
  Vec2 _tapAt{0.0f};
  int _tapCooldown = 30;     ///< frames before the next menu tap (a person needs a moment too)
  std::int32_t _lastPanel = -1;    ///< the screen seen last; a new one waits before tapping
  std::uint64_t _sceneSerial = 0;  ///< the active scene seen last; a new one waits before tapping
  int _lastState = -1;
  double _barLaunchTime = -1.0;
  int _barLandingFrames = -1;  ///< frames of the swing so far from which a let-go lands (-1: none yet)
  std::uint64_t _subscriptions[3] = {0, 0, 0};
  /// What each trigger volume of the active scene seen so far is to the planner.
  mutable VolumeKinds _volumeKinds;
  /// The enabled trigger volumes of each kind the planner looks at, with their shapes
  /// (shared only so that its type can stay in Autopilot.cpp).
  mutable std::shared_ptr<VolumeLists> _volumeLists;
  mutable Handle<game::PlayerHandler> _player;
};

}  // namespace salto::autopilot
