// The player's contacts with the track: ramps and bars by her facing, pipes by her
// uprightness, slides, rings and finish zones, and what Win and Dead ignore.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "game/track/SlideObstacle.h"
#include "game/level/GameManager.h"
#include "game/player/JumpPhysics.h"
#include "game/track/HorizontalBarObstacle.h"
#include "game/track/JumpObstacle.h"
#include "game/track/MoveAlongPath.h"
#include "game/track/TorusObstacle.h"
#include "tests/support/Approx.h"
#include "tests/support/game/Facing.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;
using test::TurnAxis;

// Plays each contact as a real run: a small level is built, the girl is turned to a chosen facing,
// the game starts, and frames are stepped until her state changes. The checks then read what the
// contact did to her state, body, animator, ragdoll and camera, and to the obstacle itself. Tests
// that probe an angle threshold use the kinematic girl, so that forces cannot turn her before she
// arrives. Where log lines are compared, the log is cleared just before the run, because they are
// picked by position from its start.
class ContactTest : public test::GameFixture {
 protected:
  /// Loads the level, turns her to `facing` (exactly), runs the first frame and starts.
  void Start(const LevelBuilder& level, const Quat& facing = math::Identity()) {
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    // Turned after loading but before the first frame, so no frame runs with the facing the level
    // gave her.
    Player().GetTransform().SetRotation(facing);
    StepFrames(1);
    StartGame();
  }
  // Returns false when the time runs out first, so callers can assert on it directly.
  bool Reach(StatePlayer state, double seconds = 3.0) {
    return RunUntilFor([&] { return Player().GetState() == state; }, seconds);
  }
  /// Runs until she leaves Run (whatever she becomes).
  StatePlayer RunIntoIt() {
    // She is still Idle right after StartGame. This frame lets her enter Run; without it the
    // condition below would hold at once and Idle would be returned. If nothing happens within 3 s
    // the result is Run, which fails the caller's comparison.
    StepFrames(1);
    RunUntilFor([&] { return Player().GetState() != StatePlayer::Run; }, 3.0);
    return Player().GetState();
  }
  ActiveRagdoll& Rig() { return Get<ActiveRagdoll>("/Girl/Ragdoll"); }
  CapsuleCollider& Capsule() { return Get<CapsuleCollider>(test::kPlayerPath); }
  FollowCamera& Camera() { return Get<FollowCamera>("/MainCamera"); }
  Color EffectColour() { return Object("/Girl/Player/Sparkle").GetComponent<ParticleSystemRenderer>()->GetMaterial()->GetColor("_Color"); }
};

