// The jump ramp: its 1 s lock, the one-time pass-through after a launch, the horizontal
// bar variant with its arrow, and the throw of a dead player's ragdoll.

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Time.h"
#include "game/track/HorizontalBarObstacle.h"
#include "game/track/JumpObstacle.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Tests the ramp by itself first and then within a run. The isolated tests switch off the level
// builder's five optional parts and call ActivationObstacle directly, so only the test and the
// frame clock act on the ramp; the later ones let the girl or her ragdoll reach it through
// physics. SetIsDead arms the one-time pass-through, and an activation uses it up and starts the
// lock, whose beginning TimeForce records. While the lock holds, further activations change
// nothing, so a test must step past one second before it activates the same ramp again.
class JumpObstacleTest : public test::GameFixture {
 protected:
  // A bar carries a JumpObstacle as well, so Ramp("/Bar") works for it too.
  JumpObstacle& Ramp(const char* path = "/Ramp") { return Get<JumpObstacle>(path); }
  Animator& RampAnimator(const char* path = "/Ramp") { return Get<Animator>(path); }
  // Looks the collider up by its base type, so the shape does not matter, but the object must have
  // one.
  bool Enabled(const std::string& path) { return Object(path).GetComponent<Collider>()->IsEnabled(); }
};

TEST_F(JumpObstacleTest, TheLockOpensOnlyWhenMoreThanOneSecondHasPassedAndSwallowsActivationsMeanwhile) {
  LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
  level.Ramp("Ramp", {0, 0, 0});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(0.25f);  // exact in binary: the lock's edge falls on a frame
  StepFrames(1);

  Ramp().ActivationObstacle();
  const double activated = Ramp().TimeForce();
  EXPECT_EQ(activated, Time::GameTime());
  EXPECT_TRUE(Ramp().IsLocked());
  EXPECT_TRUE(RampAnimator().IsTriggerSet("Play"));
  StepFrames(1);  // the ramp bounces; the trigger is used
  ASSERT_FALSE(RampAnimator().IsTriggerSet("Play"));

  // The ramp is armed on purpose: if the next activation got through the lock, it would switch the
  // colliders off, set the first-hit flag and write the log line, and the checks below would all
  // notice.
  Ramp().SetIsDead(true);
  // Cleared so that the count below covers only the swallowed activation.
  GetLog().Clear();
  Ramp().ActivationObstacle();  // 0.25 s later: swallowed
  EXPECT_FALSE(RampAnimator().IsTriggerSet("Play"));
  EXPECT_EQ(Ramp().TimeForce(), activated);
  EXPECT_FALSE(Ramp().IsFirstHit());
  EXPECT_TRUE(Enabled("/Ramp"));
  EXPECT_EQ(CountLog("123"), 0);

  StepFrames(3);  // exactly 1.0 s after the activation
  // One frame plus three make 4 * 0.25 = 1.0 s. The lock needs more than one second, so it still
  // holds at exactly 1.0 and opens on the next frame.
  EXPECT_TRUE(Ramp().IsLocked());
  StepFrames(1);  // 1.25 s
  EXPECT_FALSE(Ramp().IsLocked());
}

TEST_F(JumpObstacleTest, AfterALaunchTheNextOpenActivationLetsEverythingThroughFor0_4sOncePerLevel) {
  LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
  level.Ramp("Ramp", {0, 0, 0});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(0.25f);
  StepFrames(1);

  Ramp().SetIsDead(true);
  Ramp().ActivationObstacle();
  // The pass-through writes this log line, so its count tells how many times that branch has run.
  EXPECT_EQ(CountLog("123"), 1);
  EXPECT_TRUE(RampAnimator().IsTriggerSet("Play"));
  EXPECT_FALSE(Enabled("/Ramp")) << "the trigger";
  EXPECT_FALSE(Enabled("/Ramp/Body")) << "the solid body";
  EXPECT_TRUE(Ramp().IsFirstHit());
  // Using the pass-through clears the arming flag.
  EXPECT_FALSE(Ramp().IsDead());
  StepFrames(1);  // 0.25 s of the 0.4
  EXPECT_FALSE(Enabled("/Ramp"));
  EXPECT_FALSE(Enabled("/Ramp/Body"));
  // With steps of 0.25 s, the 0.4 s end between the first and the second frame, so the second is
  // the earliest on which the colliders can be back.
  StepFrames(1);  // 0.5 s
  EXPECT_TRUE(Enabled("/Ramp"));
  EXPECT_TRUE(Enabled("/Ramp/Body"));

  // Later activations only play and lock, even armed again.
  StepFrames(4);
  // Six frames after the activation, 1.5 s have passed, so the lock cannot be what holds back the
  // next pass-through.
  ASSERT_FALSE(Ramp().IsLocked());
  Ramp().SetIsDead(true);
  Ramp().ActivationObstacle();
  // The log was not cleared, so a total of 1 means that the second armed activation did not run
  // the branch again.
  EXPECT_EQ(CountLog("123"), 1);
  EXPECT_TRUE(Enabled("/Ramp"));
  EXPECT_TRUE(Ramp().IsLocked());
  EXPECT_TRUE(RampAnimator().IsTriggerSet("Play"));
}

