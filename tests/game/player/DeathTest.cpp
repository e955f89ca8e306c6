// Death: every cause hands the body to the ragdoll, shakes the camera and raises the lose
// event after its delay; the pushes on the limbs and the root.

#include <gtest/gtest.h>

#include "engine/scene/Time.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/player/JumpPhysics.h"
#include "game/track/TorusObstacle.h"
#include "tests/support/Approx.h"
#include "tests/support/game/DeathScene.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Drives the girl into each kind of death and follows it through game time: the hit itself, the
// pushes in the next physics step, and the lose event seconds later. Delays are counted from the
// moment her state became Dead and compared with the times gathered in Losses, with tolerances
// given in frames. The timed tests therefore fix the frame step at 1/64 s, a power of two that
// adds up in binary without rounding.
constexpr float kFrame = 1.0f / 64.0f;
// A half turn about the vertical axis: the z of her forward is -1, well below the -0.8 at which a
// ramp entry kills.
const Quat kFacingBack(0.0f, 0.0f, 1.0f, 0.0f);

/// A solid part of a ring on her way, at her hips.
std::string Frame(const char* name, float x, float z) {
  // std::to_string writes six decimals, so -0.2 becomes -0.200000, which is still a valid JSON
  // number.
  return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", 1.0, " + std::to_string(z) +
         R"(], "components": [{"BoxCollider": {"layer": "Track", "size": [0.3, 1.0, 0.3]}}, {"TorusObstacle": {}}]})";
}

class DeathTest : public test::GameFixture {
 protected:
  ActiveRagdoll& Rig() { return Get<ActiveRagdoll>("/Girl/Ragdoll"); }
  float Gain() { return Get<FollowCamera>("/MainCamera").Noise().amplitudeGain; }
  RigidBody& Limb(const char* name) { return Get<RigidBody>(std::string("/Girl/Ragdoll/") + name); }
};

