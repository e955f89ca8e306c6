// The win effects: placed once on the edges of a UI rectangle and on the camera.

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Checks where the win effects end up and when they start, with the level's canvas rectangle and
// camera as the reference. A test loads the scene, switches on the object that holds the effects,
// steps a frame and compares transforms with positions worked out here from the same rectangle and
// camera. Loading comes first, because objects are looked up by path in the loaded scene. The last
// test leaves out the builder's effects and supplies its own object without a rectangle.
class WinFXTest : public test::GameFixture {
 protected:
  void Load() {
    LevelBuilder level;
    level.Floor(-5, 20).Girl();
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    // At 0.05 s a frame, the 0.2 s delay tested below spans four frames.
    SetFrameStep(0.05f);
    StepFrames(2);
  }
  /// Where the effect for the edge between two corners belongs: their middle, taken into
  /// the scene 10 m in front of the camera, and 1 m further along the track.
  Vec3 EdgeMiddle(int a, int b) {
    const std::array<Vec3, 4> corners = Get<ui::RectTransform>("/Canvas/WinRect").GetWorldCorners();
    const Camera& camera = Get<Camera>("/MainCamera");
    // A corner's x and y serve as screen coordinates; its own z is replaced.
    auto scene = [&](const Vec3& c) { return camera.ScreenToWorldPoint(Vec3(c.x, c.y, 10.0f)); };
    return (scene(corners[static_cast<std::size_t>(a)]) + scene(corners[static_cast<std::size_t>(b)])) * 0.5f +
           Vec3(0.0f, 0.0f, 1.0f);
  }
};

TEST_F(WinFXTest, TheSideEffectsGoToTheMiddleOfTheRectanglesSideEdgesWhateverItsTurn) {
  for (const float turn : {0.0f, 90.0f, 30.0f}) {
    SCOPED_TRACE(turn);
    Load();
    // Turned before the effects are switched on, since they are placed just once. At 90 degrees
    // the edge from corner 3 to corner 2 is no longer on the right of the screen, yet Right must
    // still go to it.
    Get<Transform>("/Canvas/WinRect").SetLocalRotation(math::Euler(0.0f, 0.0f, turn));
    Object("/WinFX").SetActive(true);
    StepFrames(1);
    // Corners: bottom-left, top-left, top-right, bottom-right.
    EXPECT_TRUE(test::VecNear(Get<Transform>("/WinFX/Right").Position(), EdgeMiddle(3, 2), 1e-3f));
    EXPECT_TRUE(test::VecNear(Get<Transform>("/WinFX/Left").Position(), EdgeMiddle(0, 1), 1e-3f));
    const Vec3 right = Get<Transform>("/WinFX/Right").Position();
    StepFrames(10);
    EXPECT_TRUE(test::VecNear(Get<Transform>("/WinFX/Right").Position(), right, 0.0f)) << "placed once";
  }
}

TEST_F(WinFXTest, TheLevelCompleteEffectJoinsTheCameraAndStartsThere0_2sLater) {
  Load();
  Transform& effect = Get<Transform>("/WinFX/LevelComplete");
  const Vec3 local = effect.LocalPosition();
  Object("/WinFX").SetActive(true);
  StepFrames(1);
  Transform& camera = Get<Transform>("/MainCamera");
  EXPECT_EQ(effect.Parent(), &camera);
  EXPECT_TRUE(test::VecNear(effect.LocalPosition(), local, 0.0f)) << "its local values now count from the camera";
  EXPECT_FALSE(effect.GetSceneObject().ActiveSelf());
  // Read after the start frame has run, so the lower bound gives up one frame: 0.2 - 0.05 = 0.15
  // s.
  const double started = Time::GameTime();
  ASSERT_TRUE(RunUntilFor([&] { return effect.GetSceneObject().ActiveSelf(); }, 1.0));
  EXPECT_GE(Time::GameTime() - started, 0.2 - 0.05 - 1e-6) << "not before 0.2 s (counted from the start frame)";
  EXPECT_LE(Time::GameTime() - started, 0.2 + 1e-6);
  EXPECT_TRUE(test::VecNear(effect.Position(), camera.Position(), 1e-4f));
  EXPECT_TRUE(test::QuatNear(effect.Rotation(), camera.Rotation(), 0.01f));
  auto& particles = Get<ParticleSystem>("/MainCamera/LevelComplete");
  EXPECT_TRUE(particles.IsPlaying());
  // At most one 0.05 s frame of playback fits under this bound.
  EXPECT_LT(particles.PlaybackTime(), 0.06f) << "from the beginning";
}

TEST_F(WinFXTest, WithoutItsRectangleItSaysSoAndLeavesTheEffectsAlone) {
  LevelBuilder::Parts parts;
  parts.winEffects = false;
  LevelBuilder level(parts);
  // `rt` is the one reference left out, and R stands away from the origin so that a move would
  // show.
  level.Floor(-5, 20).Girl().Add(R"({"name": "Effects", "active": false, "components": [
      {"WinFX": {"LevelComplete_FX": "Complete", "WinScreen_R_FX": "R", "WinScreen_L_FX": "L"}}],
      "children": [{"name": "Complete"}, {"name": "R", "position": [1, 2, 3]}, {"name": "L"}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  Object("/Effects").SetActive(true);
  StepFrames(1);
  EXPECT_TRUE(GetLog().Contains("WinFX on /Effects: rt is not set", LogLevel::Error));
  EXPECT_TRUE(test::VecNear(Get<Transform>("/Effects/R").Position(), Vec3(1, 2, 3), 0.0f));
}

}  // namespace
}  // namespace salto::game
