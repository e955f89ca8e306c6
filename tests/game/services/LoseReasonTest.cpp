// Why she died, in words: each death rule leaves its cause on the player, and the lose
// screen's reason line shows the words for it.

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/LoseReasonLabel.h"
#include "game/screens/ScreenRegistration.h"
#include "tests/support/game/DeathScene.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Kills the player by different rules and checks three results: the cause stored on her, the words
// the reason line shows for it and the track progress beside those words. The tests that play a
// run build a level as JSON, load it, pose the girl before the first frame, start the game and
// step until her state is Dead. The reason line and the lose card are inactive children at first,
// because they take their values when they are switched on. Activating them before the death would
// therefore show the state of a girl still alive.
const Quat kFacingBack(0.0f, 0.0f, 1.0f, 0.0f);

/// A reason line like the lose screen's, switched off until the death.
constexpr const char* kReasonLine = R"({"name": "Canvas2", "components": [{"Canvas": {}}], "children": [
  {"name": "Reason", "active": false, "components": [{"RectTransform": {}}, {"Text": {}}, {"LoseReasonLabel": {"_text": "."}}]}]})";

class LoseReasonTest : public test::GameFixture {
 protected:
  // The levels name LoseReasonLabel and the progress components in their JSON, so these types have
  // to be registered before a test body loads a scene.
  LoseReasonTest() { RegisterScreenComponents(); }
};

TEST_F(LoseReasonTest, EachDeathRuleLeavesItsCauseAndTheReasonLineSaysIt) {
  struct Case {
    const char* name;
    DeathCause cause;
    const char* words;
  };
  // The cause has two uses: it picks the scene to build, and it is the value expected on the
  // player afterwards. A row in which she dies by some other rule therefore fails.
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
    // The scene is prepared after loading, when the player exists, and before the first frame, so
    // she starts the run in the pose this death needs.
    test::PrepareDeathScene(*this, scene);
    StepFrames(1);
    // Each row loads a new level, so a cause left over from the row before would show up here.
    EXPECT_EQ(Player().GetDeathCause(), DeathCause::None);
    StartGame();
    ASSERT_TRUE(test::PlayDeathScene(*this, scene));
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
    EXPECT_EQ(Player().GetDeathCause(), c.cause);

    // The lose screen opens later; its line reads the cause when it shows.
    Object("/Canvas2/Reason").SetActive(true);
    // The percentage is rounded down, so a progress of 0.129 reads as 12%, not 13%.
    const int percent = static_cast<int>(std::floor(Player().TrackProgress() * 100.0f));
    EXPECT_EQ(Get<ui::Text>("/Canvas2/Reason").GetText(), fmt::format("{} {}%", c.words, percent));
  }
}

