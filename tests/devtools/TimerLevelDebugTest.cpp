// The level timer: its readings on the unscaled clock, its colours by whole seconds,
// the line it logs when the level ends, and what a release build shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/TimerLevelDebug.h"
#include "engine/core/Application.h"
#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "modules/saves/Saves.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

using game::GameEvents;
using modules::saves::Saves;

constexpr Color kWhite = Color::White();

class TimerLevelDebugTest : public test::DevtoolsFixture {
 protected:
  /// A level's timer: the component on /Timer, its label at /Canvas/TimerLabel.
  void LoadTimer() {
    LoadCanvas(test::Label("TimerLabel"), R"({"name": "Timer", "components": [{"TimerLevelDebug": {"_timerText": "/Canvas/TimerLabel"}}]})");
    StepFrames(1);  // the timer's first frame: it subscribes
  }
  TimerLevelDebug& Timer() { return Get<TimerLevelDebug>("/Timer"); }
  ui::Text& LabelText() { return Get<ui::Text>("/Canvas/TimerLabel"); }
  /// Starts the level now and runs `frames` frames of `step` seconds.
  void StartAndRun(float step, int frames) {
    GameEvents::OnGameStart.Raise();
    SetFrameStep(step);
    StepFrames(frames);
  }
};

TEST_F(TimerLevelDebugTest, TheLabelShowsMinutesTwoDigitSecondsAndTenths) {
  struct Case {
    float step;
    int frames;
    const char* shows;
  };
  // 653 × 0.1 s = 65.3 s, 199 × 0.05 s = 9.95 s, 1200 × 0.5 s = 600 s, ...
  const Case cases[] = {
      {0.1f, 653, "1:05:3"}, {0.05f, 199, "0:09:9"}, {0.5f, 1200, "10:00:0"},
      {0.25f, 239, "0:59:7"}, {0.25f, 240, "1:00:0"}, {0.1f, 1, "0:00:1"}, {0.25f, 2, "0:00:5"},
  };
  LoadTimer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    StartAndRun(c.step, c.frames);
    EXPECT_EQ(LabelText().GetText(), c.shows);
    EXPECT_TRUE(Timer().IsRunning());
    GameEvents::OnGameLose.Raise();
  }
  // The formula on its own, for readings no frame sum reaches exactly.
  EXPECT_EQ(TimerLevelDebug::Format(65.3f), "1:05:3");
  EXPECT_EQ(TimerLevelDebug::Format(9.95f), "0:09:9");
  EXPECT_EQ(TimerLevelDebug::Format(600.0f), "10:00:0");
  EXPECT_EQ(TimerLevelDebug::Format(0.0f), "0:00:0");
  EXPECT_EQ(TimerLevelDebug::Format(3599.9f), "59:59:9");
  EXPECT_EQ(TimerLevelDebug::Format(6000.0f), "100:00:0");
}

TEST_F(TimerLevelDebugTest, TheTimerRunsOnTheUnscaledClockFromTheGameStartOnly) {
  LoadTimer();
  SetFrameStep(0.5f);
  StepFrames(10);
  EXPECT_FALSE(Timer().IsRunning());
  EXPECT_EQ(LabelText().GetText(), "") << "stopped until the level starts";

  // Five seconds before the start do not count; slow motion and a pause do not slow it.
  GameEvents::OnGameStart.Raise();
  Time::SetTimeScale(0.0f);
  StepFrames(4);
  Time::SetTimeScale(0.25f);
  StepFrames(4);
  EXPECT_EQ(LabelText().GetText(), "0:04:0");
  Time::SetTimeScale(1.0f);
}