TEST_F(DeathTest, EveryCauseKillsAtOnceShakesAndRaisesTheLoseEventAfterItsDelay) {
  // Says which body has to show the push, and so which velocity the switch below reads.
  enum class Push { None, Root, Limbs, Ring };
  struct Case {
    const char* name;
    DeathCause cause;
    Push push;
    double delay;  // from the contact or press to OnGameLose
  };
  const Case cases[] = {
      {"backward ramp entry", DeathCause::FacingBackwards, Push::Root, 3.0},  // the rig is kinematic here: its limbs ignore pushes
      {"bad grip on a bar", DeathCause::BadGrip, Push::None, 3.0},
      {"bad landing at a finish line", DeathCause::BadLanding, Push::None, 3.0},
      {"bad let-go from a bar", DeathCause::ReleasedTooLate, Push::Limbs, 3.0},
      {"ring frame in obstacle mode", DeathCause::RingHit, Push::Ring, 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40).Girl();
    const test::DeathScene scene = test::AddDeathScene(level, c.cause);
    ASSERT_TRUE(test::StartDeathScene(*this, level, scene, kFrame));
    // Created before the scene is played, so it catches the moment of death that the delays are
    // measured from.
    test::StateRecorder states(Player());
    ASSERT_TRUE(test::PlayDeathScene(*this, scene));
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0)) << states.Text();
    const double died = states.TimeOf(StatePlayer::Dead);
    EXPECT_GT(Gain(), 3.0f) << "the camera shakes at once";
    EXPECT_EQ(Rig().PinWeight(), 0.3f);
    EXPECT_FALSE(Player().GetSceneObject().GetComponent<JumpPhysics>()->IsJump());
    // A ring hit sets Dead at once but hands her to the ragdoll only a second later. Its 4 s delay
    // is that second plus the 3 s of the other causes.
    if (c.push == Push::Ring) {
      EXPECT_TRUE(Player().GetAnimator()->IsEnabled()) << "the ring's death call comes 1 s later";
      EXPECT_TRUE(Get<TorusObstacle>("/Frame").IsDamaged());
    } else {
      EXPECT_FALSE(Player().GetAnimator()->IsEnabled());
      EXPECT_EQ(Rig().MuscleWeight(), 0.3f);
      EXPECT_EQ(Rig().MappingWeight(), 0.98f);
      EXPECT_EQ(Player().GetRigidbody()->Constraints(), BodyConstraints::FreezeRotation);
    }
    // Only the limb push needs an active rig, since kinematic limbs would not move under it.
    EXPECT_EQ(Rig().Mode(), c.push == Push::Limbs ? RagdollMode::Active : RagdollMode::Kinematic);

    // The pushes act in the next physics step.
    RunUntilFor([&] { return Time::GameTime() > died + 0.03; }, 1.0);
    // The root must gain upward speed against gravity: 30 N on 1 kg outweighs a pull of about 10
    // N, whereas without a push it cannot rise.
    const float rootUp = Player().GetRigidbody()->Velocity().y;
    switch (c.push) {
      case Push::None: EXPECT_LT(rootUp, 0.05f); break;
      case Push::Root: EXPECT_GT(rootUp, 0.2f); break;          // (0, 30, 0) N on 1 kg
      case Push::Limbs: EXPECT_GT(Limb("Chest").Velocity().y, 1.0f); break;  // (0, 2100, 1800) N
      case Push::Ring: EXPECT_GT(rootUp, 1.5f); break;          // (0, 130, 0) N
    }

    // Stops about three frames early, at roughly 2.95 s for a 3 s delay, to show that the event
    // has not come too soon.
    RunUntilFor([&] { return Time::GameTime() > died + c.delay - 3 * kFrame; }, 5.0);
    EXPECT_TRUE(Losses().empty()) << "not before its delay";
    if (c.push == Push::Ring) {
      EXPECT_FALSE(Player().GetAnimator()->IsEnabled());
      EXPECT_EQ(Rig().MappingWeight(), 0.98f);
    }
    RunUntilFor([&] { return !Losses().empty(); }, 1.0);
    ASSERT_EQ(Losses().size(), 1u);
    EXPECT_NEAR(Losses()[0] - died, c.delay, 2 * kFrame);
    EXPECT_EQ(Player().GetState(), StatePlayer::Dead);
    // One more second shows that the event is raised once and not repeated.
    RunFor(1.0);
    EXPECT_EQ(Losses().size(), 1u);
  }
}

TEST_F(DeathTest, ADeathInMidAirEndsTheArcAndGivesGravityBack) {
  LevelBuilder level;
  level.Floor(-5, 40).Girl().Ramp("Ramp", {0, 0, 2}, R"({"Destination": {"position": [0, 0.9, 20]},
                                                          "High": {"position": [0, 8, 10]}})")
      .Add(Frame("Frame", 0.0f, 9.0f));
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  Settings().SetPlayGameMode(0);
  // Frame places its part at height 1, so it is lifted here into the path of the arc, which climbs
  // toward height 8 at z 10.
  Get<Transform>("/Frame").SetPosition(Vec3(0.0f, 6.5f, 9.0f));
  StepFrames(1);
  StartGame();
  auto& arc = *Player().GetSceneObject().GetComponent<JumpPhysics>();
  ASSERT_TRUE(RunUntilFor([&] { return arc.IsJump(); }, 3.0));
  // Gravity is off during the arc; without this check, finding it on after the death would prove
  // nothing.
  EXPECT_FALSE(Player().GetRigidbody()->UseGravity());
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
  EXPECT_FALSE(arc.IsJump());
  EXPECT_TRUE(Player().GetRigidbody()->UseGravity());
}