// Only one combination is fatal: d, the z of her forward, below -0.8, with _deltaAngle true and
// mode 1. The rows for facing back change one of the two switches each and expect a jump, although
// d is then -1.
TEST_F(ContactTest, ABackwardRampEntryKillsOnlyBelowMinus0_8WithTheRampsSwitchInPickupMode) {
  // The table has no row for equality, which is sound only while no rotation yields exactly -0.8
  // in float. Should the helper ever find one, this stops the test so that a row can be added.
  ASSERT_FALSE(test::FacingExactly(-0.8f, TurnAxis::Yaw).has_value()) << "-0.8 lies between two facings";
  struct Case {
    const char* name;
    Quat facing;
    bool deltaAngle;
    int gameMode;
    StatePlayer expected;
  };
  // A half turn about the vertical axis, which makes the z of her forward -1.
  const Quat back(0.0f, 0.0f, 1.0f, 0.0f);
  const Case cases[] = {
      {"d just below -0.8", test::FacingBelow(-0.8f, TurnAxis::Yaw), true, 1, StatePlayer::Dead},
      {"d just above -0.8", test::FacingAbove(-0.8f, TurnAxis::Yaw), true, 1, StatePlayer::Jump},
      {"facing back, the ramp allows it", back, false, 1, StatePlayer::Jump},
      {"facing back in obstacle mode", back, true, 0, StatePlayer::Jump},
      {"facing ahead", math::Identity(), true, 1, StatePlayer::Jump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40).KinematicGirl().Ramp(
        "Ramp", {0, 0, 2}, fmt::format(R"({{"JumpObstacle": {{"_deltaAngle": {}}}}})", c.deltaAngle ? "true" : "false"));
    // The steps of Start are written out here because the game mode has to be set between loading
    // and the first frame.
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    Settings().SetPlayGameMode(c.gameMode);
    Player().GetTransform().SetRotation(c.facing);
    StepFrames(1);
    StartGame();
    auto& deadEffect = Get<ParticleSystem>("/Ramp/DeadFX");
    // Gives the effect time to play, so its playback time is above zero and a restart at the
    // contact shows up as a smaller value.
    StepFrames(20);
    const float effectAgeBefore = deadEffect.PlaybackTime();
    GetLog().Clear();
    EXPECT_EQ(RunIntoIt(), c.expected);
    auto& ramp = Get<JumpObstacle>("/Ramp");
    EXPECT_EQ(GetLog().PlainTexts().front(), "Obstacle Trigger");
    EXPECT_EQ(Player().GetJumpObstacle(), &ramp);
    EXPECT_TRUE(ramp.IsLocked()) << "the ramp is activated either way";
    if (c.expected == StatePlayer::Dead) {
      // The default camera, then the death camera on her ragdoll in the frame she died.
      EXPECT_NE(Camera().Follow(), &Player().GetTransform()) << "the death camera";
      EXPECT_EQ(Camera().Aim().lookAheadSmoothing, 0.0f) << "the death camera";
      EXPECT_LT(deadEffect.PlaybackTime(), effectAgeBefore) << "the ramp's death effect restarted";
      EXPECT_FALSE(Player().GetAnimator()->IsEnabled());
      EXPECT_FALSE(ramp.IsDead()) << "no launch, so no pass-through is armed";
    } else {
      EXPECT_EQ(Camera().Aim().lookAheadSmoothing, 7.0f) << "the default camera";
      EXPECT_TRUE(Player().GetSceneObject().GetComponent<JumpPhysics>()->IsJump());
      // The animator may already have consumed the trigger in this frame, so either the pending
      // trigger or the state it leads to counts.
      EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Group") || Player().GetAnimator()->CurrentStateName() == "takeoff");
      EXPECT_EQ(Rig().Mode(), RagdollMode::Kinematic);
      EXPECT_TRUE(test::VecNear(Camera().Body().damping, Vec3(9.0f), 0.0f)) << "the stop camera";
      EXPECT_TRUE(ramp.IsDead()) << "the launch arms the pass-through";
    }
  }
}