TEST_F(TimerLevelDebugTest, TheColourFollowsTheWholeSecondsAndANewStartMakesItWhiteAgain) {
  struct Case {
    int tenths;  // the reading, in tenths of a second after the start
    Color colour;
  };
  const Case cases[] = {{0, kWhite},   {259, kWhite},  {260, TimerLevelDebug::kYellow}, {300, TimerLevelDebug::kYellow},
                        {349, TimerLevelDebug::kYellow}, {350, TimerLevelDebug::kRed}, {1200, TimerLevelDebug::kRed}};
  LoadTimer();
  GameEvents::OnGameStart.Raise();
  SetFrameStep(0.1f);
  int reached = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenths);
    StepFrames(c.tenths - reached);
    reached = c.tenths;
    EXPECT_EQ(LabelText().GetColor(), c.colour) << LabelText().GetText();
  }
  EXPECT_EQ(TimerLevelDebug::kYellow, (Color{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}));

  // Red, then a new start: white at once, and white until 26 whole seconds.
  GameEvents::OnGameStart.Raise();
  EXPECT_EQ(LabelText().GetColor(), kWhite);
  StepFrames(259);
  EXPECT_EQ(LabelText().GetText(), "0:25:9");
  EXPECT_EQ(LabelText().GetColor(), kWhite);
  StepFrames(1);
  EXPECT_EQ(LabelText().GetColor(), TimerLevelDebug::kYellow);
}

TEST_F(TimerLevelDebugTest, TheEndOfTheLevelLogsTheReadingWithTheLevelNumberAndHoldsIt) {
  LoadTimer();
  Saves::LevelComplete().SetValue(2);
  StartAndRun(0.1f, 314);
  ASSERT_EQ(LabelText().GetText(), "0:31:4");
  GetLog().Clear();
  GameEvents::OnGameWin.Raise();
  const std::vector<std::string> expected =
      Application::IsDebugBuild() ? std::vector<std::string>{"Game Timer: Level 3 0:31:4"} : std::vector<std::string>{};
  EXPECT_EQ(GetLog().PlainTexts(), expected);
  EXPECT_FALSE(Timer().IsRunning());

  // The label keeps the last reading; a restart after the win logs it once more.
  StepFrames(50);
  EXPECT_EQ(LabelText().GetText(), "0:31:4");
  Saves::LevelComplete().SetValue(3);
  GetLog().Clear();
  GameEvents::OnRestartGame.Raise();
  const std::vector<std::string> again =
      Application::IsDebugBuild() ? std::vector<std::string>{"Game Timer: Level 4 0:31:4"} : std::vector<std::string>{};
  EXPECT_EQ(GetLog().PlainTexts(), again);
}

TEST_F(TimerLevelDebugTest, EachEndEventStopsIt) {
  LoadTimer();
  struct Case {
    const char* event;
    Event<>* raise;
  };
  const Case cases[] = {
      {"win", &GameEvents::OnGameWin}, {"lose", &GameEvents::OnGameLose}, {"restart", &GameEvents::OnRestartGame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    StartAndRun(0.5f, 3);
    ASSERT_TRUE(Timer().IsRunning());
    c.raise->Raise();
    EXPECT_FALSE(Timer().IsRunning());
    StepFrames(4);
    EXPECT_EQ(LabelText().GetText(), "0:01:5");
  }
}

TEST_F(TimerLevelDebugTest, OnlyADebugBuildShowsTheLabel) {
  LoadTimer();
  EXPECT_EQ(Object("/Canvas/TimerLabel").ActiveSelf(), Application::IsDebugBuild());
  // Hidden or not, it counts.
  StartAndRun(0.5f, 4);
  EXPECT_FLOAT_EQ(Timer().Elapsed(), 2.0f);
}

TEST_F(TimerLevelDebugTest, ADestroyedTimerLeavesNoHandlerOnTheEvents) {
  LoadTimer();
  EXPECT_EQ(GameEvents::OnGameStart.CountOf(&Timer(), &TimerLevelDebug::OnTimeStart), 1u);
  for (Event<>* end : {&GameEvents::OnGameWin, &GameEvents::OnGameLose, &GameEvents::OnRestartGame}) {
    EXPECT_EQ(end->CountOf(&Timer(), &TimerLevelDebug::OnTimeEnd), 1u);
  }
  SceneObject::Destroy(&Object("/Timer"));
  StepFrames(1);
  EXPECT_FALSE(GameEvents::OnGameStart.HasHandlers());
  EXPECT_FALSE(GameEvents::OnGameWin.HasHandlers());
  EXPECT_FALSE(GameEvents::OnGameLose.HasHandlers());
  EXPECT_FALSE(GameEvents::OnRestartGame.HasHandlers());
}

}  // namespace
}  // namespace salto::devtools
