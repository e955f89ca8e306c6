// The pipe's path follower: the length table, points by distance, and the ride.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/io/FileSceneSource.h"
#include "engine/physics/BoxCollider.h"
#include "game/track/MoveAlongPath.h"
#include "game/track/PipeObstacle.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

class PipeTest : public test::GameFixture {
 protected:
  /// A follower on `points` and a free box to carry, one physics step per frame.
  void Load(const std::vector<Vec3>& points, float speed = 10.0f) {
    ASSERT_NE(LoadScene(Level(points, speed)), nullptr);
    SetFrameStep(kStep);
    StepFrames(1);
  }
  static std::string Level(const std::vector<Vec3>& points, float speed) {
    std::string children;
    std::string route;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::string name = "P" + std::to_string(i);
      children += (i > 0 ? ", " : "") + std::string(R"({"name": ")") + name + R"(", "position": )" +
                  LevelBuilder::Array(points[i]) + "}";
      route += (i > 0 ? ", \"" : "\"") + name + "\"";
    }
    LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
    level.Add(R"({"name": "Path", "components": [{"MoveAlongPath": {"route": [)" + route +
              R"(], "speed": )" + std::to_string(speed) + "}}], \"children\": [" + children + "]}")
        .Add(R"({"name": "Box", "position": [0, 0, 0], "components": [
                   {"RigidBody": {"useGravity": false}}, {"BoxCollider": {"size": [0.4, 0.4, 0.4]}}]})");
    return level.Json();
  }
  MoveAlongPath& Follower() { return Get<MoveAlongPath>("/Path"); }
  RigidBody& Box() { return Get<RigidBody>("/Box"); }
};

TEST_F(PipeTest, TheLengthTableHoldsTheDistanceFromTheFirstPointToEachPoint) {
  Load({{0, 0, 0}, {0, 0, 3}, {0, 4, 3}, {0, 4, 8}});
  EXPECT_EQ(Follower().DiffList(), (std::vector<float>{0.0f, 3.0f, 7.0f, 12.0f}));
  EXPECT_EQ(Follower().Length(), 12.0f);
}

TEST_F(PipeTest, APointByDistanceHitsThePointsExactlyAndIsClampedToThePath) {
  Load({{0, 0, 0}, {0, 0, 3}, {0, 4, 3}, {0, 4, 8}});
  struct Case {
    float distance;
    Vec3 point;
  };
  const Case cases[] = {
      {0.0f, {0, 0, 0}},         {3.0f, {0, 0, 3}},        {7.0f, {0, 4, 3}},
      {1.5f, {0, 0, 1.5f}},      {5.0f, {0, 2, 3}},        {-4.0f, {0, 0, 0}},
      {12.0f, {0, 4, 7.9999f}},  {50.0f, {0, 4, 7.9999f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const Vec3 p = Follower().PositionFromDistance(c.distance);
    if (c.distance == 3.0f || c.distance == 7.0f || c.distance == 0.0f) {
      EXPECT_TRUE(test::VecNear(p, c.point, 0.0f)) << "exactly the point";
    } else {
      EXPECT_TRUE(test::VecNear(p, c.point, 2e-5f));
    }
  }
  // The points are read as they stand now; the table stays as it was built.
  Get<Transform>("/Path/P1").SetPosition(Vec3(0, 0, 4));
  EXPECT_TRUE(test::VecNear(Follower().PositionFromDistance(3.0f), Vec3(0, 0, 4), 0.0f));
  EXPECT_EQ(Follower().Length(), 12.0f);
}

TEST_F(PipeTest, ARideLastsTheCeilingOfTheLengthOverStepTimesSpeedSteps) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    float speed;
    int steps;
  };
  const Case cases[] = {
      {"5.1 m at 10", {{0, 0, 0}, {0, 0, 5.1f}}, 10.0f, 26},
      {"3 m at 7", {{0, 0, 0}, {0, 0, 3}}, 7.0f, 22},
      {"12.3 m bent at 10", {{0, 0, 0}, {3, 0, 4}, {3, 0, 11.3f}}, 10.0f, 62},
      // A doubled point is a segment of no length: the ride skips it.
      {"12.3 m bent at 10, every point doubled",
       {{0, 0, 0}, {0, 0, 0}, {3, 0, 4}, {3, 0, 4}, {3, 0, 11.3f}, {3, 0, 11.3f}}, 10.0f, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.points, c.speed);
    ASSERT_EQ(static_cast<int>(std::ceil(Follower().Length() / (kStep * c.speed))), c.steps);
    Follower().SetInitPipe(&Box(), StateMovePipe::Top);
    Follower().PlayPipe();
    int steps = 0;
    while (Follower().IsRiding() && steps < 1000) {
      StepFrames(1);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    // Ended: the step leaves the body alone, and it keeps the ride's last velocity.
    const Vec3 velocity = Box().Velocity();
    EXPECT_GT(glm::length(velocity), 0.5f * c.speed);
    const Vec3 last = c.points.back();
    EXPECT_GT(glm::distance(Box().Position(), last), 0.05f) << "the smoothed body trails the path";
    StepFrames(1);
    EXPECT_TRUE(test::VecNear(Box().Velocity(), velocity, 1e-4f));
    EXPECT_TRUE(Follower().IsPlay());
  }
}

TEST_F(PipeTest, EachStepTheBodyClosesAFifthOfTheGapToThePathAndItsFacingATenthOfItsTurn) {
  // At 0.02 s steps the smoothed position moves step × 10 = 0.2 of the way to the path's
  // point, and the smoothed facing a normalised blend of step × 5 = 0.1 toward the
  // direction of travel; the body shows the facing turned by (0, -90, 90) for a ride on top.
  Load({{0, 0, 0}, {0, 0, 1}, {3, 0, 4}, {3, 0, 10}});  // two bends for the facing to follow
  Follower().SetInitPipe(&Box(), StateMovePipe::Top);
  Follower().PlayPipe();
  const Vec3 right = Get<Transform>("/Path").Right();
  Vec3 pos = Box().Position();
  Vec3 old = pos;
  Quat rot = math::Identity();
  float u = 0.0f;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    u += kStep * 10.0f;  // the point is read where the ride gets to by the end of the step
    pos = pos + (Follower().PositionFromDistance(u) - pos) * (kStep * 10.0f);
    const Quat look = math::LookRotation(pos - old, right);
    rot = step == 0 ? look : math::NLerp(rot, look, kStep * 5.0f);  // from nothing, the first blend is the look
    StepFrames(1);
    Box().SetKinematic(true);  // only the follower moves it: no integration between the steps
    ASSERT_TRUE(test::VecNear(Box().Position(), pos, 1e-4f));
    ASSERT_TRUE(test::QuatNear(Box().Rotation(), rot * math::Euler(0.0f, -90.0f, 90.0f), 0.05f));
    old = pos;
  }
}

