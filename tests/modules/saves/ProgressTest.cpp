// Stored progress that must never go backwards: a store that cannot be read at the
// start (busy, a failing disk) or a second copy of the game on the same data folder;
// and what the game loop costs the disk: one commit per frame, one sync per commit, no
// write for values that were never changed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "modules/saves/FrameSaves.h"
#include "modules/saves/Saves.h"
#include "tests/support/TempDir.h"
#include "tests/support/modules/SavesFixture.h"
#include "tests/support/prefs/FaultyVfs.h"
#include "tests/support/prefs/ProgressLoss.h"

namespace salto::modules::saves {
namespace {

using test::FaultyVfs;
using test::FileOp;
using test::ProgressCase;

// Each case as the benchmark runs it (figure reliability-progress-lost), fewer times.
TEST(StoredProgress, NeitherABusyNorAnUnreadableStoreNorASecondCopyMakesItGoBackwards) {
  for (const ProgressCase which : {ProgressCase::BusyStore, ProgressCase::UnreadableStore, ProgressCase::TwoCopies}) {
    SCOPED_TRACE(test::ProgressCaseName(which));
    test::TempDir dir("salto-progress");
    LogCapture log;  // every run says that progress is not saved for a while
    const test::ProgressLossResult result = test::RunProgressLoss(dir.Path(), which, 6, 20261226);
    EXPECT_EQ(result.runs, 6);
    EXPECT_EQ(result.harnessFailures, 0) << result.firstProblem;
    EXPECT_EQ(result.wentBack, 0) << result.firstProblem;
    EXPECT_EQ(result.notRefused, 0) << result.firstProblem;
    EXPECT_EQ(result.staleLocks, 0) << result.firstProblem;
  }
}

class LateReadTest : public test::SavesFixture {
 protected:
  LateReadTest() {
    PreferenceStore stored(Application::DataFolder() / PreferenceStore::kFileName);
    stored.SetInt("Level", 3);
    stored.SetInt("SoftCurrency", 250);
    stored.SetInt("SoundSetting", 0);
    EXPECT_TRUE(stored.Save());
  }
};

// The registry was built from an empty store; once the file is read its values are read
// again: the additions made meanwhile go onto the stored counts, a value set meanwhile
// stays, the others take the stored value, and listeners hear of each change.
TEST_F(LateReadTest, ValuesMadeBeforeTheFileCouldBeReadAreMergedOntoIt) {
  LogCapture log;
  {
    FaultyVfs disk("salto-late-disk", true);
    disk.FailAt(FileOp::Read, 1, true);
    EXPECT_FALSE(Store().FileRead());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("progress is not being saved", LogLevel::Error));
    std::vector<std::int32_t> levels;
    Saves::LevelComplete().OnChanged.Subscribe([&levels](std::int32_t v) { levels.push_back(v); });
    EXPECT_EQ(Saves::LevelComplete().Value(), 0);
    EXPECT_EQ(Saves::SoundSetting().Value(), 1);  // the default: the stored 0 is not known yet

    Saves::LevelComplete().Add(1);  // a won level: nothing can be saved, and it says so no more
    Saves::SoftCurrency().Add(40);
    Saves::PrivacyPolicy().SetValue(1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(Store().HasUnsavedChanges());

    disk.Disarm();
    Saves::SoftCurrency().Add(60);  // this save reads the file at last
    EXPECT_TRUE(Store().FileRead());
    EXPECT_FALSE(Store().HasUnsavedChanges());
    EXPECT_TRUE(log.Contains("read it at last", LogLevel::Warning));
    EXPECT_EQ(Saves::LevelComplete().Value(), 4);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 350);
    EXPECT_EQ(Saves::SoundSetting().Value(), 0);
    EXPECT_EQ(Saves::PrivacyPolicy().Value(), 1);
    EXPECT_EQ(levels, (std::vector<std::int32_t>{1, 4}));
    Restart();
  }
  EXPECT_EQ(Saves::LevelComplete().Value(), 4);
  EXPECT_EQ(Saves::SoftCurrency().Value(), 350);
  EXPECT_EQ(Saves::SoundSetting().Value(), 0);
  EXPECT_EQ(Saves::PrivacyPolicy().Value(), 1);
}

// A second copy on the data folder of a running one: refused by name; the default
// store it might open anyway reads the progress and never writes it.
TEST_F(LateReadTest, ASecondCopyIsRefusedAndItsStoreNeverWrites) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(fds[0]);
    PreferenceStore::ResetDefault();
    const char claimed = PreferenceStore::ClaimDataFolder() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = write(fds[1], &claimed, 1);
    pause();
    _exit(0);
  }
  close(fds[1]);
  char claimed = 0;
  ASSERT_EQ(read(fds[0], &claimed, 1), 1);
  close(fds[0]);
  ASSERT_EQ(claimed, 'y');
  PreferenceStore::ResetDefault();

  const Status second = PreferenceStore::ClaimDataFolder();
  ASSERT_FALSE(second);
  EXPECT_NE(second.GetError().message.find("already running with the data folder"), std::string::npos);
  EXPECT_EQ(second.GetError().message.find('\n'), std::string::npos);
  {
    LogCapture log;
    EXPECT_TRUE(Store().IsReadOnly());
    EXPECT_EQ(Saves::LevelComplete().Value(), 3);
    Saves::LevelComplete().SetValue(1);
    EXPECT_FALSE(Store().Save());
    EXPECT_TRUE(Store().HasUnsavedChanges());
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "said when it opened, not at each save";
  }
  Restart();
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  // The first copy died without a word: its lock went with it.
  EXPECT_TRUE(PreferenceStore::ClaimDataFolder());
  EXPECT_FALSE(Store().IsReadOnly());
  EXPECT_EQ(Saves::LevelComplete().Value(), 3);
}