// What decides is d, the z of her forward, whichever way she tilts. Pitched by 60 degrees it is
// cos 60 = 0.5, too little to grip; at 97 degrees it is about -0.12, and sideways it is 0. The
// rows just around 0.7 are tried nose up and nose down to show that the sign of the tilt plays no
// part.
TEST_F(ContactTest, ABarGripsOnlyWhenSheComesFacingAheadWithDAtLeast0_7NoseUpOrDown) {
  const std::optional<Quat> at07 = test::FacingExactly(0.7f, TurnAxis::Pitch, true);
  struct Case {
    const char* name;
    Quat facing;
    bool grips;
  };
  std::vector<Case> cases = {
      {"nose up, d just below 0.7", test::FacingBelow(0.7f, TurnAxis::Pitch, true), false},
      {"nose up, d just above 0.7", test::FacingAbove(0.7f, TurnAxis::Pitch, true), true},
      {"nose down, d just above 0.7", test::FacingAbove(0.7f, TurnAxis::Pitch, false), true},
      {"nose down, d just below 0.7", test::FacingBelow(0.7f, TurnAxis::Pitch, false), false},
      {"nose down, d 0.5", math::Euler(60.0f, 0.0f, 0.0f), false},
      {"nose straight down", math::Euler(90.0f, 0.0f, 0.0f), false},
      {"nose down past vertical (97 degrees)", math::Euler(97.0f, 0.0f, 0.0f), false},
      {"level, facing back", Quat(0.0f, 0.0f, 1.0f, 0.0f), false},
      {"level, sideways", math::Euler(0.0f, 90.0f, 0.0f), false},
  };
  // Present only if some rotation gives exactly 0.7 in float. This row is the one that tells "at
  // least 0.7" from "more than 0.7".
  if (at07) cases.push_back({"nose up, d exactly 0.7", *at07, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40).KinematicGirl().Bar("Bar", {0, 0.9f, 5.0f});  // clear of her tilted capsule
    Start(level, c.facing);
    // Read before the contact, because the expected log line is built from the facing she arrives
    // with.
    const Vec3 forward = Player().GetTransform().Forward();
    GetLog().Clear();
    EXPECT_EQ(RunIntoIt(), c.grips ? StatePlayer::RotateHorizontal : StatePlayer::Dead);
    const std::vector<std::string> lines = GetLog().PlainTexts();
    // Stops the case here when the log is too short, since the next check indexes the second line.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], fmt::format("{} {}", forward.z, math::ToString(forward)));
    EXPECT_FALSE(Get<BoxCollider>("/Bar").IsEnabled()) << "the bar's trigger goes off on entry";
    auto& arrow = Get<HorizontalBarObstacle>("/Bar/Arrow");
    if (c.grips) {
      EXPECT_TRUE(Player().GetRigidbody()->IsKinematic());
      EXPECT_FALSE(Player().GetRigidbody()->UseGravity());
      EXPECT_EQ(Rig().Mode(), RagdollMode::Kinematic);
      EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Bar") || Player().GetAnimator()->CurrentStateName() == "hang");
      EXPECT_TRUE(arrow.IsActive());
      // The arrow is active at once, but its visual is compared only after two more frames of
      // following her, and with a small tolerance.
      StepFrames(2);
      EXPECT_TRUE(test::QuatNear(Get<Transform>("/Bar/Arrow/Visual").Rotation(), Player().GetTransform().Rotation(), 0.01f))
          << "the arrow follows her";
    } else {
      EXPECT_FALSE(arrow.IsActive());
      EXPECT_FALSE(Player().GetAnimator()->IsEnabled());
      // The cause tells this death from the others, which a check for Dead alone could not do.
      EXPECT_EQ(Player().GetDeathCause(), DeathCause::BadGrip);
    }
  }
}

