// The options container: values set through it are clamped to their range and rounded
// to their step, options read their owner's value, and they group by category.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/console/DebugOptions.h"

namespace salto::console {
namespace {

class DebugOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DebugOptions::kEnabled) GTEST_SKIP() << "release builds keep no developer options";
    DebugOptions::Clear();
  }
  void TearDown() override { DebugOptions::Clear(); }
};

struct FloatCase {
  float min, max, step;
  float value;
  float stored;
};

TEST_F(DebugOptionsTest, FloatControlsClampToTheirRangeAndRoundToTheirStep) {
  const FloatCase cases[] = {
      {0, 100, 0.1f, 12.345f, 12.3f},
      {0, 100, 0.1f, 12.36f, 12.4f},
      {0, 100, 0.1f, -5.0f, 0.0f},
      {0, 100, 0.1f, 100.04f, 100.0f},
      {0, 100, 0.1f, 1e9f, 100.0f},
      {0, 10, 0.1f, 9.99f, 10.0f},
      {0, 1, 0.3f, 0.95f, 0.9f},   // 1.0 is not a step from 0: the last step below it
      {0, 1, 0.3f, 1.0f, 0.9f},
      {-1, 1, 0.5f, 0.3f, 0.5f},
      {2, 3, 0.25f, 2.1f, 2.0f},   // steps count from the minimum
      {2, 3, 0.0f, 2.123f, 2.123f},  // no step: any value in the range
      {0, 100, 0.1f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (const FloatCase& c : cases) {
    float stored = -1234.0f;
    DebugOptions::AddFloat("Gameplay", "Value", c.min, c.max, c.step, [&] { return stored; }, [&](float v) { stored = v; });
    ASSERT_TRUE(DebugOptions::SetFloat("Gameplay", "Value", c.value));
    EXPECT_NEAR(stored, c.stored, 1e-5f) << c.value << " in " << c.min << "…" << c.max << " step " << c.step;
    EXPECT_NEAR(*DebugOptions::GetFloat("Gameplay", "Value"), c.stored, 1e-5f) << "reading asks the owner";
  }
}

TEST_F(DebugOptionsTest, IntControlsClampAndStep) {
  struct Case {
    int min, max, step, value, stored;
  };
  const Case cases[] = {{0, 1, 1, 5, 1}, {0, 1, 1, -3, 0}, {0, 1, 1, 1, 1}, {0, 100, 5, 12, 10}, {0, 100, 5, 13, 15}, {10, 20, 3, 20, 19}};
  for (const Case& c : cases) {
    int stored = -1;
    DebugOptions::AddInt("Gameplay", "PlayGameMode", c.min, c.max, c.step, [&] { return stored; }, [&](int v) { stored = v; });
    ASSERT_TRUE(DebugOptions::SetInt("Gameplay", "PlayGameMode", c.value));
    EXPECT_EQ(stored, c.stored) << c.value << " in " << c.min << "…" << c.max << " step " << c.step;
  }
}

TEST_F(DebugOptionsTest, OptionsKeepNoValueOfTheirOwnAndGroupByCategory) {
  float scale = 1.0f;
  bool fog = false;
  int presses = 0;
  DebugOptions::AddFloat("Gameplay", "SclaeTorus", 0, 100, 0.1f, [&] { return scale; }, [&](float v) { scale = v; });
  DebugOptions::AddBool("Rendering", "Fog", [&] { return fog; }, [&](bool v) { fog = v; });
  DebugOptions::AddButton("Gameplay", "DeletePrefs", [&] { ++presses; });
  DebugOptions::AddButton("Gameplay", "ShowReview", [] {});

  scale = 42.0f;  // changed by its owner: the option reads it
  EXPECT_FLOAT_EQ(*DebugOptions::GetFloat("Gameplay", "SclaeTorus"), 42.0f);
  EXPECT_TRUE(DebugOptions::SetBool("Rendering", "Fog", true));
  EXPECT_TRUE(fog);
  EXPECT_TRUE(DebugOptions::Press("Gameplay", "DeletePrefs"));
  EXPECT_EQ(presses, 1);

  EXPECT_EQ(DebugOptions::Categories(), (std::vector<std::string>{"Gameplay", "Rendering"}));
  // Asking for an option of another kind, or one that does not exist, finds nothing.
  EXPECT_FALSE(DebugOptions::GetInt("Gameplay", "SclaeTorus"));
  EXPECT_FALSE(DebugOptions::SetFloat("Gameplay", "DeletePrefs", 1.0f));
  EXPECT_FALSE(DebugOptions::Press("Gameplay", "SclaeTorus"));
  EXPECT_FALSE(DebugOptions::GetFloat("Gameplay", "Nothing"));
  EXPECT_FALSE(DebugOptions::GetFloat("Other", "SclaeTorus"));

  // Registering the same name again replaces the option in its place.
  float other = 7.0f;
  DebugOptions::AddFloat("Gameplay", "SclaeTorus", 0, 10, 1, [&] { return other; }, [&](float v) { other = v; });
  EXPECT_EQ(DebugOptions::All().size(), 4u);
  EXPECT_EQ(DebugOptions::All()[0].name, "SclaeTorus");
  EXPECT_TRUE(DebugOptions::SetFloat("Gameplay", "SclaeTorus", 55.0f));
  EXPECT_FLOAT_EQ(other, 10.0f);
  EXPECT_FLOAT_EQ(scale, 42.0f);

  DebugOptions::Remove("Gameplay");
  EXPECT_EQ(DebugOptions::Categories(), (std::vector<std::string>{"Rendering"}));
}

}  // namespace
}  // namespace salto::console
