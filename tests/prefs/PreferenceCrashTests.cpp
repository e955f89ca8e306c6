// A process killed at any moment leaves the store file as of its last completed save.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

// Longer than a page, so one save touches several pages of the file.
std::string Filler(int n) {
  std::string text;
  while (text.size() < 9000) text += std::to_string(n) + ";";
  return text;
}

// The child: saves n = 1, 2, 3, ... (continuing from the file) as several keys of every
// kind, and reports on the pipe when each Save begins (as -n) and once it has returned
// (as n). Only the store and
// write(2) run here; the child leaves through _exit.
[[noreturn]] void SaveForever(const std::filesystem::path& path, int reportFd) {
  PreferenceStore store(path);
  int n = store.GetInt("a", 0);
  for (;;) {
    ++n;
    store.SetInt("a", n);
    store.SetFloat("b", static_cast<float>(n));
    store.SetString("c", std::to_string(n));
    store.SetString("d", Filler(n));
    if (n % 2 == 1) {
      store.SetInt("odd", n);
    } else {
      store.DeleteKey("odd");
    }
    const int begins = -n;
    if (write(reportFd, &begins, sizeof begins) != static_cast<ssize_t>(sizeof begins)) _exit(4);
    if (!store.Save()) _exit(3);
    if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

TEST(PreferenceStoreCrash, KilledSaveLeavesTheLastCompletedSave) {
  constexpr int kKills = 200;
  test::TempDir dir("salto-prefs-crash");
  const std::filesystem::path path = dir.Path() / "prefs.sqlite3";

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMicroseconds(0, 15000);
  int onDisk = 0;
  int interruptedCommits = 0;

  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SaveForever(path, fds[1]);
    }
    close(fds[1]);

    // Half the rounds kill at a random time after the fork, which also hits the open
    // and the roll-back of a journal the last child left; the other half wait for the
    // first completed save, so that kills land in saves however slow the machine is.
    int reported = onDisk;
    if (random() % 2 == 0) {
      pollfd ready{fds[0], POLLIN, 0};
      int n = 0;
      while (n <= 0) {
        ASSERT_EQ(poll(&ready, 1, 10000), 1) << "the child reported no save";
        ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
      }
      reported = n;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with exit code " << WEXITSTATUS(status);

    // The pipe holds every save the child began and saw returned; it is closed, so read
    // ends at EOF. A last report that is a beginning: the kill came inside that save.
    bool inSave = false;
    for (int n = 0; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) {
      inSave = n < 0;
      reported = std::max(reported, n);
    }
    close(fds[0]);
    if (inSave) ++interruptedCommits;

    LogCapture log;
    PreferenceStore store(path);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the file must never look damaged";
    const int a = store.GetInt("a", 0);
    if (a == 0) {
      ASSERT_TRUE(store.Keys().empty()) << "part of the first save";
    } else {
      ASSERT_EQ(store.GetFloat("b", -1.0f), static_cast<float>(a)) << "a mix of two saves";
      ASSERT_EQ(store.GetString("c"), std::to_string(a)) << "a mix of two saves";
      ASSERT_EQ(store.GetString("d"), Filler(a)) << "a mix of two saves";
      ASSERT_EQ(store.HasKey("odd"), a % 2 == 1) << "a mix of two saves";
    }
    // Every reported save is on disk; at most one more (committed, not yet reported).
    ASSERT_GE(a, reported);
    ASSERT_LE(a, reported + 1);
    onDisk = a;
  }

  RecordProperty("saves", onDisk);
  RecordProperty("interrupted_commits", interruptedCommits);
  EXPECT_GT(interruptedCommits, 0) << "no kill landed inside a save, so nothing was proven";
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace salto
