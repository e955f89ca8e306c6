// After a death the camera follows what is drawn of her, the ragdoll, until the lose card:
// every death rule, including a fall off the end of the track.

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/DrawnPoses.h"
#include "game/level/GameManager.h"
#include "tests/support/game/DeathScene.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

constexpr float kFrame = 1.0f / 60.0f;

class DeathCameraTest : public test::GameFixture {
 protected:
  FollowCamera& Rig() { return Get<FollowCamera>("/MainCamera"); }
  /// The ragdoll's root limb.
  Transform* Pelvis() {
    RigidBody* root = Get<ActiveRagdoll>("/Girl/Ragdoll").RootBody();
    return root != nullptr ? &root->GetTransform() : nullptr;
  }
};

TEST_F(DeathCameraTest, AfterEveryDeathTheCameraFollowsTheRagdollUntilTheLoseCard) {
  struct Case {
    const char* name;
    DeathCause cause;
    float floorEnd;  // where the track ends (she runs off a short one)
  };
  const Case cases[] = {
      {"backward ramp entry", DeathCause::FacingBackwards, 40.0f},
      {"bad grip on a bar", DeathCause::BadGrip, 40.0f},
      {"bad landing at a finish line", DeathCause::BadLanding, 40.0f},
      {"let go too early", DeathCause::ReleasedTooEarly, 40.0f},
      {"let go too late", DeathCause::ReleasedTooLate, 40.0f},
      {"ring frame in obstacle mode", DeathCause::RingHit, 40.0f},
      {"off the end of the track", DeathCause::FellOffTrack, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, c.floorEnd).Girl();
    const test::DeathScene scene = test::AddDeathScene(level, c.cause);
    ASSERT_TRUE(test::StartDeathScene(*this, level, scene, kFrame));
    ASSERT_TRUE(test::PlayDeathScene(*this, scene));
    Transform* pelvis = Pelvis();
    ASSERT_NE(pelvis, nullptr);
    const Camera& camera = Get<Camera>("/MainCamera");
    Rig().Body().maxLag = Vec3(0.4f, 0.6f, 0.4f);  // as the game's camera: it keeps up with a fall

    // Frame by frame until the lose card: where the pelvis shows. (That the hand-over
    // itself does not jump is FollowCamera's own test.)
    bool dead = false;
    int framesDead = 0;
    for (int frame = 0; frame < 60 * 12 && Losses().empty(); ++frame) {
      StepFrames(1);
      if (!dead && Player().GetState() != StatePlayer::Dead) continue;
      dead = true;
      ++framesDead;
      const Vec3 seen = camera.WorldToViewportPoint(DrawnPosition(*pelvis));
      ASSERT_GT(seen.z, 0.0f) << "frame " << frame << " after the death: the ragdoll is behind the camera";
      ASSERT_TRUE(seen.x > 0.05f && seen.x < 0.95f && seen.y > 0.05f && seen.y < 0.95f)
          << "frame " << framesDead << " after the death: the ragdoll shows at (" << seen.x << ", " << seen.y << ")";
    }
    ASSERT_TRUE(dead) << "she never died";
    EXPECT_EQ(Player().GetDeathCause(), c.cause);
    ASSERT_EQ(Losses().size(), 1u) << "the lose card came";
    EXPECT_GT(framesDead, 60 * 2) << "watched through the fall";
    EXPECT_EQ(Rig().Follow(), pelvis) << "the camera is on the ragdoll, not on her capsule";
  }
}

TEST_F(DeathCameraTest, WithoutARagdollTheCameraStaysOnHerAndSaysWhy) {
  LevelBuilder level;
  level.Floor(-5, 40).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  Transform* capsule = Rig().Follow();
  Get<GameManager>("/Level").SetPlayerHandler(nullptr);
  Get<GameManager>("/Level").OnDeathCamera();
  EXPECT_EQ(Rig().Follow(), capsule);
  EXPECT_TRUE(GetLog().Contains("found no ragdoll root limb", LogLevel::Error));
}

}  // namespace
}  // namespace salto::game
