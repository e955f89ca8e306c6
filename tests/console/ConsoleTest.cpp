// The console without a window: opened on a tab by number, the keys, the entry check,
// joining an engine after the UI, the log it keeps, the game-event journal and the
// physics shapes it draws.

#include <gtest/gtest.h>

#include "engine/console/Console.h"
#include "engine/console/ConsoleLog.h"
#include "engine/console/ConsoleRegistration.h"
#include "engine/console/ConsoleSystem.h"
#include "engine/console/GameEventJournal.h"
#include "engine/console/PhysicsShapes.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::console {
namespace {

// Drives the console through its static calls, with input and frames supplied by the UI fixture,
// and reads the resulting state back. The console, its log, the event journal and the debug lines
// are all reached statically, so what one test leaves behind could show up in the next. The
// fixture therefore resets the console and the default preferences on both sides of each test,
// while tests of the log, journal or lines clear those themselves. Frames advance by hand through
// StepFrames, which makes frame numbers and key presses exact.
class ConsoleTest : public test::UiFixture {
 protected:
  ConsoleTest() {
    Console::Reset();
    PreferenceStore::ResetDefault();  // the fixture's own data folder
  }
  ~ConsoleTest() override {
    Console::Reset();
    // A derived destructor's body runs before the base's, so the store is dropped while the UI
    // fixture still exists.
    PreferenceStore::ResetDefault();
  }
  void SetUp() override {
    // Skipping from SetUp keeps the test body from running; GTEST_SKIP returns from its function
    // and cannot be used that way in the constructor.
    if (!Console::kAvailable) GTEST_SKIP() << "release builds have no console";
  }
};

TEST_F(ConsoleTest, OpensOnTheTabItIsGiven) {
  EXPECT_FALSE(Console::IsOpen());
  Console::Open(kGameEventsTab);
  EXPECT_TRUE(Console::IsOpen());
  EXPECT_EQ(Console::CurrentTab(), 7);
  EXPECT_EQ(Console::TabName(7), "Game events");
  // Nothing draws the console's window here, so the request stays pending beside the current tab.
  EXPECT_EQ(Console::PendingTab(), 7) << "the window is to show it";
  // Every tab has a name; the numbers past the last have none.
  for (int tab = 0; tab < kTabCount; ++tab) EXPECT_FALSE(Console::TabName(tab).empty()) << tab;
  EXPECT_TRUE(Console::TabName(kTabCount).empty());

  Console::SelectTab(kLogTab);
  EXPECT_EQ(Console::CurrentTab(), 1);
  Console::Close();
  EXPECT_FALSE(Console::IsOpen());
  // Toggle takes no tab. Seeing 1 and not 7 afterwards shows that SelectTab changed the remembered
  // tab and that Close kept it.
  Console::Toggle();
  EXPECT_EQ(Console::CurrentTab(), 1) << "the keys reopen the last tab";

  // A number out of range still opens the console, on the options tab, and leaves a warning.
  Console::Open(42);
  EXPECT_EQ(Console::CurrentTab(), kOptionsTab);
  EXPECT_TRUE(GetLog().Contains("the console has no tab 42", LogLevel::Warning));
}

TEST_F(ConsoleTest, BackquoteAndF1ToggleTheConsoleInAnEngine) {
  Console::Install(GetEngine());
  ASSERT_NE(GetEngine().GetSubsystem<ConsoleSystem>(), nullptr);
  const Key keys[] = {Key::Backquote, Key::F1};
  for (Key key : keys) {
    Pointer().SetKey(key, true);
    StepFrames(1);
    EXPECT_TRUE(Console::IsOpen());
    StepFrames(2);  // held, not pressed again
    EXPECT_TRUE(Console::IsOpen());
    Pointer().SetKey(key, false);
    // The release gets a frame of its own, so that the next SetKey counts as a new press and not
    // as the key still being held.
    StepFrames(1);
    Pointer().SetKey(key, true);
    StepFrames(1);
    EXPECT_FALSE(Console::IsOpen());
    // Leaves the key up and the console closed, which is the state the next key in the loop starts
    // from.
    Pointer().SetKey(key, false);
    StepFrames(1);
  }
}

TEST_F(ConsoleTest, TheEntryCheckAsksForTheCodeFromThePreferences) {
  struct Case {
    const char* what;
    const char* stored;  // nullptr: no key
    bool asks;
  };
  // A missing key, an empty string and "off" all mean no check. The row with a code must stay
  // last: the checks after the loop carry on from the prompt it leaves open.
  const Case cases[] = {{"no key", nullptr, false}, {"empty", "", false}, {"off", "off", false}, {"a code", "4711", true}};
  for (const Case& c : cases) {
    // A code accepted once is not asked for again until Reset, so each case starts afresh.
    Console::Reset();
    PreferenceStore::Default().DeleteAll();
    if (c.stored != nullptr) PreferenceStore::Default().SetString(Console::kEntryCodeKey, c.stored);
    Console::Open(kGameEventsTab);
    EXPECT_EQ(Console::IsAwaitingEntryCode(), c.asks) << c.what;
    // Open either opens at once or waits for the code; the console is not open while it asks.
    EXPECT_EQ(Console::IsOpen(), !c.asks) << c.what;
  }
  // The code case: a wrong code keeps asking, the right one opens the tab asked for.
  EXPECT_FALSE(Console::SubmitEntryCode("1234"));
  EXPECT_TRUE(Console::IsAwaitingEntryCode());
  EXPECT_TRUE(Console::SubmitEntryCode("4711"));
  EXPECT_TRUE(Console::IsOpen());
  // The tab given to Open is held through the prompt and a failed attempt, then shown.
  EXPECT_EQ(Console::CurrentTab(), kGameEventsTab);
  // Asked once per run.
  Console::Close();
  Console::Open(kLogTab);
  EXPECT_TRUE(Console::IsOpen());
  // Without the check requested, no code is asked.
  Console::Reset();
  // The code stored by the last case has not been deleted, so it is the false argument that skips
  // the prompt.
  Console::Open(kLogTab, false);
  EXPECT_TRUE(Console::IsOpen());
  // Closing while it asks cancels the open.
  Console::Reset();
  Console::Open(kLogTab);
  Console::Close();
  EXPECT_FALSE(Console::IsAwaitingEntryCode());
  // Even the right code is refused once the prompt is cancelled, so a late submission cannot open
  // the console.
  EXPECT_FALSE(Console::SubmitEntryCode("4711")) << "nothing is asking";
  EXPECT_FALSE(Console::IsOpen());
}

TEST_F(ConsoleTest, TheConsoleJoinsEveryEngineWithAUiAndDrawsAfterIt) {
  GetEngine().AddSubsystem<RenderSystem>();
  RegisterConsoleComponents();
  // Registration alone adds no console to the engine; that waits until a scene brings in a canvas.
  EXPECT_EQ(GetEngine().GetSubsystem<ConsoleSystem>(), nullptr);
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}]}]})");
  ASSERT_NE(GetEngine().GetSubsystem<ConsoleSystem>(), nullptr) << "the first canvas brought the UI, the UI the console";
  EXPECT_EQ(GetEngine().GetSubsystem<RenderSystem>()->OverlayNames(), (std::vector<std::string>{"ui", "console"}));
  // Installing again changes nothing.
  Console::Install(GetEngine());
  // Overlays are listed again after some frames, to catch a second console entry that would only
  // appear while running.
  StepFrames(2);
  EXPECT_EQ(GetEngine().GetSubsystem<RenderSystem>()->OverlayNames(), (std::vector<std::string>{"ui", "console"}));
}