TEST_F(PipeTest, TheRideStartsWhereTheBodyIsMovesItInItsFirstStepAndHoldsItKinematicFor0_2s) {
  Load({{0, 0, 0}, {0, 0, 6}, {0, 2, 10}});
  Get<Transform>("/Box").SetPosition(Vec3(1.0f, 0.5f, -1.0f));
  Box().SetVelocity(Vec3(3.0f, 0.0f, 0.0f));
  Follower().SetInitPipe(&Box(), StateMovePipe::Bottom);
  Follower().PlayPipe();
  EXPECT_TRUE(test::VecNear(Get<Transform>("/Path/P0").Position(), Vec3(1.0f, 0.5f, -1.0f), 0.0f));
  EXPECT_TRUE(Box().IsKinematic());
  EXPECT_EQ(Follower().DiffList()[1], 6.0f) << "the table is not rebuilt";
  StepFrames(1);
  // The first step already moves her: a fifth of the way to the point 0.2 m along the
  // path (10 m/s for 0.02 s) from where she entered, so she does not stand still in the
  // pipe's mouth for a step.
  const Vec3 entry(1.0f, 0.5f, -1.0f);
  const Vec3 first = entry + (Follower().PositionFromDistance(0.2f) - entry) * 0.2f;
  EXPECT_TRUE(test::VecNear(Box().Position(), first, 1e-5f));
  EXPECT_TRUE(test::VecNear(Box().Velocity(), (first - entry) / kStep, 1e-3f));
  // Facing: the smoothed look rotation along that first move, turned by (0, 90, 90).
  const Quat look = math::LookRotation(first - entry, Get<Transform>("/Path").Right());
  EXPECT_TRUE(test::QuatNear(Box().Rotation(), look * math::Euler(0.0f, 90.0f, 90.0f), 0.01f));
  StepFrames(8);
  EXPECT_TRUE(Box().IsKinematic());
  StepFrames(2);  // 0.2 s after the start
  EXPECT_FALSE(Box().IsKinematic());
  EXPECT_GT(Box().Position().z, -1.0f);
}

TEST_F(PipeTest, PressingABeforeABodyIsHandedOverDoesNothingAndAfterwardsRestartsTheRide) {
  Load({{0, 0, 0}, {0, 0, 6}});
  GetLog().Clear();
  Pointer().SetKey(Key::A, true);
  StepFrames(1);
  Pointer().SetKey(Key::A, false);
  StepFrames(1);
  EXPECT_FALSE(Follower().IsPlay());
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
  Follower().SetInitPipe(&Box(), StateMovePipe::Top);
  Pointer().SetKey(Key::A, true);
  StepFrames(1);
  EXPECT_TRUE(Follower().IsPlay());
}

