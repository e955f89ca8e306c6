#pragma once
// How a test level meets each death rule: the element 2 m ahead of the girl, how she is
// turned before the start, and what the pointer does on a bar. The death and lose-screen
// tests share it so that both look at the same deaths.

#include "engine/math/Math.h"
#include "game/player/DeathCause.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::test {

struct DeathScene {
  enum class Tap { None, AtOnce, NoseDown };

  game::DeathCause cause = game::DeathCause::None;
  Quat facing = math::Identity();  ///< her rotation before the start
  Tap tap = Tap::None;             ///< on the bar: tap as soon as she grips, or once her nose is down
  bool obstacleMode = false;       ///< rings kill (game mode 0)
};

/// Adds the element that `cause` needs to `level` (a ring frame is "/Frame") and returns
/// how to meet it.
DeathScene AddDeathScene(LevelBuilder& level, game::DeathCause cause);

/// Before the first frame of the loaded level: sets the game mode and her facing.
void PrepareDeathScene(GameFixture& fixture, const DeathScene& scene);

/// Loads `level` (with the scene added), forgets the load's events, prepares the scene at a
/// frame step of `frameStep` and starts the game after one frame. False (with a test
/// failure) when the level does not load.
bool StartDeathScene(GameFixture& fixture, const LevelBuilder& level, const DeathScene& scene, float frameStep);

/// After the start: plays the scene's tap on the bar. False (with a test failure) when
/// she never grips or never turns nose down.
bool PlayDeathScene(GameFixture& fixture, const DeathScene& scene);

}  // namespace salto::test