TEST_F(ConsoleTest, InstalledWithoutACanvasTheUiStillDrawsBeneathIt) {
  GetEngine().AddSubsystem<RenderSystem>();
  // Here the console comes before the canvas, the reverse of the usual order, yet "ui" must still
  // be listed first so that the console is drawn on top.
  Console::Install(GetEngine());
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}]}]})");
  StepFrames(1);
  EXPECT_EQ(GetEngine().GetSubsystem<RenderSystem>()->OverlayNames(), (std::vector<std::string>{"ui", "console"}));
}

TEST_F(ConsoleTest, TheLogTabKeepsMessagesCountsAndAFilter) {
  ConsoleLog::Start();
  // Drops anything logged earlier, since the counts and the entry total below are exact.
  ConsoleLog::Clear();
  StepFrames(3);
  LogWarning("ramp lock {}", 1);
  LogError("Missing Ramp reference");
  LogInfo("Obstacle Trigger");
  Log::Write(LogLevel::Exception, "boom");
  LogWarning("RAMP again");
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Warning), 2);
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Error), 1);
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Exception), 1);
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Log), 1);
  ASSERT_EQ(ConsoleLog::Entries().size(), 5u);
  EXPECT_EQ(ConsoleLog::Entries()[0].frame, 3);

  auto texts = [](const std::vector<const ConsoleLog::Entry*>& entries) {
    std::vector<std::string> out;
    for (const auto* e : entries) out.push_back(e->text);
    return out;
  };
  // Matching ignores case and finds the text anywhere in a message; results stay in the order
  // logged.
  EXPECT_EQ(texts(ConsoleLog::Filter("ramp")), (std::vector<std::string>{"ramp lock 1", "Missing Ramp reference", "RAMP again"}));
  // The second argument is a mask with one bit per level. With just the warning bit set, the
  // matching error drops out.
  EXPECT_EQ(texts(ConsoleLog::Filter("ramp", 1u << static_cast<unsigned>(LogLevel::Warning))),
            (std::vector<std::string>{"ramp lock 1", "RAMP again"}));
  EXPECT_EQ(ConsoleLog::Filter("").size(), 5u);
  EXPECT_TRUE(ConsoleLog::Filter("nothing like it").empty());

  // Past its capacity it keeps the newest messages; the counts keep counting.
  for (std::size_t i = 0; i < ConsoleLog::kCapacity; ++i) LogInfo("line {}", i);
  EXPECT_EQ(ConsoleLog::Entries().size(), ConsoleLog::kCapacity);
  EXPECT_EQ(ConsoleLog::Entries().back().text, "line " + std::to_string(ConsoleLog::kCapacity - 1));
  // The extra one is "Obstacle Trigger", which has been pushed out of the entries but is still
  // counted, as are both warnings.
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Log), static_cast<int>(ConsoleLog::kCapacity) + 1);
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Warning), 2);
  ConsoleLog::Clear();
  EXPECT_EQ(ConsoleLog::Count(LogLevel::Warning), 0);
}

