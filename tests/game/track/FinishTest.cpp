// The finish zones: the line and the pool take a winning player over, walk her to their
// end point, turn her around and raise the win event once.

#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Time.h"
#include "game/track/FinishLineLogic.h"
#include "game/track/FinishWaterLogic.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Times the finish sequence from outside by watching a zone's IsFinish flag, which turns true when
// the walk starts and false once she is within 1.5 m of the end point; the turn and the win event
// follow. RunInto brings her to the Win state and stores the arrival time, and TimeUntil then
// returns the moment each later phase begins, so the tests compare differences between phases. The
// phases have to be awaited in order, since each wait starts from the current frame. A step of
// 1/64 s is exact in binary, so tolerances can be counted in whole frames.
constexpr float kFrame = 1.0f / 64.0f;

class FinishTest : public test::GameFixture {
 protected:
  /// She runs (kinematic, so only the zone moves her) into a zone at z = 2.
  void RunInto(bool pool, const std::string& overrides, float frameStep = kFrame) {
    LevelBuilder level;
    level.Floor(-5, 60).KinematicGirl();
    if (pool) {
      level.Pool("Finish", {0, 0, 2}, overrides);
    } else {
      level.FinishLine("Finish", {0, 0, 2}, overrides);
    }
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    // Some tests call RunInto several times and then expect exactly one win, so events from an
    // earlier round must be gone.
    ForgetEvents();
    // Set before the first frame, so that the whole sequence runs at one frame length.
    SetFrameStep(frameStep);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Win; }, 2.0));
    arrived = Time::GameTime();
  }
  Vec3 Where() { return Player().GetTransform().Position(); }
  /// Frames until `condition`, at most `seconds`.
  template <typename F>
  double TimeUntil(F condition, double seconds) {
    // The result is dropped: on a timeout the returned time is simply the time the wait ended, and
    // the callers' checks on the durations have to catch it.
    RunUntilFor(condition, seconds);
    return Time::GameTime();
  }
  // Game time at which she entered the Win state, written by RunInto. The delays of the landing
  // and the pool are measured from it.
  double arrived = 0.0;
};

TEST_F(FinishTest, TheLineLandsHerWalksHerFromHalfASecondOnThenTurnsHerForOneAndAHalfSecondsAndWinsOnce) {
  // End is relative to the zone, so 2 + 6 puts the end point at z 8, the number the stopping
  // checks below use.
  RunInto(false, R"({"End": {"position": [0, 0.9, 6]}})");
  auto& line = Get<FinishLineLogic>("/Finish");
  EXPECT_EQ(Player().GetAnimator()->CurrentStateName(), "landing");
  EXPECT_TRUE(Object("/WinFX").ActiveSelf()) << "the win effects at once";
  const Vec3 landed = Where();

  const double walking = TimeUntil([&] { return line.IsFinish(); }, 1.0);
  EXPECT_NEAR(walking - arrived, 0.5, 2 * kFrame);
  EXPECT_TRUE(test::VecNear(Where(), landed, 0.0f)) << "no walk before";
  // The animator clears a trigger when it takes the transition, so depending on the frame either
  // the trigger is still set or the new state is already running.
  EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Walk") || Player().GetAnimator()->CurrentStateName() == "run");
  for (int i = 1; i <= 5; ++i) {
    StepFrames(1);
    EXPECT_NEAR(Where().z - landed.z, 0.1f * static_cast<float>(i), 1e-5f) << "0.1 m a frame";
  }
  const double stopped = TimeUntil([&] { return !line.IsFinish(); }, 3.0);
  EXPECT_LT(std::abs(8.0f - Where().z), 1.5f);
  // Taking off the last 0.1 m step gives her position one frame earlier. From about z 1.75, 48
  // steps bring her to 6.55, which is 1.45 m short of 8; one step before that she was still 1.55 m
  // short.
  EXPECT_GE(std::abs(8.0f - (Where().z - 0.1f)), 1.5f) << "she stops on the first frame within 1.5 m";
  EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Idle") || Player().GetAnimator()->CurrentStateName() == "idle");

  const double won = TimeUntil([&] { return !Wins().empty(); }, 3.0);
  EXPECT_NEAR(won - stopped, 1.5, 2 * kFrame);
  // Landed upright facing ahead, she ends facing back down the track.
  EXPECT_TRUE(test::QuatNear(Player().GetTransform().Rotation(), math::Euler(0.0f, 180.0f, 0.0f), 0.5f));
  // The extra two seconds give a repeated win event time to show up.
  RunFor(2.0);
  EXPECT_EQ(Wins().size(), 1u);
}

