// The frame loop under strain, with the whole test level: a long stall in one frame, a
// time scale of 4, a frame step of 0 and a return after a long pause. She must meet
// every element exactly once (no trigger missed, none entered twice) and nothing may
// turn into NaN.

#include <gtest/gtest.h>

#include <map>

#include "engine/scene/Time.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

struct Strain {
  const char* name;
  double at;          ///< seconds of play after the start tap when the strain comes
  float stall;        ///< one frame this long (0: none)
  float timeScale;    ///< from `at` on
  int zeroSteps;      ///< frames of step 0 at `at`
};

class StallTest : public test::GameFixture, public ::testing::WithParamInterface<Strain> {};

void PrintTo(const Strain& strain, std::ostream* os) { *os << strain.name; }

TEST_P(StallTest, EveryElementIsMetOnceAndTheRunStillWins) {
  const Strain& strain = GetParam();
  ASSERT_NE(LoadScene(ReadAsset("scenes/tests/track_run.json")), nullptr);
  StepFrames(1);
  PlayerHandler& player = Player();
  test::StateRecorder states(player);
  StartGame();

  bool tapped = false;
  bool strained = false;
  const double started = Time::GameTime();
  const bool won = RunUntilFor([&] {
    if (!strained && Time::GameTime() - started >= strain.at) {
      strained = true;
      if (strain.timeScale != 1.0f) Time::SetTimeScale(strain.timeScale);
      for (int i = 0; i < strain.zeroSteps; ++i) GetEngine().RunFrame(0.0f);
      if (strain.stall > 0.0f) GetEngine().RunFrame(strain.stall);
    }
    TapOnBarWhenFacingUp(tapped);  // on the bar she lets go once she faces up and ahead
    EXPECT_TRUE(math::IsFinite(player.GetTransform().Position()));
    return !Wins().empty() || !Losses().empty();
  }, 60.0);
  Time::SetTimeScale(1.0f);
  ASSERT_TRUE(won) << states.Text();
  EXPECT_EQ(states.Text(), "Idle Run Jump RotateHorizontal Jump Pipe Slide Jump Win");
  EXPECT_EQ(Wins().size(), 1u);
}

const Strain kStrains[] = {
    {"NoStrain", 0.0, 0.0f, 1.0f, 0},
    {"TwoSecondStallWhileRunning", 0.3, 2.0f, 1.0f, 0},
    {"TwoSecondStallInTheAir", 1.0, 2.0f, 1.0f, 0},
    {"TwoSecondStallInThePipe", 3.0, 2.0f, 1.0f, 0},
    {"TenMinutePauseInTheAir", 1.0, 600.0f, 1.0f, 0},
    {"FramesOfStepZero", 1.0, 0.0f, 1.0f, 30},
    {"TimeScaleFour", 0.2, 0.0f, 4.0f, 0},
};

INSTANTIATE_TEST_SUITE_P(Strains, StallTest, ::testing::ValuesIn(kStrains),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace salto::game
