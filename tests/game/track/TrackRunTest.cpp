// A scripted run through the test level (assets/scenes/tests/track_run.json): a ramp, a
// bar, a ring, a pipe, a slide and a pool, from the start tap to the win event.

#include <gtest/gtest.h>

#include <functional>

#include "engine/io/FileSceneSource.h"
#include "engine/io/JsonText.h"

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

TEST_F(TrackRunTest, APipeOrSlideThatCouldNeverCarryHerIsRefusedAndADoubledRoutePointRidesThrough) {
  // Each of these loaded and held her in the element for ever (neither the floor nor the
  // ceiling of the track is ever reached); now the level does not load, with the place.
  const Json level = Json::parse(ReadAsset("scenes/tests/track_run.json"));
  auto instance = [](Json& scene, const std::string& name) -> Json& {
    for (Json& entry : scene["objects"]) {
      if (entry.value("name", "") == name) return entry;
    }
    throw std::runtime_error("no " + name);
  };
  struct Case {
    const char* name;
    std::function<void(Json&)> breakIt;
    const char* error;
  };
  const Case cases[] = {
      {"pipe speed 0", [&](Json& o) { instance(o, "Pipe")["override"]["Path"]["MoveAlongPath"]["speed"] = 0; },
       "Path/MoveAlongPath/speed: expected a number from 0.5 to 1000, got 0"},
      {"pipe route points in one place",
       [&](Json& o) {
         for (const char* p : {"Path/P0", "Path/P1", "Path/P2", "Path/P3", "Path/P4"}) {
           instance(o, "Pipe")["override"][p]["position"] = {0, 1, 0};
         }
       },
       "MoveAlongPath on /Pipe/Path: the route has no length"},
      {"slide pushing her back", [&](Json& o) { instance(o, "Slide")["override"]["SlideObstacle"]["_speedSlide"] = -4; },
       "SlideObstacle/_speedSlide: expected a number from 0.1 to 10000, got -4"},
      {"slide ending where she comes in", [&](Json& o) { instance(o, "Slide")["override"]["End"]["position"] = {0, 0, 0}; },
       "SlideObstacle on /Slide: the end /Slide/End lies inside the slide's trigger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json broken = level;
    c.breakIt(broken);
    Result<Scene*> loaded = LoadSceneFromText(broken.dump(), "track_run", LoadMode::Single);
    if (loaded) {
      // What it did before: she never reaches a win or a loss.
      StepFrames(1);
      StartGame();
      bool tapped = false;
      const bool ended = RunUntilFor([&] {
        TapOnBarWhenFacingUp(tapped);
        return !Wins().empty() || !Losses().empty();
      }, 60.0);
      ADD_FAILURE() << "loaded; the level " << (ended ? "ended" : "never ended in 60 s");
      continue;
    }
    EXPECT_NE(loaded.GetError().ToString().find(c.error), std::string::npos) << loaded.GetError().ToString();
  }

  // A point given twice (what a track editor leaves) is a segment the ride skips.
  Json doubled = level;
  instance(doubled, "Pipe")["override"]["Path"]["MoveAlongPath"]["route"] = {"P0", "P1", "P1", "P2", "P3", "P4", "P4"};
  ASSERT_NE(LoadScene(doubled.dump()), nullptr);
  StepFrames(1);
  test::StateRecorder states(Player());
  StartGame();
  bool tapped = false;
  ASSERT_TRUE(RunUntilFor([&] {
    TapOnBarWhenFacingUp(tapped);
    return !Wins().empty();
  }, 20.0)) << states.Text();
  EXPECT_EQ(states.Text(), "Idle Run Jump RotateHorizontal Jump Pipe Slide Jump Win");
}

}  // namespace
}  // namespace salto::game
