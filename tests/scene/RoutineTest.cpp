// Routines: when each kind of wait resumes, what stops a routine, and the timing cases
// that fades and scripted sequences rely on.

#include <gtest/gtest.h>

#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

class RoutineTest : public SceneFixture {
 protected:
  RoutineTest() {
    Recorder::Register();
    LoadScene(R"({"objects": [{"name": "Owner", "components": [{"Recorder": {}}]}]})");
    owner = Find("/Owner")->GetComponent<Recorder>();
  }
  /// Frame number of the current engine.
  std::int64_t Frame() { return GetEngine().GetTime().frameCount; }

  Recorder* owner = nullptr;
};

// Each routine writes the frame numbers at which it passed its steps into `log`.
Routine WaitFrames(std::vector<std::int64_t>* log, int frames) {
  log->push_back(Time::FrameCount());
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame{};
    log->push_back(Time::FrameCount());
  }
}

Routine WaitTime(std::vector<std::int64_t>* log, float seconds) {
  log->push_back(Time::FrameCount());
  co_await WaitSeconds{seconds};
  log->push_back(Time::FrameCount());
}

Routine OneFrameStep() { co_await NextFrame{}; }

/// A two-step sequence: each step is a child routine that waits one frame.
Routine Sequence(std::vector<std::int64_t>* log) {
  log->push_back(Time::FrameCount());
  co_await OneFrameStep();
  co_await OneFrameStep();
  log->push_back(Time::FrameCount());
}

/// A fade as the timing steps do it: write, then wait for the end of the frame.
Routine Fade(float* value, float from, float to, float duration, int* passes) {
  float timer = 0.0f;
  *value = from;
  while (timer <= duration) {
    timer += Time::DeltaTime();
    const float s = duration > 0.0f ? std::clamp(timer / duration, 0.0f, 1.0f) : 1.0f;
    *value = from + (to - from) * s;
    ++*passes;
    co_await EndOfFrame{};
  }
  *value = to;
  co_await NextFrame{};
}

TEST_F(RoutineTest, FirstPartRunsInsideTheStartCall) {
  std::vector<std::int64_t> log;
  owner->StartRoutine(WaitFrames(&log, 2));
  ASSERT_EQ(log.size(), 1u);
  StepFrames(2);
  EXPECT_EQ(log, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST_F(RoutineTest, SecondsAreScaledTimeCountedFromTheNextFrame) {
  struct Case {
    float wait;
    float timeScale;
    float frameStep;
    std::int64_t endFrame;  // -1: still waiting after 20 frames
  };
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f / 60.0f, 1},  // a wait of 0 s ends on the next frame
      {0.5f, 1.0f, 0.25f, 2},
      {0.5f, 0.5f, 0.25f, 4},
      {0.6f, 1.0f, 0.25f, 3},
      {0.5f, 0.0f, 0.25f, -1},  // paused time: a positive wait never ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << " scale " << c.timeScale << " step " << c.frameStep);
    Time::SetTimeScale(c.timeScale);
    SetFrameStep(c.frameStep);
    std::vector<std::int64_t> log;
    const std::int64_t start = Frame();
    RoutineHandle handle = owner->StartRoutine(WaitTime(&log, c.wait));
    for (int i = 0; i < 20 && handle.IsRunning(); ++i) StepFrames(1);
    if (c.endFrame < 0) {
      EXPECT_TRUE(handle.IsRunning());
      handle.Stop();
    } else {
      ASSERT_EQ(log.size(), 2u);
      EXPECT_EQ(log[1] - start, c.endFrame);
    }
  }
}

TEST_F(RoutineTest, ASequenceOfTwoOneFrameStepsTakesTwoFrames) {
  std::vector<std::int64_t> log;
  const std::int64_t start = Frame();
  RoutineHandle handle = owner->StartRoutine(Sequence(&log));
  StepFrames(1);
  EXPECT_TRUE(handle.IsRunning());
  StepFrames(1);
  EXPECT_FALSE(handle.IsRunning());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1] - start, 2);
}