// Both pool rows use facings that are too poor for a line, d of -1 and d just below 0.4, so
// winning there shows that a pool does not look at d. The line rows sit on either side of 0.4.
TEST_F(ContactTest, AtAFinishLineDAtLeast0_4WinsAndAPoolTakesEveryArrival) {
  const std::optional<Quat> at04 = test::FacingExactly(0.4f, TurnAxis::Yaw);
  struct Case {
    const char* name;
    bool pool;
    Quat facing;
    bool wins;
  };
  std::vector<Case> cases = {
      {"line, d just below 0.4", false, test::FacingBelow(0.4f, TurnAxis::Yaw), false},
      {"line, d just above 0.4", false, test::FacingAbove(0.4f, TurnAxis::Yaw), true},
      {"line, facing ahead", false, math::Identity(), true},
      {"pool, facing back", true, Quat(0.0f, 0.0f, 1.0f, 0.0f), true},
      {"pool, d just below 0.4", true, test::FacingBelow(0.4f, TurnAxis::Yaw), true},
  };
  // Added only when exactly 0.4 can be reached in float; it shows that the limit itself still
  // wins.
  if (at04) cases.push_back({"line, d exactly 0.4", false, *at04, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 60).KinematicGirl();
    if (c.pool) {
      level.Pool("Finish", {0, 0, 2});
    } else {
      level.FinishLine("Finish", {0, 0, 2});
    }
    Start(level, c.facing);
    // Kept from before the contact, because a win turns her upright and d would then read 1.
    const float d = Player().GetTransform().Forward().z;
    // Gives her the tucked capsule, height 1.15 and radius 0.61. A win has to bring back 3.2 and
    // 0.25, which would prove nothing if she arrived already stretched.
    Capsule().SetHeight(1.15f);
    Capsule().SetRadius(0.61f);
    GetLog().Clear();
    EXPECT_EQ(RunIntoIt(), c.wins ? StatePlayer::Win : StatePlayer::Dead);
    EXPECT_EQ(GetLog().PlainTexts().front(), fmt::format("{}", d)) << "no obstacle line, but d";
    if (c.wins) {
      EXPECT_TRUE(test::QuatNear(Player().GetTransform().Rotation(), math::Identity(), 0.0f)) << "made upright";
      EXPECT_EQ(Capsule().Height(), 3.2f);
      EXPECT_EQ(Capsule().Radius(), 0.25f);
      EXPECT_EQ(Player().GetRigidbody()->Constraints(), BodyConstraints::FreezeRotation);
      EXPECT_EQ(Rig().Mode(), RagdollMode::Kinematic);
      EXPECT_EQ(Player().GetAnimator()->CurrentStateName(), c.pool ? "poolUp" : "landing") << "the zone took her over";
    } else {
      EXPECT_FALSE(Player().GetAnimator()->IsEnabled());
      EXPECT_FALSE(Object("/WinFX").ActiveSelf());
    }
  }
}

// The pose follows u, the y of her up vector. Pitched by -68 degrees u is about 0.37 and gives
// IsSlideBottom; at -93 degrees it is about -0.05 and gives IsSlide, as does exactly 0. The
// attitude handed to the path follower is Top in every row, so it does not depend on u.
TEST_F(ContactTest, APipeTakesHerBodyInOneAttitudeAndThePoseFollowsHowUprightSheIs) {
  struct Case {
    const char* name;
    Quat facing;
    StateMovePipe attitude;
    const char* pose;
  };
  const Case cases[] = {
      {"upright", math::Identity(), StateMovePipe::Top, "IsSlideBottom"},
      {"upside down", math::Euler(180.0f, 0.0f, 0.0f), StateMovePipe::Top, "IsSlide"},
      {"lying level (up y exactly 0)", test::UpLevel(), StateMovePipe::Top, "IsSlide"},
      {"just past lying flat nose up", math::Euler(-93.0f, 0.0f, 0.0f), StateMovePipe::Top, "IsSlide"},
      {"just short of lying flat nose up", math::Euler(-68.0f, 0.0f, 0.0f), StateMovePipe::Top, "IsSlideBottom"},
  };
  // The level row is about u being exactly 0, which an Euler angle of 90 degrees could miss by a
  // rounding error, so the helper's result is confirmed first.
  ASSERT_EQ(math::Up(test::UpLevel()).y, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40).KinematicGirl().Pipe("Pipe", {0, 0.9f, 5});  // clear of her tilted capsule
    Start(level, c.facing);
    const float u = Player().GetTransform().Up().y;
    GetLog().Clear();
    EXPECT_EQ(RunIntoIt(), StatePlayer::Pipe);
    // Compared without tolerance against the value from before the run: entering must choose a
    // pose without turning her at all.
    EXPECT_EQ(Player().GetTransform().Up().y, u) << "her attitude is as set when she enters";
    const std::vector<std::string> lines = GetLog().PlainTexts();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Obstacle Trigger");
    EXPECT_EQ(lines[1], fmt::format("{}", u));
    auto& follower = Get<MoveAlongPath>("/Pipe/Path");
    // The follower must hold her own rigidbody, not merely be playing.
    EXPECT_EQ(follower.Body(), Player().GetRigidbody());
    EXPECT_EQ(follower.GetStateMovePipe(), c.attitude);
    EXPECT_TRUE(follower.IsPlay());
    EXPECT_FALSE(Get<BoxCollider>("/Pipe").IsEnabled());
    EXPECT_TRUE(Player().GetAnimator()->GetBool(c.pose));
    EXPECT_EQ(Rig().Mode(), RagdollMode::Kinematic);
    EXPECT_EQ(Rig().MappingWeight(), 0.1f);
    EXPECT_EQ(Camera().Aim().deadZoneWidth, 0.7f) << "the pipe camera";
  }
}