TEST_F(PipeTest, PointsInOnePlaceAreSkippedAndTheEndOfALongRouteIsItsLastPoint) {
  Load({{0, 0, 0}, {0, 0, 3}, {0, 0, 3}, {0, 4, 3}, {0, 4, 3}});
  EXPECT_EQ(Follower().DiffList(), (std::vector<float>{0.0f, 3.0f, 3.0f, 7.0f, 7.0f}));
  EXPECT_TRUE(test::VecNear(Follower().PositionFromDistance(3.0f), Vec3(0, 0, 3), 0.0f));
  EXPECT_TRUE(test::VecNear(Follower().PositionFromDistance(5.0f), Vec3(0, 2, 3), 1e-6f));
  EXPECT_TRUE(test::VecNear(Follower().PositionFromDistance(9.0f), Vec3(0, 3.9999f, 3), 2e-5f));
  // 3 km: the clamp's 0.0001 m below the length rounds to the length itself, which no
  // segment holds; the point is the route's end (it used to be point 1).
  Load({{0, 0, 0}, {0, 0, 1}, {0, 0, 3000}, {0, 0, 3000}});
  EXPECT_TRUE(test::VecNear(Follower().PositionFromDistance(3000.0f), Vec3(0, 0, 3000), 1e-3f));
}

TEST_F(PipeTest, AFollowerThatCouldNeverCarryHerDoesNotLoadAndOneMadeSoLaterCarriesNobody) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    float speed;
    const char* error;
  };
  const Case cases[] = {
      {"one point", {{0, 0, 0}}, 10.0f, "MoveAlongPath on /Path: the route has 1 point(s): a ride needs two or more"},
      {"two points in one place", {{1, 1, 1}, {1, 1, 1}}, 10.0f, "MoveAlongPath on /Path: the route has no length"},
      {"speed 0", {{0, 0, 0}, {0, 0, 6}}, 0.0f, "at /objects/0/components/0/MoveAlongPath/speed: expected a number from 0.5"},
      {"backwards", {{0, 0, 0}, {0, 0, 6}}, -10.0f, "got -10"},
      {"as good as stopped", {{0, 0, 0}, {0, 0, 6}}, 0.001f, "got 0.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Scene*> loaded = LoadSceneFromText(Level(c.points, c.speed), "pipe", LoadMode::Single);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.GetError().ToString().find(c.error), std::string::npos) << loaded.GetError().ToString();
  }

  // Points moved onto one by code after the load, before the level starts.
  ASSERT_NE(LoadScene(Level({{0, 0, 0}, {0, 0, 6}}, 10.0f)), nullptr);
  Get<Transform>("/Path/P1").SetPosition(Vec3(0.0f));
  GetLog().Clear();
  SetFrameStep(kStep);
  StepFrames(1);
  EXPECT_TRUE(GetLog().Contains("MoveAlongPath on /Path: the route has no length: its points all lie in one place; "
                                "the pipe carries nobody",
                                LogLevel::Error));
  EXPECT_FALSE(Follower().CanCarry());
  Follower().SetInitPipe(&Box(), StateMovePipe::Top);
  Follower().PlayPipe();
  EXPECT_FALSE(Follower().IsPlay());
  StepFrames(5);
  EXPECT_TRUE(test::VecNear(Box().Position(), Vec3(0.0f), 1e-6f));
}

TEST_F(PipeTest, APipeSwitchesItsTriggerOffAndStartsTheRideOfTheBodyItWasGiven) {
  LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
  level.Pipe("Pipe", {0, 0, 0}).Add(R"({"name": "Box", "position": [0, 0, 0.3], "components": [
      {"RigidBody": {"useGravity": false}}, {"BoxCollider": {"size": [0.4, 0.4, 0.4]}}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  auto& pipe = Get<PipeObstacle>("/Pipe");
  pipe.SetRigitbodyMove(&Get<RigidBody>("/Box"), true);
  EXPECT_EQ(pipe.GetMoveAlongPath()->GetStateMovePipe(), StateMovePipe::Bottom);
  pipe.SetRigitbodyMove(&Get<RigidBody>("/Box"), false);
  EXPECT_EQ(pipe.GetMoveAlongPath()->GetStateMovePipe(), StateMovePipe::Top);
  pipe.ActivationObstacle();
  EXPECT_FALSE(Get<BoxCollider>("/Pipe").IsEnabled());
  EXPECT_TRUE(pipe.GetMoveAlongPath()->IsPlay());
  EXPECT_FALSE(pipe.IsCriticalObstacle());
}

}  // namespace
}  // namespace salto::game