TEST_F(FinishTest, ALineStopsAGirlWhoArrivesAtSpeedSoSheStaysOnItsDeck) {
  // A jump ends on the line at the ramp's 10 m/s; the floor ends 12 m past the line, as
  // the deck of the shipped line does.
  LevelBuilder level;
  // Child positions are relative to their parents: the jump comes down at z 16, just past the line
  // at 15, and the end point lies at z 23. That leaves 4 m of floor before the edge at 27, which
  // she would cross if she kept her speed.
  level.Floor(-5, 27).Girl().Ramp("Ramp", {0, 0, 2},
                                  R"({"Destination": {"position": [0, 0.9, 14]}, "High": {"position": [0, 4, 7]}})")
      .FinishLine("Finish", {0, 0, 15}, R"({"End": {"position": [0, 0.9, 8]}})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  Settings().SetDefaultSpeedRotate(0.0f);  // she flies upright
  StepFrames(1);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Win; }, 5.0));
  ASSERT_TRUE(RunUntilFor([&] { return !Wins().empty(); }, 6.0));
  // Any speed left after the win would carry her on during these two seconds, so the position is
  // checked only afterwards.
  RunFor(2.0);
  EXPECT_GT(Where().y, 0.5f) << "on the deck, not fallen off it";
  EXPECT_LT(Where().z, 27.0f);
  // She may stop up to 1.5 m short of the end point; the remaining 0.1 m is slack.
  EXPECT_NEAR(Where().z, 23.0f, 1.6f) << "by the end point";
  EXPECT_LT(glm::length(Player().GetRigidbody()->Velocity()), 0.5f);
}

TEST_F(FinishTest, TheTurnIsFrontLoadedAndDependsOnTheFrameRate) {
  // The end point is at z 2.5 and she enters at about 1.75, so she is already within 1.5 m when
  // the walk begins.
  RunInto(false, R"({"End": {"position": [0, 0.9, 0.5]}})", 1.0f / 60.0f);
  auto& line = Get<FinishLineLogic>("/Finish");
  RunUntilFor([&] { return line.IsFinish(); }, 1.0);
  StepFrames(1);  // within 1.5 m at once: the turn starts
  const Quat start = Player().GetTransform().Rotation();
  const double turning = Time::GameTime();
  // 1/60 s is not exact in binary, so 18 frames may add up to slightly less than 0.3 s. The small
  // margin keeps the wait from taking one frame too many.
  RunUntilFor([&] { return Time::GameTime() >= turning + 0.3 - 1e-6; }, 1.0);
  const float at03 = math::Angle(start, Player().GetTransform().Rotation());
  // A turn at constant speed over 1.5 s would have covered only 36° after 0.3 s, and 60° after 0.5
  // s.
  EXPECT_GT(at03, 140.0f);
  EXPECT_LT(at03, 160.0f);
  RunUntilFor([&] { return Time::GameTime() >= turning + 0.5 - 1e-6; }, 1.0);
  EXPECT_GT(math::Angle(start, Player().GetTransform().Rotation()), 176.0f);
}