TEST_F(ContactTest, ASlideStopsTheSpinPushesHerTowardItsEndAndLeavingItPutsHerInTheAir) {
  // The girl is dynamic here, because the slide's push has to show up as velocity on her body.
  LevelBuilder level;
  level.Floor(-5, 40).Girl().Slide(
      "Slide", {0, 0, 2},
      R"({"SlideObstacle": {"_speedSlide": 20, "_speedSlideDown": 5}, "Chute": {"active": false}, "End": {"position": [0, 0.9, 9]}})");
  Start(level);
  EXPECT_EQ(RunIntoIt(), StatePlayer::Slide);
  // Both speeds go to zero: the current spin, and the default that a later press brings back.
  EXPECT_EQ(Player().CurrentSpeedRotate(), 0.0f);
  EXPECT_EQ(Player().DefaultSpeedRotate(), 0.0f);
  EXPECT_EQ(Rig().MappingWeight(), 1.0f);
  EXPECT_EQ(Rig().PinWeight(), 0.7f);
  EXPECT_EQ(Rig().MuscleDamper(), 0.7f);
  EXPECT_TRUE(Get<SlideObstacle>("/Slide").IsEntered());

  // Measured at the entry, so the later comparison covers only the way made under the slide's
  // push.
  const float z = Player().GetTransform().Position().z;
  StepFrames(12);
  EXPECT_GT(Player().GetRigidbody()->Velocity().z, 1.0f) << "pushed toward the end";
  EXPECT_GT(Player().GetTransform().Position().z, z);

  // Set by hand so that the check after leaving sees it being cleared; a flag that was false all
  // along would pass without any reset.
  Player().GetAnimator()->SetBool("IsSlide", true);
  ASSERT_TRUE(Reach(StatePlayer::Jump));
  EXPECT_EQ(Rig().MappingWeight(), 0.4f);
  EXPECT_EQ(Rig().PinWeight(), 0.9f);
  EXPECT_EQ(Rig().MuscleDamper(), 0.9f);
  // The default returns as she leaves while the current speed stays 0. The press at the end of the
  // test then raises the current speed from 0 to 20.
  EXPECT_EQ(Player().DefaultSpeedRotate(), 20.0f);
  EXPECT_EQ(Player().CurrentSpeedRotate(), 0.0f) << "no spin until the next press";
  EXPECT_FALSE(Player().GetAnimator()->GetBool("IsSlide"));
  EXPECT_FALSE(Player().GetAnimator()->GetBool("IsSlideBottom"));
  EXPECT_EQ(Player().GetRigidbody()->Constraints(), BodyConstraints::FreezeRotation);
  // No tolerance: whatever turning she picked up on the slide has to be gone, not just reduced.
  EXPECT_TRUE(test::VecNear(Player().GetRigidbody()->AngularVelocity(), Vec3(0.0f), 0.0f));

  // The next press in the air brings the spin back.
  StepFrames(40);  // past the air lock of the first half second of the clock
  Pointer().Press();
  StepFrames(1);
  EXPECT_EQ(Player().CurrentSpeedRotate(), 20.0f);
  Pointer().Release();
}