TEST_F(ConsoleTest, TheGameEventsTabJournalsEventsAndRaisesThemOnDemand) {
  GameEventJournal::Clear();
  int wins = 0;
  GameEventJournal::AddTrigger("OnGameWin", [&wins] {
    ++wins;
    // The action records the event itself. Fire adds no entry of its own, or there would be three
    // entries below instead of two.
    GameEventJournal::Record("OnGameWin");
  });
  StepFrames(2);
  GameEventJournal::Record("OnGameStart");
  StepFrames(3);
  EXPECT_TRUE(GameEventJournal::Fire("OnGameWin"));
  EXPECT_FALSE(GameEventJournal::Fire("OnNothing"));
  EXPECT_EQ(wins, 1);
  const auto& entries = GameEventJournal::Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "OnGameStart");
  EXPECT_EQ(entries[0].frame, 2);
  // Two frames before the first record and three more before the second give 2 + 3 = 5.
  EXPECT_EQ(entries[1].frame, 5);
  EXPECT_NEAR(entries[1].gameTime - entries[0].gameTime, 3.0 * FrameStep(), 1e-6);

  // A trigger of the same name replaces the earlier one.
  GameEventJournal::AddTrigger("OnGameWin", [&wins] { wins += 10; });
  GameEventJournal::Fire("OnGameWin");
  // One win from before plus 10; had the earlier trigger run as well, this would be 12.
  EXPECT_EQ(wins, 11);
  EXPECT_EQ(GameEventJournal::Triggers().size(), 1u);
  // The action holds a reference to the local wins, so it must not stay registered after the test
  // returns.
  GameEventJournal::RemoveTrigger("OnGameWin");
  GameEventJournal::Clear();
}

TEST_F(ConsoleTest, ThePhysicsSwitchDrawsEveryColliderInItsColour) {
  RegisterPhysicsComponents();
  LoadScene(R"({"objects": [
    {"name": "Box", "position": [0, 0, 5], "components": [{"BoxCollider": {"size": [2, 1, 1]}}]},
    {"name": "Trigger", "components": [{"SphereCollider": {"radius": 0.5, "isTrigger": true}}]}]})");
  PhysicsWorld& world = PhysicsWorld::Get();
  StepFrames(2);
  DebugDraw::ClearAll();
  DebugDraw::SetEnabled(true);
  // The result counts shapes, not lines: one box and one sphere.
  EXPECT_EQ(DrawPhysicsShapes(world), 2);
  std::vector<DebugLine> lines;
  DebugDraw::CollectLines(lines);
  ASSERT_FALSE(lines.empty());
  int cyan = 0, green = 0;
  for (const DebugLine& l : lines) {
    // Lines are told apart by colour alone. The two tests cannot both match, as one needs blue
    // above 0.9 and the other below 0.5.
    cyan += (l.color.b > 0.9f && l.color.r < 0.3f) ? 1 : 0;
    green += (l.color.g > 0.9f && l.color.r > 0.25f && l.color.b < 0.5f) ? 1 : 0;
  }
  EXPECT_EQ(cyan, 12) << "the box's twelve edges";
  EXPECT_GT(green, 12) << "the trigger sphere's circles";
  // The box's edges run around its place: x from -1 to 1, z from 4.5 to 5.5.
  for (const DebugLine& l : lines) {
    if (!(l.color.b > 0.9f && l.color.r < 0.3f)) continue;
    EXPECT_LE(std::abs(l.a.x), 1.0f + 1e-4f);
    EXPECT_GE(l.a.z, 4.5f - 1e-4f);
    EXPECT_LE(l.a.z, 5.5f + 1e-4f);
  }

  // Through the console: the switch turns debug drawing on and draws each frame.
  DebugDraw::ClearAll();
  // Switched off first, so that finding it enabled after the frame proves the console did it.
  DebugDraw::SetEnabled(false);
  Console::Install(GetEngine());
  Console::SetShowPhysicsShapes(true);
  StepFrames(1);
  EXPECT_TRUE(DebugDraw::IsEnabled());
  EXPECT_GT(DebugDraw::LineCount(), 0u);
  Console::SetShowPhysicsShapes(false);
  DebugDraw::ClearAll();
  DebugDraw::SetEnabled(false);
}

// Uses no fixture, because ConsoleTest skips its tests in exactly the builds this one is for.
TEST(ConsoleReleaseTest, AReleaseBuildHasNoConsole) {
  if (Console::kAvailable) GTEST_SKIP() << "a debug build has the console";
  Console::Open(kGameEventsTab);
  EXPECT_FALSE(Console::IsOpen());
  EXPECT_FALSE(Console::IsAwaitingEntryCode());
}

}  // namespace
}  // namespace salto::console