TEST_F(JumpObstacleTest, AHorizontalRampSwitchesItsTriggerOffForGoodAndOnlyDrivesItsArrow) {
  LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
  // The ordinary ramp at z 10 is there for comparison with the bar at the end of the test.
  level.Bar("Bar", {0, 2, 0}).Ramp("Ramp", {0, 0, 10});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  JumpObstacle& bar = Ramp("/Bar");
  auto& arrow = Get<HorizontalBarObstacle>("/Bar/Arrow");

  // Armed like the ramp in the pass-through test, so the solid poles would switch off here if a
  // bar had that branch.
  bar.SetIsDead(true);
  bar.ActivationObstacle();
  EXPECT_FALSE(Enabled("/Bar"));
  EXPECT_TRUE(Enabled("/Bar/Poles")) << "no pass-through on a bar";
  EXPECT_EQ(CountLog("123"), 0);
  EXPECT_TRUE(arrow.IsActive());
  bar.DeactivationObstacle();
  EXPECT_FALSE(arrow.IsActive());
  EXPECT_FALSE(Enabled("/Bar")) << "and the trigger stays off";
  // Two seconds outlast both the 0.4 s pass-through and the 1 s lock, so nothing timed can bring
  // the trigger back later.
  RunFor(2.0);
  EXPECT_FALSE(Enabled("/Bar"));

  // On an ordinary ramp Deactive and DeactivationObstacle do nothing.
  Ramp().Deactive();
  Ramp().DeactivationObstacle();
  EXPECT_TRUE(Enabled("/Ramp"));
}

TEST_F(JumpObstacleTest, TheDeathEffectRestartsAndARampWithoutControllerOrEffectStillWorks) {
  LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
  // Plain has neither an animator nor a death effect, and its _coliderMesh points to its own
  // object.
  level.Ramp("Ramp", {0, 0, 0}).Add(R"({"name": "Plain", "position": [0, 0, 10], "components": [
      {"BoxCollider": {"isTrigger": true, "size": [4, 4, 1]}}, {"JumpObstacle": {"_coliderMesh": "."}}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  // The effect needs some playback time behind it, or a restart could not be seen as a drop.
  StepFrames(30);
  auto& effect = Get<ParticleSystem>("/Ramp/DeadFX");
  const float age = effect.PlaybackTime();
  Ramp().OnDeadPlayer();
  EXPECT_LT(effect.PlaybackTime(), age);

  // Only what the plain ramp does may count in the error and warning checks.
  GetLog().Clear();
  Ramp("/Plain").OnDeadPlayer();
  Ramp("/Plain").ActivationObstacle();
  EXPECT_TRUE(Ramp("/Plain").IsLocked());
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 0);
}

TEST_F(JumpObstacleTest, ADeadPlayersRagdollEnteringAnOpenRampIsThrownOnceAndThenPlaysItsBounce) {
  LevelBuilder level;
  // The finish line at z 1 is there to kill her, and the ramp at z 20 is far enough away to stay
  // untouched until she is moved into it.
  level.Floor(-5, 40).Girl().FinishLine("Finish", {0, 0, 1}).Ramp("Ramp", {0, 0, 20});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(kStep);
  // The components are in the order w, x, y, z, so this is a half turn about the vertical axis.
  Player().GetTransform().SetRotation(Quat(0.0f, 0.0f, 1.0f, 0.0f));  // backwards into the finish line
  StepFrames(1);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 2.0));
  StepFrames(5);

  // She (with her kinematic limbs, which follow her pose) is set down inside the ramp.
  Player().GetTransform().SetPosition(Vec3(0.0f, 0.9f, 20.4f));
  ASSERT_TRUE(RunUntilFor([&] { return Ramp().IsLocked(); }, 0.5));
  const double thrown = Ramp().TimeForce();
  // The throw itself starts the lock, in the same frame in which the entry is noticed.
  EXPECT_EQ(thrown, Time::GameTime());
  EXPECT_FALSE(RampAnimator().IsTriggerSet("Play")) << "the entry throws; the bounce comes with the stay";
  StepFrames(1);
  EXPECT_GT(Player().GetRigidbody()->Velocity().y, 0.2f) << "the root's throw";
  EXPECT_TRUE(RampAnimator().IsTriggerSet("Play") || RampAnimator().CurrentStateName() == "bounce");
  // By now the one-second lock has run out, so a stay reaction that could repeat would have
  // started another bounce.
  RunFor(1.5);
  EXPECT_EQ(RampAnimator().CurrentStateName(), "idle") << "the stay reacts once";
  EXPECT_FALSE(Ramp().IsDead());
}