// The parts are 0.3 wide and centred at -0.2 and 0.2, which leaves a gap of only 0.1 in the
// middle. She runs into both together, and each hit must bring its own lose event 4 s later.
TEST_F(DeathTest, EachRingFrameHitSchedulesItsOwnDeathAndLoseEvent) {
  LevelBuilder level;
  level.Floor(-5, 40).Girl().Add(Frame("Left", -0.2f, 2.0f)).Add(Frame("Right", 0.2f, 2.0f));
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(kFrame);
  Settings().SetPlayGameMode(0);
  StepFrames(1);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
  const double died = Time::GameTime();
  EXPECT_TRUE(Get<TorusObstacle>("/Left").IsDamaged());
  EXPECT_TRUE(Get<TorusObstacle>("/Right").IsDamaged());
  RunUntilFor([&] { return Losses().size() >= 2; }, 5.0);
  ASSERT_EQ(Losses().size(), 2u);
  EXPECT_NEAR(Losses()[0] - died, 4.0, 2 * kFrame);
  EXPECT_NEAR(Losses()[1] - died, 4.0, 2 * kFrame);
}

TEST_F(DeathTest, WithoutLimbsTheThrowPushesOnlyTheRootAndWithoutHandlersTheLoseEventIsSilent) {
  // The rig is active (its limbs dynamic), so a throw would show on them.
  LevelBuilder level;
  level.Floor(-5, 40)
      .Girl(Vec3(0.0f), Vec3(0.0f), R"("_rigidbodyMuscles": [])", "", R"("Ragdoll": {"ActiveRagdoll": {"_mode": "Active"}})")
      .Ramp("Ramp", {0, 0, 2});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(kFrame);
  Player().GetTransform().SetRotation(kFacingBack);
  StepFrames(1);
  StartGame();
  // This also removes the fixture's own handler, so Losses stays empty even though the delay runs
  // out during the 3.5 s below.
  GameEvents::OnGameLose.Clear();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
  StepFrames(3);
  EXPECT_GT(Player().GetRigidbody()->Velocity().y, 0.2f);
  // The same 1.0 that a thrown chest has to exceed in the test of all causes.
  EXPECT_LT(std::abs(Limb("Chest").Velocity().y), 1.0f) << "the limbs are not in the list";
  GetLog().Clear();
  RunFor(3.5);
  EXPECT_TRUE(Losses().empty());
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
}

TEST_F(DeathTest, LeavingTheTrackBelowItsFloorOrAboveItsCeilingIsADeathOfItsOwn) {
  // A level she can never finish (she runs off its end, or a ramp keeps throwing her up)
  // ends like a lost one: 20 m below its lowest collider, 50 m above its highest.
  struct Case {
    const char* name;
    // About a metre beyond each limit, with the track lying near height 0.
    float height;  // where she is put once she runs
  };
  for (const Case& c : {Case{"below the floor", -21.0f}, Case{"above the ceiling", 51.0f}}) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40).Girl();
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    // The cases share one fixture, so a loss left from the first would make the count in the
    // second 2.
    ForgetEvents();
    SetFrameStep(kFrame);
    StepFrames(1);
    StartGame();
    RunFor(0.2);
    ASSERT_EQ(Player().GetState(), StatePlayer::Run);
    RigidBody& body = *Player().GetRigidbody();
    body.SetKinematic(true);  // held at that height, as an endless fall or rise would carry her on
    Player().GetTransform().SetPosition(Vec3(0.0f, c.height, 2.0f));
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 0.5));
    EXPECT_EQ(Player().GetDeathCause(), DeathCause::FellOffTrack);
    // Just past the usual 3 s delay, so falling off the track is timed like the other deaths.
    RunFor(3.1);
    EXPECT_EQ(Losses().size(), 1u);
  }
  // Inside the two heights she runs on.
  LevelBuilder level;
  level.Floor(-5, 40).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  StartGame();
  RunFor(0.2);
  Player().GetRigidbody()->SetKinematic(true);
  // Just under the ceiling, to show that the limit itself decides and not merely being high above
  // the track.
  Player().GetTransform().SetPosition(Vec3(0.0f, 49.0f, 2.0f));
  RunFor(0.3);
  EXPECT_EQ(Player().GetDeathCause(), DeathCause::None);
}

}  // namespace
}  // namespace salto::game
