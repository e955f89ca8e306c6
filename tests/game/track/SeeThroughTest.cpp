// A track part that would hide what the player must see fades: in front of a view
// target, near the camera, and (part by part) under the HUD's pill; elsewhere it is
// drawn as its own material says.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "game/track/SeeThrough.h"
#include "tests/support/game/GameFixture.h"

namespace salto::game {
namespace {

class SeeThroughTest : public test::GameFixture {
 protected:
  /// A camera at the origin looking along +z, a view target, and a group of two boxes
  /// under a SeeThrough (fading at once unless `fadeSeconds` says otherwise).
  void Load(Vec3 group, Vec3 target, Vec3 lowPart = Vec3(0.0f), float fadeSeconds = 0.0f) {
    const auto v = [](Vec3 p) {
      return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    const std::string part = R"({"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {"_material": "materials/ring_badge.json"}})";
    ASSERT_NE(LoadScene(R"({"objects": [
      {"name": "Cam", "components": [{"Camera": {"_fieldOfView": 60}}]},
      {"name": "Target", "position": )" + v(target) + R"(, "components": [{"ViewTarget": {"_radius": 1}}]},
      {"name": "Group", "position": )" + v(group) + R"(, "components": [{"SeeThrough": {"_fadeSeconds": )" +
                        std::to_string(fadeSeconds) + R"(}}], "children": [
        {"name": "A", "components": [)" + part + R"(]},
        {"name": "B", "position": )" + v(lowPart) + R"(, "components": [)" + part + R"(]}]}]})"),
              nullptr);
    StepFrames(2);
  }
  const SeeThrough& Fade() { return Get<SeeThrough>("/Group"); }
  Material& Drawn(const char* part) { return *Get<MeshRenderer>(std::string("/Group/") + part).GetMaterial(); }
};

TEST_F(SeeThroughTest, InFrontOfATargetItFadesToTheCoverStrengthAndBackWhenItMovesAway) {
  Load({0, 0, 5}, {0, 0, 10});
  EXPECT_NEAR(Fade().PartAlpha(0), 0.35f, 1e-4f);
  EXPECT_NEAR(Drawn("A").GetMainColor().a, 0.35f, 1e-4f);
  EXPECT_EQ(Drawn("A").Blend(), BlendMode::Alpha) << "drawn with the alpha blend while faded";

  Object("/Group").GetTransform().SetPosition({6, 0, 5});  // beside her on screen
  StepFrames(1);
  EXPECT_FLOAT_EQ(Fade().PartAlpha(0), 1.0f);
  EXPECT_FLOAT_EQ(Drawn("A").GetMainColor().a, 1.0f);
  EXPECT_EQ(Drawn("A").Blend(), BlendMode::Opaque) << "its own blend again";

  Object("/Group").GetTransform().SetPosition({0, 0, 15});  // behind her
  StepFrames(1);
  EXPECT_FLOAT_EQ(Fade().PartAlpha(0), 1.0f);
}

TEST_F(SeeThroughTest, NearTheCameraItFadesWithDistanceAndGoesWhenVeryClose) {
  struct Case {
    float z;  // the box's centre; its near face is half a metre closer
    float alpha;
  };
  for (const Case c : {Case{2.0f, 0.0f}, Case{4.0f, 0.5f}, Case{7.0f, 1.0f}}) {
    SCOPED_TRACE(c.z);
    Load({0, 0, c.z}, {0, 0, -10});  // the target behind the camera: only the distance counts
    EXPECT_NEAR(Fade().PartAlpha(0), c.alpha, 1e-3f);
  }
}

TEST_F(SeeThroughTest, APartUnderTheHudPillGoesAloneAndTheRestStays) {
  // At 10 m a 60° camera sees 5.77 m above the centre: y 5 is in the top 8% of the
  // screen, y -3 well below.
  Load({0, 5, 10}, {40, 0, 10}, {0, -8, 0});
  EXPECT_FLOAT_EQ(Fade().PartAlpha(0), 0.0f) << "the part under the pill";
  EXPECT_FLOAT_EQ(Fade().PartAlpha(1), 1.0f) << "the part below it";
  EXPECT_EQ(Drawn("B").Blend(), BlendMode::Opaque);
}

TEST_F(SeeThroughTest, TheFadeEasesTheSameOverTimeAtEveryFrameRate) {
  std::vector<float> alphas;
  for (float fps : {30.0f, 120.0f}) {
    Load({6, 0, 5}, {0, 0, 10}, Vec3(0.0f), 0.3f);
    SetFrameStep(1.0f / fps);
    Object("/Group").GetTransform().SetPosition({0, 0, 5});
    StepFrames(static_cast<int>(std::lround(fps * 0.1f)));  // 0.1 s
    alphas.push_back(Fade().PartAlpha(0));
  }
  EXPECT_GT(alphas[0], 0.35f + 0.05f) << "still on its way after 0.1 s";
  EXPECT_LT(alphas[0], 0.95f);
  EXPECT_NEAR(alphas[0], alphas[1], 0.01f);
}

}  // namespace
}  // namespace salto::game
