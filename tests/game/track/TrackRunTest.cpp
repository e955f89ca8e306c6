// A scripted run through the test level (assets/scenes/tests/track_run.json): a ramp, a
// bar, a ring, a pipe, a slide and a pool, from the start tap to the win event.

#include <gtest/gtest.h>


#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/Time.h"
#include "game/track/TorusObstacle.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

class TrackRunTest : public test::GameFixture {};

TEST_F(TrackRunTest, AScriptedRunReachesTheWinEventThroughEveryElement) {
  const std::string level = ReadAsset("scenes/tests/track_run.json");
  ASSERT_FALSE(level.empty());
  ASSERT_NE(LoadScene(level), nullptr);
  StepFrames(1);
  PlayerHandler& player = Player();
  test::StateRecorder states(player);

  // The girl idles until the start tap.
  const Vec3 start = player.GetTransform().Position();
  RunFor(1.0);
  EXPECT_EQ(player.GetState(), StatePlayer::Idle);
  EXPECT_NEAR(player.GetTransform().Position().z, start.z, 1e-4f);

  StartGame();
  bool tapped = false;
  const bool won = RunUntilFor([&] {
    TapOnBarWhenFacingUp(tapped);  // on the bar she lets go once she faces up and ahead
    return !Wins().empty();
  }, 20.0);
  ASSERT_TRUE(won) << states.Text() << " at " << math::ToString(player.GetTransform().Position());
  EXPECT_EQ(states.Text(), "Idle Run Jump RotateHorizontal Jump Pipe Slide Jump Win");

  // The ring on the way off the bar gave its outfit.
  EXPECT_TRUE(Get<TorusObstacle>("/Ring").IsPassed());
  const Color outfit = player.GetSkins()->Skins()[2].col;
  EXPECT_EQ(Get<ParticleSystemRenderer>("/Girl/Player/Sparkle").GetMaterial()->GetColor("_Color"), outfit);

  // The level flow took the win: the counter and the win screen.
  EXPECT_EQ(Wins().size(), 1u);
  EXPECT_EQ(modules::saves::Saves::LevelComplete().Value(), 1);
  ASSERT_TRUE(IsAlive(modules::ui::UI::Instance));
  EXPECT_EQ(modules::ui::UI::Instance->History().back(), 2);
  EXPECT_TRUE(Object("/WinFX").ActiveSelf());
  EXPECT_TRUE(Losses().empty());
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);

  RunFor(3.0);
  EXPECT_EQ(Wins().size(), 1u);
  EXPECT_EQ(player.GetState(), StatePlayer::Win);
}

}  // namespace
}  // namespace salto::game
