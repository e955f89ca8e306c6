#pragma once
// The fixture of the game's tests: a headless engine with the physics world and every
// component type registered, a fresh save registry, the process-wide game events and
// single instances cleared, and the raises of the win and lose events watched.
//
// Frames are 1/60 s and physics steps 0.02 s, as in a level after its start, unless a
// test sets another frame step.

#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "game/level/PlayerSettings.h"
#include "game/player/PlayerHandler.h"
#include "tests/support/modules/SavesFixture.h"

namespace salto::test {

class GameFixture : public SavesFixture {
 public:
  static constexpr float kStep = 0.02f;

  GameFixture();
  ~GameFixture() override;

  PhysicsWorld& World() { return *_world; }
  /// The object at `path`; fails the test (and throws) when there is none.
  SceneObject& Object(std::string_view path);
  /// The first component of kind T on the object at `path`; fails the test when missing.
  template <typename T>
  T& Get(std::string_view path) {
    T* component = Object(path).GetComponent<T>();
    if (component == nullptr) Fail(path, "has no component of the asked kind");
    return *component;
  }
  /// The level's player (the test girl prefab puts her at /Girl/Player).
  game::PlayerHandler& Player(std::string_view path = "/Girl/Player") { return Get<game::PlayerHandler>(path); }
  /// The tuning record of the level (the game manager's, shared with the player).
  game::PlayerSettings& Settings();

  /// Raises GameEvents::OnGameStart, as the start screen's tap does.
  void StartGame();
  /// The text of a file under the assets folder ("" when it cannot be read).
  static std::string ReadAsset(std::string_view path);
  /// The scripted bar play of a run, for a RunUntil condition: on a bar, taps once (kept
  /// in `tapped`) as soon as she faces up and ahead, inside the let-go window.
  void TapOnBarWhenFacingUp(bool& tapped);
  /// Loads a level where she runs from the start onto a ramp whose arc is long enough
  /// for any test (7 s), at `frameStep`, and returns three frames into the flight. The
  /// ramp lies more than 0.5 s of running away: the air input is locked for the first
  /// 0.5 s of the game clock (as after a launch from a bar at time 0).
  void LaunchIntoALongFlight(float frameStep);
  /// Runs frames until `condition` holds (at most `maxSeconds` of frames); true when it did.
  template <typename Condition>
  bool RunUntilFor(Condition condition, double maxSeconds) {
    return RunUntil(condition, static_cast<int>(maxSeconds / FrameStep()) + 1);
  }

  /// Game time of every raise of OnGameWin and OnGameLose since the fixture started.
  const std::vector<double>& Wins() const { return _wins; }
  const std::vector<double>& Losses() const { return _losses; }
  /// Forgets the raises seen so far (a table test that loads a scene per case).
  void ForgetEvents() {
    _wins.clear();
    _losses.clear();
  }
  /// Plain log lines that equal `text`.
  int CountLog(std::string_view text) const;

 private:
  [[noreturn]] static void Fail(std::string_view path, std::string_view what);

  PhysicsWorld* _world = nullptr;
  std::vector<double> _wins;
  std::vector<double> _losses;
  std::uint64_t _winSubscription = 0;
  std::uint64_t _loseSubscription = 0;
};

}  // namespace salto::test