// What the game loop does: all the flushes of one frame are one commit at the frame's
// end, each commit syncs the disk once, and a value that is only a default is never
// written.
TEST(PreferenceFrames, AFrameIsOneCommitOfOneSyncAndDefaultsCostNothing) {
  test::TempDir dir("salto-prefs-frames");
  const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
  FaultyVfs counter("salto-counting");
  {
    PreferenceStore store(path, counter.Name());
    store.SetDefaultInt("SoundSetting", 1);
    store.SetDefaultString("CurrentApplicationVersion", "");
    EXPECT_EQ(store.GetInt("SoundSetting"), 1);
    EXPECT_TRUE(store.HasKey("CurrentApplicationVersion"));
    EXPECT_FALSE(store.HasUnsavedChanges());
    store.Flush();
    EXPECT_EQ(counter.Count(FileOp::Write), 0) << "defaults alone write nothing, not even a new file";

    store.SetInt("Level", 1);
    store.Flush();  // outside a frame: at once; the new file is written whole and synced once
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(counter.Count(FileOp::Sync), 1);
    counter.ResetCounts();
    store.SetInt("Level", 2);
    store.Flush();  // the first commit into the log also syncs the log's header
    EXPECT_EQ(counter.Count(FileOp::Sync), 2);

    FrameSaves frames;
    for (int level = 3; level <= 5; ++level) {
      counter.ResetCounts();
      frames.OnFrameBegin();
      store.SetInt("Level", level);  // a win: the counter, then the coins, each flushed
      store.Flush();
      store.SetInt("SoftCurrency", 100 * level);
      store.Flush();
      store.SetInt("SoundSetting", level % 2);
      store.Flush();
      EXPECT_TRUE(store.HasUnsavedChanges()) << "inside the frame nothing is written yet";
      EXPECT_EQ(counter.Count(FileOp::Sync), 0);
      frames.OnFrameEnd();
      EXPECT_FALSE(store.HasUnsavedChanges());
      EXPECT_EQ(counter.Count(FileOp::Sync), 1) << "level " << level << ": one commit, one sync";
    }
  }
  PreferenceStore reopened(path);
  EXPECT_EQ(reopened.GetInt("Level"), 5);
  EXPECT_EQ(reopened.GetInt("SoftCurrency"), 500);
  EXPECT_EQ(reopened.GetInt("SoundSetting"), 1);
  EXPECT_FALSE(reopened.HasKey("CurrentApplicationVersion")) << "a default never reached the file";
}

// The saved listener hears of every commit, and only of commits.
TEST(PreferenceFrames, TheSavedListenerHearsEachCompletedSave) {
  test::TempDir dir("salto-prefs-listener");
  int saves = 0;
  PreferenceStore::SetSavedListener([&saves] { ++saves; });
  {
    PreferenceStore store(dir.Path() / "prefs.sqlite3");
    store.Flush();
    EXPECT_EQ(saves, 0);
    store.SetInt("Level", 1);
    store.Flush();
    EXPECT_EQ(saves, 1);
    PreferenceStore::BeginFrame();
    store.SetInt("Level", 2);
    store.Flush();
    store.SetInt("Level", 3);
    store.Flush();
    EXPECT_EQ(saves, 1);
    PreferenceStore::EndFrame();
    EXPECT_EQ(saves, 2);
  }
  PreferenceStore::SetSavedListener({});
}

}  // namespace
}  // namespace salto::modules::saves
