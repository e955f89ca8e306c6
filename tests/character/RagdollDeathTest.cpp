// Death and the game's pushes: the body handed to weak pins and muscles collapses and
// comes to rest; the limb throws and the ring hit fling the rig without tearing it apart
// or bending a joint past its human limits.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/Approx.h"
#include "tests/support/character/RagdollFixture.h"

namespace salto::test {
namespace {

struct DeathCase {
  const char* name;
  bool running;  // she runs at 5 m/s when she dies (the body keeps its momentum)
  bool thrown;   // the limbs are thrown as she dies
};

void PrintTo(const DeathCase& c, std::ostream* out) { *out << c.name; }

class RagdollDeath : public RagdollFixture, public ::testing::WithParamInterface<DeathCase> {
 protected:
  void StartAndDie() {
    LoadGirl();
    if (GetParam().running) {
      GirlAnimator().SetTrigger("Walk");
      PlayerMover().velocity = Vec3(0, 0, 5);
    }
    StepFrames(60);
    standingHead = DrawnJoint("Head").y;
    Die();
    if (GetParam().thrown) ThrowLimbs();
  }
  float standingHead = 0.0f;
};

TEST_P(RagdollDeath, TheBodyCollapsesWithinTwoSecondsAndComesToRest) {
  StartAndDie();
  ASSERT_GT(standingHead, 1.3f);
  float lowest = standingHead;
  float worstGap = 0.0f;
  // Thrown, she first flies for a while: give her the flight (about 1.5 s) on top.
  const int collapseFrames = GetParam().thrown ? 200 : 100;
  for (int frame = 0; frame < collapseFrames; ++frame) {
    StepFrames(1);
    lowest = std::min(lowest, DrawnJoint("Head").y);
    worstGap = std::max(worstGap, WorstJointGap());
  }
  EXPECT_LT(lowest, 0.3f * standingHead) << "the head came down";
  StepFrames(150);
  // At rest: over the last second no limb moves more than a couple of centimetres.
  std::vector<Vec3> before;
  for (const RagdollMuscle& m : Rig().Muscles()) before.push_back(m.body->Position());
  for (int frame = 0; frame < 50; ++frame) {
    StepFrames(1);
    worstGap = std::max(worstGap, WorstJointGap());
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    const RagdollMuscle& m = Rig().Muscles()[i];
    EXPECT_LT(glm::distance(before[i], m.body->Position()), 0.02f) << m.name << " is still moving";
    EXPECT_LT(m.body->Position().y, 0.5f) << m.name << " lies on the floor";
  }
  EXPECT_LT(DrawnJoint("Head").y, 0.3f * standingHead) << "and stays down";
  EXPECT_LT(worstGap, 0.03f) << "the joints held";
  // Lying still, every joint is inside its human range (a limit set the wrong way round,
  // a knee that bends forward, would rest far outside it). While she hits the floor the
  // solver lets limits give way for a few steps, so the fall itself is not held to them.
  std::string atRest;
  EXPECT_LT(WorstLimitExcess(&atRest), 5.0f) << atRest << " rests bent past its limit";
}

INSTANTIATE_TEST_SUITE_P(Deaths, RagdollDeath,
                         ::testing::Values(DeathCase{"standing", false, false}, DeathCase{"running", true, false},
                                           DeathCase{"thrown while standing", false, true},
                                           DeathCase{"thrown while running", true, true}),
                         CaseName<DeathCase>);

// The game's throw sends her tumbling; a few newtons either way she lands differently
// (a forearm caught under her, rolling on her round limbs), and every way she must end
// lying still, and a push wakes her again.
class RagdollRest : public RagdollFixture, public ::testing::WithParamInterface<float> {
 protected:
  /// Every limb's position after `frames` more frames, and whether each is asleep.
  std::vector<Vec3> Positions() {
    std::vector<Vec3> at;
    for (const RagdollMuscle& m : Rig().Muscles()) at.push_back(m.body->Position());
    return at;
  }
  void ExpectStill(const char* when) {
    const std::vector<Vec3> before = Positions();
    StepFrames(50);
    const std::vector<Vec3> after = Positions();
    for (std::size_t i = 0; i < before.size(); ++i) {
      const RagdollMuscle& m = Rig().Muscles()[i];
      EXPECT_LT(glm::distance(before[i], after[i]), 0.005f) << m.name << " still moves " << when;
      EXPECT_TRUE(m.body->IsSleeping()) << m.name << " " << when;
    }
    std::string joint;
    EXPECT_LT(WorstLimitExcess(&joint), 5.0f) << joint << " rests bent past its limit " << when;
  }
};

TEST_P(RagdollRest, AThrownBodyComesToRestHoweverItLandsAndAPushWakesIt) {
  LoadGirl();
  GirlAnimator().SetTrigger("Walk");
  PlayerMover().velocity = Vec3(0, 0, 5);
  StepFrames(60);
  Die();
  ThrowLimbs(Vec3(0.0f, 2100.0f, GetParam()));
  StepFrames(350);
  ExpectStill("after the throw");
  // A jump ramp touched by the dead body throws her again: she flies and comes to rest.
  const Vec3 hips = Limb("Hips").Position();
  ThrowLimbs();
  StepFrames(30);
  EXPECT_GT(glm::distance(Limb("Hips").Position(), hips), 0.5f) << "the second throw threw her";
  StepFrames(350);
  ExpectStill("after the second throw");
  EXPECT_LT(WorstJointGap(), 0.03f);
}

// The game's own throw and others around it (1840 N left a forearm shaking between the
// floor and its elbow's limits, 1870 N a body rocking slowly on its back).
INSTANTIATE_TEST_SUITE_P(Throws, RagdollRest, ::testing::Values(1700.0f, 1760.0f, 1800.0001f, 1840.0f, 1870.0f, 1900.0f),
                         [](const ::testing::TestParamInfo<float>& param) {
                           return std::to_string(static_cast<int>(param.param)) + "N";
                         });

struct PushCase {
  const char* name;
  float pin, muscle;  // weights while the push lands
  bool limbs;         // the limb throw (else the ring hit on the player's body only)
};

void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

class RagdollPush : public RagdollFixture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(RagdollPush, TheGamesPushesDoNotTearTheRig) {
  const PushCase& c = GetParam();
  LoadGirl();
  StepFrames(30);
  Rig().SetPinWeight(c.pin);
  Rig().SetMuscleWeight(c.muscle);
  const Vec3 hipsBefore = Limb("Hips").Position();
  if (c.limbs) {
    ThrowLimbs();
  } else {
    // The ring hit: the root stopped, pushed up and along the track, pins to 0.3.
    RigidBody& player = Get<RigidBody>(kPlayer);
    player.SetKinematic(false);
    player.SetVelocity(Vec3(0.0f));
    player.AddForce(Vec3(0, 130, 0));
    player.AddForce(Vec3(0, 0, 50));
    Rig().SetPinWeight(0.3f);
  }
  float worst = 0.0f;
  float travelled = 0.0f;
  for (int frame = 0; frame < 150; ++frame) {
    StepFrames(1);
    worst = std::max(worst, WorstJointGap());
    travelled = std::max(travelled, glm::distance(Limb("Hips").Position(), hipsBefore));
  }
  EXPECT_LT(worst, 0.03f) << "a limb came off its joint";
  if (c.limbs && c.pin < 0.5f) {
    EXPECT_GT(travelled, 1.0f) << "the throw threw her";
  }
  for (const RagdollMuscle& m : Rig().Muscles()) {
    EXPECT_TRUE(math::IsFinite(m.body->Velocity())) << m.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pushes, RagdollPush,
                         ::testing::Values(PushCase{"limb throw at the death weights", 0.3f, 0.3f, true},
                                           PushCase{"limb throw at full weights", 1.0f, 1.0f, true},
                                           PushCase{"limb throw without muscles", 0.0f, 0.0f, true},
                                           PushCase{"ring hit", 1.0f, 1.0f, false}),
                         CaseName<PushCase>);

}  // namespace
}  // namespace salto::test
