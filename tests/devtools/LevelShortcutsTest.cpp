// The level's developer shortcuts (restart, win) and the tools' log utility.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/Console.h"
#include "devtools/DebugRestarLevel.h"
#include "engine/core/Application.h"
#include "game/level/GameEvents.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

using game::GameEvents;

// Holds the scene with the two buttons and a record of raised events. Watch is separate from
// LoadShortcuts because one test needs the events to have no handlers.
class LevelShortcutsTest : public test::DevtoolsFixture {
 protected:
  /// Two buttons bound in data to the shortcuts of /Canvas/Shortcuts.
  void LoadShortcuts() {
    // The buttons sit 300 units either side of the centre and are 200 wide, so they cover -400 to
    // -200 and 200 to 400. They do not overlap, and both fit in the parent's 1000 units, so a tap
    // meets one button.
    LoadCanvas(test::Element("Shortcuts", R"({"DebugRestarLevel": {}})",
                             test::Element("Restart", R"({"Image": {}}, {"Button": {"_onClick": [{"target": "/Canvas/Shortcuts:DebugRestarLevel", "method": "OnClick"}]}})",
                                           "", R"("_anchoredPosition": [-300, 0], "_sizeDelta": [200, 200])") +
                                 "," +
                                 test::Element("Win", R"({"Image": {}}, {"Button": {"_onClick": [{"target": "/Canvas/Shortcuts:DebugRestarLevel", "method": "OnClickWin"}]}})",
                                               "", R"("_anchoredPosition": [300, 0], "_sizeDelta": [200, 200])"),
                             R"("_sizeDelta": [1000, 400])"));
    StepFrames(1);
  }
  /// Counts every raise of the four events into `raised`.
  void Watch() {
    // The braced list needs one element type, which works because the four events have the same
    // type.
    for (auto [name, event] : {std::pair{"start", &GameEvents::OnGameStart}, std::pair{"win", &GameEvents::OnGameWin},
                               std::pair{"lose", &GameEvents::OnGameLose}, std::pair{"restart", &GameEvents::OnRestartGame}}) {
      // A C++17 lambda cannot capture a structured binding, so the name is copied into an ordinary
      // local first.
      const std::string label = name;
      event->Subscribe([this, label] { raised.push_back(label); });
    }
  }
  std::vector<std::string> raised;
};

TEST_F(LevelShortcutsTest, TheButtonsRaiseTheRestartAndTheWinEvent) {
  LoadShortcuts();
  Watch();
  Tap("/Canvas/Shortcuts/Restart");
  EXPECT_EQ(raised, std::vector<std::string>{"restart"});
  Tap("/Canvas/Shortcuts/Win");
  // The list accumulates over both taps, so it also shows that the second tap did not raise
  // restart again.
  EXPECT_EQ(raised, (std::vector<std::string>{"restart", "win"}));
}

TEST_F(LevelShortcutsTest, WithoutHandlersNothingIsRaisedAndNothingFails) {
  LoadShortcuts();
  // Only the other event has a handler: each shortcut leaves it alone.
  int restarts = 0;
  const auto id = GameEvents::OnRestartGame.Subscribe([&restarts] { ++restarts; });
  Get<DebugRestarLevel>("/Canvas/Shortcuts").OnClickWin();
  EXPECT_EQ(restarts, 0);
  // Removing the last handler lets both shortcuts run below with nobody subscribed.
  GameEvents::OnRestartGame.Unsubscribe(id);
  Get<DebugRestarLevel>("/Canvas/Shortcuts").OnClick();
  Get<DebugRestarLevel>("/Canvas/Shortcuts").OnClickWin();
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
}

TEST_F(LevelShortcutsTest, PrintWritesOnlyErrorsAndPlainMessagesAndOnlyInDebugBuilds) {
  struct Case {
    LogLevel level;
    bool written;
  };
  const Case cases[] = {{LogLevel::Error, true},
                        {LogLevel::Log, true},
                        {LogLevel::Warning, false},
                        {LogLevel::Assert, false},
                        {LogLevel::Exception, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.level)));
    // Cleared for each case so that the count and Messages()[0] concern this case's line alone.
    GetLog().Clear();
    Console::Print("timer line", c.level);
    // In a release build this is false for all five levels, so the test then expects an empty log
    // throughout.
    const bool expected = c.written && Application::IsDebugBuild();
    // The size is asserted, not just expected, because the lines below index the first message.
    ASSERT_EQ(GetLog().Messages().size(), expected ? 1u : 0u);
    if (expected) {
      EXPECT_EQ(GetLog().Messages()[0].level, c.level) << "written at the level it was given";
      EXPECT_EQ(GetLog().Messages()[0].text, "timer line");
    }
  }
}

}  // namespace
}  // namespace salto::devtools