// The ramp holds her kinematic from the launch until she is out of its volume, and only the exit
// makes the rig active and the body dynamic. That handover must not end the arc, so IsJump and the
// Jump state are checked again after it.
TEST_F(ContactTest, LeavingARampAfterTheLaunchHandsTheBodyBackWhileTheArcGoesOn) {
  LevelBuilder level;
  level.Floor(-5, 60).KinematicGirl().Ramp("Ramp", {0, 0, 2},
                                           R"({"Destination": {"position": [0, 0.9, 30]}, "High": {"position": [0, 9, 15]}})");
  Start(level);
  EXPECT_EQ(RunIntoIt(), StatePlayer::Jump);
  EXPECT_TRUE(Player().GetRigidbody()->IsKinematic()) << "still as set in the level";
  EXPECT_EQ(Rig().Mode(), RagdollMode::Kinematic);
  // Kinematic, the arc's velocity cannot move her: walk her out of the volume.
  Player().GetTransform().SetPosition(Player().GetTransform().Position() + Vec3(0.0f, 6.0f, 0.0f));
  StepFrames(2);
  EXPECT_EQ(Rig().Mode(), RagdollMode::Active);
  EXPECT_FALSE(Player().GetRigidbody()->IsKinematic());
  EXPECT_TRUE(Player().GetSceneObject().GetComponent<JumpPhysics>()->IsJump());
  EXPECT_EQ(Player().GetState(), StatePlayer::Jump);
}

TEST_F(ContactTest, TuckingInsideTheRampSheLaunchedFromDoesNotRunItsPostureCheckAgain) {
  // Her capsule changes size as she tucks and stretches; inside the ramp's volume that is
  // the same entry, not a new one, so a take-off the ramp accepted stays accepted however
  // she is turned by then. The ramp lies more than 0.5 s of running away: the air input
  // is locked for the first 0.5 s of the game clock.
  LevelBuilder level;
  level.Floor(-5, 60).KinematicGirl().Ramp("Ramp", {0, 0, 4},
                                           R"({"Destination": {"position": [0, 0.9, 30]}, "High": {"position": [0, 9, 15]}})");
  Start(level);
  ASSERT_EQ(RunIntoIt(), StatePlayer::Jump);
  // Up in her flight: her stretched capsule still reaches into the top of the volume, the
  // tucked one does not. (Kinematic, she stays where she is put.)
  Player().GetTransform().SetPosition(Vec3(0.0f, 4.5f, 4.5f));
  StepFrames(1);
  // Facing back gives d = -1, a posture that is fatal on entering such a ramp, so a second entry
  // would kill her and be noticed.
  const Quat back(0.0f, 0.0f, 1.0f, 0.0f);
  const auto stepFacingBack = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // Set again before each frame, because a press in the air starts her spin and would turn her
      // away from the fatal facing.
      Player().GetTransform().SetRotation(back);
      StepFrames(1);
    }
  };
  Pointer().Press();
  stepFacingBack(4);
  // The change of size has to be confirmed, as the test would mean nothing if the capsule had kept
  // its height of 3.2 throughout.
  EXPECT_EQ(Capsule().Height(), Settings().ColliderHeightDown().x) << "tucked";
  Pointer().Release();
  stepFacingBack(4);
  EXPECT_EQ(Capsule().Height(), Settings().ColliderHeightUp().x) << "stretched";
  EXPECT_EQ(Player().GetState(), StatePlayer::Jump);
  // A repeated posture check would have left a cause here, so None backs up the unchanged state.
  EXPECT_EQ(Player().GetDeathCause(), DeathCause::None);
}

