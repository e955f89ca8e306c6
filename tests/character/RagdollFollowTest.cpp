// The active rig following the animated girl: how closely the limbs track her clips while
// she runs and spins, and how the drawn pose blends the animated and the physical body.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/Approx.h"
#include "tests/support/character/RagdollFixture.h"

namespace salto::test {
namespace {

struct FollowCase {
  const char* name;
  const char* trigger;                      // sets her controller going ("" stays idle)
  const char* flag;                         // a bool set true as well ("" none)
  Vec3 velocity;                            // of the player, m/s
  Vec3 spin;                                // of the player, °/s about her middle
  float tolerance;                          // metres
  float frameStep = PhysicsFixture::kStep;  // seconds; physics steps stay 0.02 s
  float pin = 1.0f;                         // pin weight and muscle damper (muscles stay at 1)
  bool floor = true;                        // under her feet (she spins and slides in the air)
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

class RagdollFollow : public RagdollFixture, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(RagdollFollow, FullPinsAndMusclesKeepTheLimbsOnTheAnimation) {
  const FollowCase& c = GetParam();
  SetFrameStep(c.frameStep);
  LoadGirl(Vec3(0.0f), c.floor);
  Rig().SetPinWeight(c.pin);
  Rig().SetMuscleDamper(c.pin);
  if (*c.trigger != '\0') GirlAnimator().SetTrigger(c.trigger);
  if (*c.flag != '\0') GirlAnimator().SetBool(c.flag, true);
  PlayerMover().velocity = c.velocity;
  PlayerMover().spin = c.spin;
  RunFor(1.0);  // past the cross-fades
  float worst = 0.0f;
  while (GetEngine().GetTime().unscaledTime < 4.0) {
    StepFrames(1);
    // The limbs live on the physics clock, the clip on the frame clock; they meet when no
    // time is left over for the next step (every frame at 50 frames per second, every
    // sixth at 60).
    if (GetEngine().GetTime().physicsAccumulator < 1e-4) worst = std::max(worst, WorstFollowError());
  }
  EXPECT_LT(worst, c.tolerance);
  // The limbs went along with her for 4 s.
  EXPECT_NEAR(Limb("Hips").Position().z, c.velocity.z * 4.0f, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Clips, RagdollFollow,
                         ::testing::Values(FollowCase{"standing", "", "", Vec3(0.0f), Vec3(0.0f), 0.02f},
                                           FollowCase{"running at 5 m/s", "Walk", "", Vec3(0, 0, 5), Vec3(0.0f), 0.05f},
                                           FollowCase{"running at 60 frames per second", "Walk", "", Vec3(0, 0, 5),
                                                      Vec3(0.0f), 0.05f, 1.0f / 60.0f},
                                           FollowCase{"tucked and spinning in the air", "Walk", "IsSalt", Vec3(0, 0, 5),
                                                      Vec3(200, 0, 0), 0.05f, PhysicsFixture::kStep, 1.0f, false},
                                           FollowCase{"tucked and spinning fast", "Walk", "IsSalt", Vec3(0, 0, 5),
                                                      Vec3(450, 0, 0), 0.05f, PhysicsFixture::kStep, 1.0f, false},
                                           // The slide's softer pins (0.7) let the limbs sag a little
                                           // but still carry her along.
                                           FollowCase{"on a slide", "Walk", "IsSlide", Vec3(0, 0, 8), Vec3(0.0f), 0.12f,
                                                      PhysicsFixture::kStep, 0.7f, false},
                                           FollowCase{"after a slide", "Walk", "", Vec3(0, 0, 8), Vec3(0.0f), 0.05f,
                                                      PhysicsFixture::kStep, 0.9f}),
                         CaseName<FollowCase>);

}  // namespace
}  // namespace salto::test
