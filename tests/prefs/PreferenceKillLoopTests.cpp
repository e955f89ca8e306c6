// The kill loop (tests/support/prefs/KillLoop.h) as CI runs it: a few hundred SIGKILLs
// at random moments of a process that saves the level counter, the coins and a text,
// and not one start may find less than the last completed save, or a damaged store.
// The benchmark runs the same loop ten thousand times (figure prefs-kill-loop-lost).

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/support/prefs/KillLoop.h"

namespace salto {
namespace {

TEST(PreferenceKillLoop, NoKillLosesACompletedSaveOrDamagesTheStore) {
  test::TempDir dir("salto-prefs-kill-loop");
  const test::KillLoopResult result = test::RunKillLoop(dir.Path(), {.kills = 300, .seed = 20250611});
  ASSERT_FALSE(result.harnessFailed) << result.firstProblem;
  EXPECT_EQ(result.kills, 300);
  EXPECT_EQ(result.lost, 0) << result.firstProblem;
  EXPECT_EQ(result.unreadable, 0) << result.firstProblem;
  EXPECT_GT(result.killedInSave, 0) << "no kill landed inside a save, so nothing was shown";
  EXPECT_GT(result.lastN, 0);
  RecordProperty("kills_in_a_save", result.killedInSave);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace salto