TEST_F(LoseReasonTest, TheProgressIsTheFurthestPointSheReachedAliveAndTheCardsShowIt) {
  // From z 0 to the finish line at z 20; she dies gripping a bar a quarter of the way along.
  LevelBuilder level;
  // Progress is measured against the finish line at z 20, so the bar at z 5 stands at 0.25. The
  // play bar's Fill starts at 0.9, a value no run has produced yet, so that a bar that is never
  // written to can be told from one at zero.
  level.Floor(-5, 40).Girl().Bar("Bar", {0, 0.9f, 5.0f}).FinishLine("Finish", {0, 0, 20}).Add(kReasonLine)
      .Add(R"({"name": "Bars", "components": [{"Canvas": {}}], "children": [
        {"name": "Play", "components": [{"RectTransform": {}}, {"TrackProgressBar": {"_fill": "./Fill"}}], "children": [
          {"name": "Fill", "components": [{"RectTransform": {}}, {"Image": {"_fillAmount": 0.9}}]}]},
        {"name": "Lose", "active": false, "components": [{"RectTransform": {}}, {"SetGameLoseData": {"_progressBarOrange": "./Fill"}}],
         "children": [{"name": "Fill", "components": [{"RectTransform": {}}, {"Image": {}}]}]}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  Player().GetTransform().SetRotation(math::Euler(-60.0f, 0.0f, 0.0f));  // a bad grip
  StepFrames(1);
  const auto fill = [&](const char* path) { return Get<ui::Image>(path).FillAmount(); };
  EXPECT_EQ(Player().TrackProgress(), 0.0f);
  // The level set this fill to 0.9, so reading 0 proves that the progress bar wrote to it within
  // the first frame.
  EXPECT_EQ(fill("/Bars/Play/Fill"), 0.0f);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetTransform().Position().z >= 2.0f; }, 2.0));
  StepFrames(1);
  const float z = Player().GetTransform().Position().z;
  // At z 2 this is about 2 / 20 = 0.1, and the tolerance of 0.01 stands for 0.2 m of track.
  EXPECT_NEAR(Player().TrackProgress(), z / 20.0f, 0.01f) << "the run fills the bar as she goes";
  EXPECT_NEAR(fill("/Bars/Play/Fill"), Player().TrackProgress(), 0.01f);

  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
  const float atDeath = Player().TrackProgress();
  EXPECT_GT(atDeath, 0.1f) << "her tilted capsule reaches the bar's volume short of its z";
  // 0.25 is the bar's own z, 5 / 20. She dies before her centre gets there.
  EXPECT_LT(atDeath, 0.25f);
  Player().GetTransform().SetPosition(Vec3(0.0f, 0.9f, 15.0f));  // her body thrown on does not count
  RunFor(1.0);
  // Counting the moved body would give 15 / 20 = 0.75. The comparison is exact because the value
  // must be frozen at death, not merely close.
  EXPECT_EQ(Player().TrackProgress(), atDeath);

  Object("/Bars/Lose").SetActive(true);
  EXPECT_EQ(fill("/Bars/Lose/Fill"), atDeath);
  Object("/Canvas2/Reason").SetActive(true);
  EXPECT_EQ(Get<ui::Text>("/Canvas2/Reason").GetText(),
            fmt::format("Bad grip! {}%", static_cast<int>(std::floor(atDeath * 100.0f))));
}

TEST_F(LoseReasonTest, TheFirstRuleStaysAndWithoutADeathTheLineIsEmpty) {
  // The ragdoll of a girl who died on a bar can still hit a ring afterwards.
  LevelBuilder level;
  // The frame stands at z 30, far behind the bar that kills her at z 2.5, so she cannot touch it
  // by herself during the run.
  level.Floor(-5, 40).Girl().Bar("Bar", {0, 0.9f, 2.5f}).Add(kReasonLine).Add(R"({"name": "Frame", "position": [0, 1, 30],
      "components": [{"BoxCollider": {"layer": "Track", "size": [0.3, 1.0, 0.3]}}, {"TorusObstacle": {}}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  Player().GetTransform().SetRotation(math::Euler(-60.0f, 0.0f, 0.0f));
  StepFrames(1);
  Object("/Canvas2/Reason").SetActive(true);
  // Without a cause the percentage is left out as well, not just the words.
  EXPECT_EQ(Get<ui::Text>("/Canvas2/Reason").GetText(), "");
  Object("/Canvas2/Reason").SetActive(false);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Dead; }, 3.0));
  Settings().SetPlayGameMode(0);
  // The contact is built by hand and passed straight to the handler, so the result does not depend
  // on where the ragdoll comes to rest. If a later rule could overwrite the first, the cause would
  // no longer be BadGrip.
  Player().OnCollisionBegin(Collision{nullptr, &Object("/Frame"), nullptr, nullptr, Vec3(0.0f), {}});
  EXPECT_EQ(Player().GetDeathCause(), DeathCause::BadGrip);
}

TEST_F(LoseReasonTest, TheShippedLoseScreenCarriesTheReasonLine) {
  // The screens are loaded without a player, which is enough here because WordsFor only maps a
  // cause to its words.
  ASSERT_NE(LoadScene(R"({"objects": [{"prefab": "prefabs/screens/screens.json"}]})"), nullptr);
  const LoseReasonLabel* label = Object("/Screens/Lose/Card/Reason").GetComponent<LoseReasonLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->WordsFor(DeathCause::BadGrip), "Bad grip!");
  EXPECT_EQ(label->WordsFor(DeathCause::None), "");
}

}  // namespace
}  // namespace salto::game
