// Why she died, in words: each death rule leaves its cause on the player, and the lose
// screen's reason line shows the words for it.

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/screens/LoseReasonLabel.h"
#include "game/screens/ScreenRegistration.h"
#include "tests/support/game/DeathScene.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

const Quat kFacingBack(0.0f, 0.0f, 1.0f, 0.0f);

/// A reason line like the lose screen's, switched off until the death.
constexpr const char* kReasonLine = R"({"name": "Canvas2", "components": [{"Canvas": {}}], "children": [
  {"name": "Reason", "active": false, "components": [{"RectTransform": {}}, {"Text": {}}, {"LoseReasonLabel": {"_text": "."}}]}]})";

class LoseReasonTest : public test::GameFixture {
 protected:
  LoseReasonTest() { RegisterScreenComponents(); }
};

TEST_F(LoseReasonTest, EachDeathRuleLeavesItsCauseAndTheReasonLineSaysIt) {
  struct Case {
    const char* name;
    DeathCause cause;
    const char* words;
  };
  const Case cases[] = {
      {"backward ramp entry", DeathCause::FacingBackwards, "Facing backwards!"},
      {"bad grip on a bar", DeathCause::BadGrip, "Bad grip!"},
      {"bad landing at a finish line", DeathCause::BadLanding, "Bad landing!"},
      {"let go still facing ahead", DeathCause::ReleasedTooEarly, "Let go too early!"},
      {"let go nose down", DeathCause::ReleasedTooLate, "Let go too late!"},
      {"ring frame in obstacle mode", DeathCause::RingHit, "Hit a ring!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40).Girl().Add(kReasonLine);
    const test::DeathScene scene = test::AddDeathScene(level, c.cause);
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    test::PrepareDeathScene(*this, scene);
    StepFrames(1);
    EXPECT_EQ(Player().GetDeathCause(), DeathCause::None);
    StartGame();
    ASSERT_TRUE(test::PlayDeathScene(*this, scene));
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
    EXPECT_EQ(Player().GetDeathCause(), c.cause);

    // The lose screen opens later; its line reads the cause when it shows.
    Object("/Canvas2/Reason").SetActive(true);
    EXPECT_EQ(Get<ui::Text>("/Canvas2/Reason").GetText(), c.words);
  }
}

TEST_F(LoseReasonTest, TheFirstRuleStaysAndWithoutADeathTheLineIsEmpty) {
  // The ragdoll of a girl who died on a bar can still hit a ring afterwards.
  LevelBuilder level;
  level.Floor(-5, 40).Girl().Bar("Bar", {0, 0.9f, 2.5f}).Add(kReasonLine).Add(R"({"name": "Frame", "position": [0, 1, 30],
      "components": [{"BoxCollider": {"layer": "Track", "size": [0.3, 1.0, 0.3]}}, {"TorusObstacle": {}}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  Player().GetTransform().SetRotation(math::Euler(-60.0f, 0.0f, 0.0f));
  StepFrames(1);
  Object("/Canvas2/Reason").SetActive(true);
  EXPECT_EQ(Get<ui::Text>("/Canvas2/Reason").GetText(), "");
  Object("/Canvas2/Reason").SetActive(false);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
  Settings().SetPlayGameMode(0);
  Player().OnCollisionBegin(Collision{nullptr, &Object("/Frame"), nullptr, nullptr, Vec3(0.0f), {}});
  EXPECT_EQ(Player().GetDeathCause(), DeathCause::BadGrip);
}

TEST_F(LoseReasonTest, TheShippedLoseScreenCarriesTheReasonLine) {
  ASSERT_NE(LoadScene(R"({"objects": [{"prefab": "prefabs/screens/screens.json"}]})"), nullptr);
  const LoseReasonLabel* label = Object("/Screens/Lose/Card/Reason").GetComponent<LoseReasonLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->WordsFor(DeathCause::BadGrip), "Bad grip!");
  EXPECT_EQ(label->WordsFor(DeathCause::None), "");
}

}  // namespace
}  // namespace salto::game