TEST_F(ContactTest, ARingChangesTheOutfitInBothModesAndInPickupModeItsFramesAreIgnored) {
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    LevelBuilder level;
    // The ring's opening at her hips, and a lone frame part on her way in pickup mode.
    level.Floor(-5, 40).Girl().Ring("Ring", {0, 1.2f, 2}, R"({"TorusObstacle": {"_playerSkin": 3}})");
    // Only in pickup mode, because in obstacle mode hitting a frame part is a death and would end
    // the run.
    if (mode == 1) {
      level.Add(R"({"name": "LooseFrame", "position": [0, 1.0, 5], "components": [
                     {"BoxCollider": {"layer": "Track", "size": [1, 1, 0.3]}}, {"TorusObstacle": {}}]})");
    }
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    // Set before the first frame, so the whole run is played in the mode under test.
    Settings().SetPlayGameMode(mode);
    StepFrames(1);
    StartGame();
    // Index 3 matches the _playerSkin of the ring above. The colour is copied before she reaches
    // the ring and then compared with her effect's material.
    const Color outfit3 = Player().GetSkins()->Skins()[3].col;
    ASSERT_TRUE(RunUntilFor([&] { return Get<TorusObstacle>("/Ring").IsPassed(); }, 2.0));
    EXPECT_EQ(EffectColour(), outfit3);
    EXPECT_EQ(Player().GetState(), StatePlayer::Run) << "a ring does not change her state";
    EXPECT_FALSE(Get<BoxCollider>("/Ring").IsEnabled());
    if (mode == 1) {
      StepFrames(60);  // through the loose frame part
      EXPECT_EQ(Player().GetState(), StatePlayer::Run);
      // Shows that the frame part itself took no notice of her; her state alone would not tell.
      EXPECT_FALSE(Get<TorusObstacle>("/LooseFrame").IsDamaged());
    }
  }
}

TEST_F(ContactTest, WinAndDeadIgnoreTriggerEntriesButLeavingASlideStillPutsHerInTheAir) {
  {
    SCOPED_TRACE("a ring after the finish line");
    LevelBuilder level;
    // The ring at z 5 lies between the finish line at z 1 and its end point at z 12, so her walk
    // after winning leads through it.
    level.Floor(-5, 40).Girl().FinishLine("Finish", {0, 0, 1}, R"({"End": {"position": [0, 0.9, 12]}})")
        .Ring("Ring", {0, 1.2f, 5});
    Start(level);
    test::StateRecorder states(Player());
    ASSERT_TRUE(Reach(StatePlayer::Win));
    RunFor(3.0);  // she walks through the ring's opening
    EXPECT_FALSE(Get<TorusObstacle>("/Ring").IsPassed());
    // The recorder lists each state in order, so this also rules out a short change that a look at
    // the final state would miss.
    EXPECT_EQ(states.Text(), "Idle Run Win");
  }
  {
    SCOPED_TRACE("dead on a slide");
    // She faces back into a finish line and a slide whose volumes begin at the same place;
    // the line's volume became active first, so its entry (a fatal landing) comes first
    // and the slide's entry is ignored. The slide still pushes her out of its volume.
    LevelBuilder level;
    level.Floor(-5, 40).Girl()
        .FinishLine("Finish", {0, 0, 1})
        .Slide("Slide", {0, 0, 1},
               R"({"SlideObstacle": {"_speedSlide": 25, "_speedSlideDown": 0}, "Chute": {"active": false},
                   "End": {"position": [0, 0.9, 12]}})");
    Start(level, Quat(0.0f, 0.0f, 1.0f, 0.0f));
    test::StateRecorder states(Player());
    ASSERT_TRUE(Reach(StatePlayer::Dead)) << states.Text();
    // Leaving the slide still applies after death, so Dead is followed by Jump here. Code that
    // waits for a death must not assume the state stays Dead.
    ASSERT_TRUE(Reach(StatePlayer::Jump, 5.0)) << states.Text();
    // Tells the two halves apart: the slide's entry was ignored although its exit was handled.
    EXPECT_FALSE(Get<SlideObstacle>("/Slide").IsEntered());
    EXPECT_EQ(states.Text(), "Idle Run Dead Jump");
  }
}

}  // namespace
}  // namespace salto::game