TEST_F(RoutineTest, ConditionIsTestedOncePerFrameFromTheNextFrame) {
  int tests = 0;
  bool open = true;  // already true when the wait begins: still ends only next frame
  RoutineHandle handle = owner->StartRoutine([](int* count, bool* flag) -> Routine {
    co_await WaitUntil{[count, flag] {
      ++*count;
      return *flag;
    }};
  }(&tests, &open));
  EXPECT_EQ(tests, 0);
  StepFrames(1);
  EXPECT_EQ(tests, 1);
  EXPECT_FALSE(handle.IsRunning());

  open = false;
  tests = 0;
  handle = owner->StartRoutine([](int* count, bool* flag) -> Routine {
    co_await WaitUntil{[count, flag] {
      ++*count;
      return *flag;
    }};
  }(&tests, &open));
  StepFrames(3);
  EXPECT_EQ(tests, 3);
  open = true;
  StepFrames(1);
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, FadesEndExactlyAtTheirTarget) {
  struct Case {
    float duration;
    float timeScale;
    float firstValue;  // after the start call (made between frames)
    int framesToEnd;   // frames until the routine has ended; -1: never
  };
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f, 2},    // T = 0: the first pass writes the target; the loop ends at the end of the next frame
      {-1.0f, 1.0f, 1.0f, 1},   // T < 0: the loop never runs; the finish write sets the target
      {1.0f, 1.0f, 0.25f, 6},   // passes at 0.25, 0.5, 0.75, 1.0 (equal still passes), 1.25
      {1.0f, 0.0f, 0.0f, -1},   // paused: keeps writing the start value
  };
  SetFrameStep(0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << " scale " << c.timeScale);
    Time::SetTimeScale(c.timeScale);
    StepFrames(1);  // so the frame step the start call reads is this scale's
    float value = -5.0f;
    int passes = 0;
    RoutineHandle handle = owner->StartRoutine(Fade(&value, 0.0f, 1.0f, c.duration, &passes));
    EXPECT_FLOAT_EQ(value, c.firstValue);
    int frames = 0;
    while (handle.IsRunning() && frames < 30) {
      StepFrames(1);
      ++frames;
    }
    if (c.framesToEnd < 0) {
      EXPECT_TRUE(handle.IsRunning());
      EXPECT_FLOAT_EQ(value, 0.0f);
      handle.Stop();
    } else {
      EXPECT_EQ(frames, c.framesToEnd);
      EXPECT_FLOAT_EQ(value, 1.0f);
    }
  }
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrameAfterLateUpdate) {
  std::vector<std::string> order;
  owner->onLateUpdate = [&](Recorder&) { order.push_back("late"); };
  owner->StartRoutine([](std::vector<std::string>* out) -> Routine {
    co_await EndOfFrame{};
    out->push_back("end of frame " + std::to_string(Time::FrameCount()));
  }(&order));
  StepFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"late", "end of frame 1"}));
}

TEST_F(RoutineTest, StopsWhenItsOwnerIsDeactivatedOrDestroyed) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    std::vector<std::int64_t> log;
    RoutineHandle handle = owner->StartRoutine(WaitFrames(&log, 100));
    StepFrames(2);
    if (destroy) {
      SceneObject::Destroy(&owner->GetSceneObject());
    } else {
      owner->GetSceneObject().SetActive(false);
    }
    StepFrames(3);
    EXPECT_FALSE(handle.IsRunning());
    // Destruction waits for the end of the frame's update pass, so one more step ran.
    EXPECT_EQ(log.size(), destroy ? 4u : 3u);
    if (!destroy) {
      owner->GetSceneObject().SetActive(true);
      StepFrames(2);
      EXPECT_EQ(log.size(), 3u);  // a stopped routine does not come back
    }
  }
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnOwnerEndsCleanly) {
  int after = 0;
  owner->StartRoutine([](Recorder* self, int* reached) -> Routine {
    co_await NextFrame{};
    self->GetSceneObject().SetActive(false);  // stops this very routine
    ++*reached;
    co_await NextFrame{};
    ++*reached;
  }(owner, &after));
  StepFrames(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, WaiterOfAStoppedRoutineGoesOnNextFrame) {
  SceneObject* other = GetEngine().ActiveScene()->CreateObject("Other");
  auto* otherOwner = other->AddComponent<Recorder>();
  std::vector<std::int64_t> childLog;
  RoutineHandle child = otherOwner->StartRoutine(WaitFrames(&childLog, 100));
  bool resumed = false;
  owner->StartRoutine([](RoutineHandle awaited, bool* flag) -> Routine {
    co_await awaited;
    *flag = true;
  }(child, &resumed));
  StepFrames(2);
  child.Stop();
  EXPECT_FALSE(resumed);
  StepFrames(1);
  EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, StartingOnAnInactiveComponentRunsNothing) {
  owner->GetSceneObject().SetActive(false);
  std::vector<std::int64_t> log;
  RoutineHandle handle = owner->StartRoutine(WaitFrames(&log, 1));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(GetLog().Contains("cannot start", LogLevel::Warning));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
  RoutineHandle handle = owner->StartRoutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  StepFrames(1);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(GetLog().Contains("boom", LogLevel::Exception));
}

}  // namespace
}  // namespace salto::test
