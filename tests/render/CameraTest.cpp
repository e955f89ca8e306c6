// Cameras: world ↔ screen conversions, rays through screen points, and which camera is
// the main one.

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/Approx.h"
#include "tests/support/render/RenderFixture.h"

namespace salto {
namespace {

using test::VecNear;

// Each test loads a small scene from inline JSON, fetches the Camera by its object path and checks
// what it computes. The first two set the screen size as well, because the conversions depend on
// its aspect ratio: one sends points to pixels and back under several poses, the other compares
// with pixels worked out by hand. The last two look at scene state instead: what Camera::Main()
// answers as objects are switched off and on, and which matrices a stepped frame carries.
class CameraTest : public test::RenderFixture {};

TEST_F(CameraTest, WorldAndScreenPointsRoundTrip) {
  const struct {
    Vec3 position;
    Vec3 euler;
    float fov;
    int width, height;
  } views[] = {
      {{0, 0, 0}, {0, 0, 0}, 60, 540, 960},
      {{0, 4, -7}, {20, 0, 0}, 55, 540, 960},
      {{3, 2, 1}, {-10, 135, 0}, 90, 960, 540},
      {{-2, 10, 5}, {80, -30, 15}, 30, 1080, 1920},
  };
  // Offsets in the camera's own axes, so z is the depth to expect. Some fall outside the picture:
  // at depth 3 the 30° view reaches only about 0.45 to each side, so (2, 0, 3) lands far past the
  // right edge and must still convert both ways.
  const Vec3 points[] = {{0, 0, 10}, {1, 2, 30}, {-4, -1, 8}, {0.5f, 3, 100}, {2, 0, 3}};
  for (const auto& view : views) {
    Screen::SetSize(view.width, view.height);
    ASSERT_NE(LoadScene(R"({"objects": [{"name": "Cam", "components": [{"Camera": {}}]}]})"), nullptr);
    Camera* camera = Get<Camera>("/Cam");
    camera->GetTransform().SetPosition(view.position);
    camera->GetTransform().SetLocalEulerAngles(view.euler);
    camera->SetFieldOfView(view.fov);
    for (Vec3 p : points) {
      // Put each point in front of this camera.
      const Vec3 world = view.position + camera->GetTransform().Rotation() * p;
      SCOPED_TRACE(math::ToString(world));
      const Vec3 screen = camera->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, p.z, 1e-3f * p.z) << "z is the distance along the forward axis";
      EXPECT_TRUE(VecNear(camera->ScreenToWorldPoint(screen), world, 1e-3f * p.z));
      const Ray ray = camera->ScreenPointToRay(Vec2(screen));
      // The dot product gives the distance to the foot of the perpendicular from the point, which
      // holds only while the ray's direction has unit length.
      const Vec3 closest = ray.GetPoint(glm::dot(world - ray.origin, ray.direction));
      EXPECT_TRUE(VecNear(closest, world, 1e-3f * p.z)) << "the ray misses the point";
    }
  }
}

TEST_F(CameraTest, ScreenCornersAndCentreMapToTheViewFrustum) {
  Screen::SetSize(540, 960);
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Cam", "components": [{"Camera": {"_fieldOfView": 90}}]}]})"), nullptr);
  Camera* camera = Get<Camera>("/Cam");
  // Looking along +z from the origin with a 90° vertical view: at 10 m the screen is
  // 20 m tall and 20 · 540/960 m wide; the origin of the screen is its bottom-left.
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint({0, 0, 10}), {270, 480, 10}, 1e-2f));
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint({0, 10, 10}), {270, 960, 10}, 1e-2f));
  // Half the height at depth 10 is 10 · tan 45° = 10 and half the width 10 · 0.5625 = 5.625, so
  // this point is exactly the bottom-left corner.
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint({-10 * 540.0f / 960.0f, -10, 10}), {0, 0, 10}, 1e-2f));
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint({10 * 540.0f / 960.0f, 0, 10}), {540, 480, 10}, 1e-2f));
  EXPECT_TRUE(VecNear(camera->ScreenPointToRay({270, 480}).direction, {0, 0, 1}, 1e-5f));
}

TEST_F(CameraTest, TheMainCameraIsTheActiveMainOneWithTheLowestDepth) {
  // Tool has the lowest depth of the three, so it would win if the lookup ignored _isMain.
  ASSERT_NE(LoadScene(R"({"objects": [
    {"name": "Back", "components": [{"Camera": {"_depth": 5}}]},
    {"name": "Front", "components": [{"Camera": {"_depth": -1}}]},
    {"name": "Tool", "components": [{"Camera": {"_depth": -9, "_isMain": false}}]}
  ]})"),
            nullptr);
  EXPECT_EQ(Camera::Main(), Get<Camera>("/Front"));
  Find("/Front")->SetActive(false);
  EXPECT_EQ(Camera::Main(), Get<Camera>("/Back"));
  Find("/Back")->SetActive(false);
  // Tool is still active here, so nullptr shows that a camera not marked main is no fallback.
  EXPECT_EQ(Camera::Main(), nullptr);
  Find("/Front")->SetActive(true);
  EXPECT_EQ(Camera::Main(), Get<Camera>("/Front"));
}

TEST_F(CameraTest, TheFrameIsDrawnFromTheMainCamera) {
  ASSERT_NE(LoadScene(R"({"objects": [
    {"name": "Cam", "position": [1, 2, 3], "components": [{"Camera": {"_fieldOfView": 40, "_nearClip": 0.5, "_farClip": 90}}]}
  ]})"),
            nullptr);
  StepFrames(1);
  ASSERT_TRUE(LastFrame().hasCamera);
  const CameraData& cam = LastFrame().camera;
  EXPECT_TRUE(VecNear(cam.position, {1, 2, 3}));
  EXPECT_FLOAT_EQ(cam.fieldOfView, 40.0f);
  // A point straight ahead lands in the middle of the clip space, in front (w > 0).
  const Vec4 clip = cam.projection * cam.view * Vec4(1, 2, 13, 1);
  EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
  EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f);
  // A point behind the camera would also divide to x = y = 0, so the sign of w needs its own
  // check.
  EXPECT_GT(clip.w, 0.0f);
  EXPECT_GT(clip.z / clip.w, -1.0f);
  EXPECT_LT(clip.z / clip.w, 1.0f);
  // Right on screen is +x in the world.
  const Vec4 right = cam.projection * cam.view * Vec4(2, 2, 13, 1);
  EXPECT_GT(right.x / right.w, 0.0f);
}

}  // namespace
}  // namespace salto
