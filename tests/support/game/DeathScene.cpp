/*
 * Stages a chosen death in three steps: AddDeathScene puts the obstacle into the level and returns
 * the facing, tap and mode, StartDeathScene loads and starts that level, and PlayDeathScene makes
 * the tap. The same DeathScene value must be passed along, since the level alone does not hold the
 * facing or the tap.
 */
#include "tests/support/game/DeathScene.h"

#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace salto::test {

using game::DeathCause;
using game::StatePlayer;

DeathScene AddDeathScene(LevelBuilder& level, DeathCause cause) {
  // Components are in the order w, x, y, z, so this is an exact half turn about y: forward +z
  // becomes -z.
  const Quat facingBack(0.0f, 0.0f, 1.0f, 0.0f);
  DeathScene scene;
  scene.cause = cause;
  switch (cause) {
    case DeathCause::FacingBackwards:
      level.Ramp("Ramp", {0, 0, 2});
      scene.facing = facingBack;
      break;
    case DeathCause::BadGrip:
      level.Bar("Bar", {0, 0.9f, 2.5f});
      // A negative pitch lifts the nose; at 60 degrees her forward axis has y of about 0.87 and z
      // of 0.5.
      scene.facing = math::Euler(-60.0f, 0.0f, 0.0f);
      break;
    case DeathCause::BadLanding:
      level.FinishLine("Finish", {0, 0, 2});
      scene.facing = facingBack;
      break;
    case DeathCause::ReleasedTooEarly:
      level.Bar("Bar", {0, 0.9f, 2.5f});
      scene.tap = DeathScene::Tap::AtOnce;
      break;
    case DeathCause::ReleasedTooLate:
      level.Bar("Bar", {0, 0.9f, 2.5f});
      scene.tap = DeathScene::Tap::NoseDown;
      break;
    case DeathCause::RingHit:
      // A solid part of a ring on her way, at her hips.
      level.Add(R"({"name": "Frame", "position": [0, 1, 2], "components": [
        {"BoxCollider": {"layer": "Track", "size": [0.3, 1.0, 0.3]}}, {"TorusObstacle": {}}]})");
      scene.obstacleMode = true;
      break;
    case DeathCause::FellOffTrack:  // the floor and the ceiling have a test of their own
    case DeathCause::None:
      break;
  }
  return scene;
}

void PrepareDeathScene(GameFixture& fixture, const DeathScene& scene) {
  // Needs a loaded level, because Settings() fails the test and throws without a game manager.
  // Other scenes keep the mode they were loaded with.
  if (scene.obstacleMode) fixture.Settings().SetPlayGameMode(0);
  fixture.Player().GetTransform().SetRotation(scene.facing);
}

bool StartDeathScene(GameFixture& fixture, const LevelBuilder& level, const DeathScene& scene, float frameStep) {
  if (fixture.LoadScene(level.Json()) == nullptr) {
    ADD_FAILURE() << "the death scene's level did not load";
    return false;
  }
  // Wins and losses are dropped after the load, so that later counts belong to this scene alone.
  fixture.ForgetEvents();
  fixture.SetFrameStep(frameStep);
  PrepareDeathScene(fixture, scene);
  fixture.StepFrames(1);
  fixture.StartGame();
  return true;
}

bool PlayDeathScene(GameFixture& fixture, const DeathScene& scene) {
  if (scene.tap == DeathScene::Tap::None) return true;
  if (!fixture.RunUntilFor([&] { return fixture.Player().GetState() == StatePlayer::RotateHorizontal; }, 3.0)) {
    ADD_FAILURE() << "she never gripped the bar";
    return false;
  }
  // Forward y below -0.5 means the nose is more than 30 degrees under level. An AtOnce scene skips
  // this wait and taps as soon as the grip is seen.
  if (scene.tap == DeathScene::Tap::NoseDown &&
      !fixture.RunUntilFor([&] { return fixture.Player().GetTransform().Forward().y < -0.5f; }, 3.0)) {
    ADD_FAILURE() << "she never turned nose down on the bar";
    return false;
  }
  fixture.Pointer().Tap();
  return true;
}

}  // namespace salto::test