TEST_F(JumpObstacleTest, ALivingPlayersRagdollIsOnlyRecordedAndKilledLaterInsideItLocksTheRamp) {
  // A limp rig (no pins, no muscles): its limbs can be carried away from her.
  LevelBuilder level;
  // The ramp stands 6 m to the side of her path, so only limbs carried there can touch it, while
  // the finish line at z 1 is what kills her.
  level.Floor(-5, 40)
      .Girl(Vec3(0.0f), Vec3(0.0f), "", "",
            R"("Ragdoll": {"ActiveRagdoll": {"_mode": "Active", "_pinWeight": 0, "_muscleWeight": 0}})")
      .Ramp("Ramp", {6, 0, 0}).FinishLine("Finish", {0, 0, 1});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(kStep);
  StepFrames(5);
  for (const char* limb : {"Hips", "Chest", "Head"}) {
    Transform& t = Get<Transform>(std::string("/Girl/Ragdoll/") + limb);
    // Moves each limb by the ramp's sideways offset and 0.4 m into its depth, while the girl
    // herself stays at the start.
    t.SetPosition(t.Position() + Vec3(6.0f, 0.0f, 0.4f));
  }
  StepFrames(20);  // the limbs enter the ramp and settle inside it
  EXPECT_FALSE(Ramp().IsLocked()) << "a living player's limbs only get her recorded";
  EXPECT_EQ(Player().GetState(), StatePlayer::Idle);

  // Facing backwards makes the finish line ahead deadly for her.
  Player().GetTransform().SetRotation(Quat(0.0f, 0.0f, 1.0f, 0.0f));
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 2.0));
  // The limbs were inside before she died, so no new entry can lock the ramp. The two frames let
  // the stay contact see that she is dead.
  StepFrames(2);
  EXPECT_TRUE(Ramp().IsLocked()) << "the stay reaction";
  EXPECT_TRUE(RampAnimator().IsTriggerSet("Play") || RampAnimator().CurrentStateName() == "bounce");
}

TEST_F(JumpObstacleTest, TheBarArrowCopiesHerRotationOnlyWhileActiveAndKeepsTheLastOne) {
  LevelBuilder level;
  level.Floor(-5, 40).Girl().Bar("Bar", {0, 0.9f, 2.5f});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  // The 45° differ from her own heading, so an arrow that copied her too early would be noticed.
  const Quat placed = math::Euler(0.0f, 45.0f, 0.0f);
  Get<Transform>("/Bar/Arrow/Visual").SetRotation(placed);
  Transform& arrow = Get<Transform>("/Bar/Arrow/Visual");
  const Vec3 arrowAt = arrow.Position();
  StepFrames(1);
  StartGame();
  StepFrames(10);
  EXPECT_TRUE(test::QuatNear(arrow.Rotation(), placed, 0.001f)) << "never activated: as the level placed it";

  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::RotateHorizontal; }, 2.0));
  for (int i = 0; i < 5; ++i) {
    StepFrames(1);
    EXPECT_TRUE(test::QuatNear(arrow.Rotation(), Player().GetTransform().Rotation(), 0.001f));
  }
  EXPECT_TRUE(test::VecNear(arrow.Position(), arrowAt, 0.0f)) << "only turned, never moved";
  // Letting go while still facing ahead is a death of its own, so the tap waits until she points
  // clearly upward and the release leads to a jump.
  ASSERT_TRUE(RunUntilFor([&] {
    const Vec3 f = Player().GetTransform().Forward();
    return f.y > 0.3f && f.z < 0.8f;
  }, 2.0));
  // Read before the tap, because she goes on turning in the jump while the arrow must stay at this
  // rotation.
  const Quat lastFollowed = Player().GetTransform().Rotation();
  Pointer().Tap();
  StepFrames(1);
  ASSERT_EQ(Player().GetState(), StatePlayer::Jump);
  StepFrames(10);
  // Within what the angle between two float rotations can resolve (a last-bit difference
  // of their dot product reads as 0.04°).
  EXPECT_TRUE(test::QuatNear(arrow.Rotation(), lastFollowed, 0.1f));
  // She has to have turned on by more than 1°, otherwise the check above would also pass for an
  // arrow that still follows her.
  EXPECT_FALSE(test::QuatNear(Player().GetTransform().Rotation(), lastFollowed, 1.0f));
}

}  // namespace
}  // namespace salto::game