TEST_F(FinishTest, ThePoolSurfacesHerAt0_7sMovesHerFrom1_5sAndTurnsHerAfterAPause) {
  RunInto(true, "{}");
  auto& pool = Get<FinishWaterLogic>("/Finish");
  EXPECT_EQ(Player().GetAnimator()->CurrentStateName(), "poolUp");
  EXPECT_TRUE(Get<ParticleSystem>("/Finish/SplashIn").IsPlaying());
  EXPECT_FALSE(Get<ParticleSystem>("/Finish/SplashOut").IsPlaying());
  EXPECT_FALSE(Object("/WinFX").ActiveSelf()) << "the pool switches the effects on at the end point";

  const Vec3 up = Get<Transform>("/Finish/Up").Position();
  // The tight tolerance means she has to be exactly at the Up point, not merely passing near it.
  const double surfaced = TimeUntil([&] { return test::VecNear(Where(), up, 1e-6f); }, 1.0);
  EXPECT_NEAR(surfaced - arrived, 0.7, 2 * kFrame);
  EXPECT_TRUE(Get<ParticleSystem>("/Finish/SplashOut").IsPlaying());

  const double moving = TimeUntil([&] { return pool.IsFinish(); }, 2.0);
  // The 1.5 s count from her arrival, not from surfacing, so she rests at the Up point for about
  // 0.8 s.
  EXPECT_NEAR(moving - arrived, 1.5, 3 * kFrame);
  const double stopped = TimeUntil([&] { return !pool.IsFinish(); }, 3.0);
  EXPECT_LT(std::abs(Get<Transform>("/Finish/End").Position().z - Where().z), 1.5f);
  EXPECT_TRUE(Object("/WinFX").ActiveSelf());
  const double won = TimeUntil([&] { return !Wins().empty(); }, 4.0);
  // A pause of 0.4 s comes before the 1.5 s turn, so the win follows 1.9 s after she stops.
  EXPECT_NEAR(won - stopped, 0.4 + 1.5, 3 * kFrame);
  RunFor(2.0);
  EXPECT_EQ(Wins().size(), 1u);
}

TEST_F(FinishTest, OnlyTheForwardDistanceToTheEndPointCounts) {
  struct Case {
    const char* name;
    const char* end;
  };
  // In the second case the end point is only about 0.25 m ahead in z but 20 m to the side. If the
  // straight-line distance counted, she would go on walking.
  const Case cases[] = {{"close ahead", R"({"End": {"position": [0, 0.9, 1]}})"},
                        {"level in z, far to the side", R"({"End": {"position": [20, 0.9, 0]}})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunInto(false, c.end);
    auto& line = Get<FinishLineLogic>("/Finish");
    const Vec3 landed = Where();
    RunUntilFor([&] { return line.IsFinish(); }, 1.0);
    StepFrames(1);
    EXPECT_FALSE(line.IsFinish()) << "stopped on the first moving frame";
    // Even when she stops at once, she has taken one full 0.1 m step, because the flag is cleared
    // on a frame that also moves her.
    EXPECT_NEAR(glm::distance(Where(), landed), 0.1f, 1e-5f);
    RunFor(2.0);
    EXPECT_EQ(Wins().size(), 1u);
  }
}

TEST_F(FinishTest, TheWalkIsAFixedStepPerFrameSoItTakesLongerAtALowerFrameRate) {
  struct Case {
    float frameStep;
    double seconds;  // 4.8 m (from 1.75 to 1.5 short of 8) at 0.1 m a frame: 48 frames
  };
  for (const Case c : {Case{1.0f / 60.0f, 0.8}, Case{1.0f / 30.0f, 1.6}}) {
    SCOPED_TRACE(c.frameStep);
    RunInto(false, R"({"End": {"position": [0, 0.9, 6]}})", c.frameStep);
    auto& line = Get<FinishLineLogic>("/Finish");
    const double from = TimeUntil([&] { return line.IsFinish(); }, 1.0);
    const double to = TimeUntil([&] { return !line.IsFinish(); }, 3.0);
    // The tolerance grows with the frame length, but at 1/30 s it is still only 0.067 s, far below
    // the 0.8 s between the two cases.
    EXPECT_NEAR(to - from, c.seconds, 2.0 * c.frameStep);
  }
}

}  // namespace
}  // namespace salto::game
