#pragma once
// Progress that must not go backwards: the store holds level counter 3 and 250 coins
// when the game starts, and the game cannot read it at first, or a second copy of the
// game runs on the same data folder. The game wins levels through the save registry
// (level counter +1, coins +100 each); at the end the store on disk must hold at least
// what it held before, whatever happened in between. Each case runs many times with
// the moment of recovery (or of the first copy's death) drawn at random. Header only,
// so that the benchmark needs no test library (it links the FaultyVfs support
// library); POSIX only.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "modules/saves/Saves.h"
#include "tests/support/prefs/FaultyVfs.h"

namespace salto::test {

/// The ways a start can fail to begin from the stored progress.
enum class ProgressCase {
  BusyStore,        ///< another program holds the store locked beyond the busy timeout
  UnreadableStore,  ///< every read of the file fails (a failing disk) until it works again
  TwoCopies,        ///< a first copy of the game runs and saves; a second one starts
};

inline const char* ProgressCaseName(ProgressCase which) {
  switch (which) {
    case ProgressCase::BusyStore: return "busy store";
    case ProgressCase::UnreadableStore: return "unreadable store";
    case ProgressCase::TwoCopies: return "two copies";
  }
  return "?";
}

struct ProgressLossResult {
  int runs = 0;
  int wentBack = 0;          ///< runs that ended with the level counter or the coins below what was stored
  int notRefused = 0;        ///< two copies: runs in which the second copy could claim the data folder
  int staleLocks = 0;        ///< two copies: runs in which the folder stayed claimed after the first copy died
  int harnessFailures = 0;   ///< fork, pipes or a child that did not behave
  std::string firstProblem;  ///< the first of any of these, described

  int Problems() const { return wentBack + notRefused + staleLocks + harnessFailures; }
};

namespace detail {

constexpr int kStoredLevel = 3;
constexpr int kStoredCoins = 250;

inline void WinLevels(int wins) {
  for (int i = 0; i < wins; ++i) {
    modules::saves::Saves::LevelComplete().Add(1);
    modules::saves::Saves::SoftCurrency().Add(100);
  }
}

/// Ends the game of this process as a quit does: the registry goes, the store is saved
/// and closed (and the data folder let go).
inline void Quit() {
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
}

/// A child that holds `path` locked (an exclusive connection) until `release` is closed.
[[noreturn]] inline void HoldLocked(const std::filesystem::path& path, int readyFd, int releaseFd) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(2);
  if (sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs; COMMIT",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    _exit(3);
  }
  const char ready = 'L';
  if (write(readyFd, &ready, 1) != 1) _exit(4);
  char ignored;
  while (read(releaseFd, &ignored, 1) > 0) {
  }
  _exit(0);  // the system lets go of the lock with the process
}

/// A first copy of the game: claims the folder, then wins levels for ever, reporting
/// each level counter once it is saved.
[[noreturn]] inline void FirstCopy(int reportFd) {
  if (!PreferenceStore::ClaimDataFolder()) _exit(2);
  PreferenceStore& store = PreferenceStore::Default();
  for (;;) {
    WinLevels(1);
    if (store.HasUnsavedChanges()) _exit(3);
    const int level = modules::saves::Saves::LevelComplete().Value();
    if (write(reportFd, &level, sizeof level) != static_cast<ssize_t>(sizeof level)) _exit(4);
  }
}

}  // namespace detail

/// Runs `runs` starts of case `which` in sub-folders of `folder` (which must exist). It
/// sets the data folder and the default store of this process, and leaves both reset.
inline ProgressLossResult RunProgressLoss(const std::filesystem::path& folder, ProgressCase which, int runs,
                                          std::uint32_t seed) {
  ProgressLossResult result;
  std::mt19937 random(seed);
  auto problem = [&result](int& counter, const std::string& text) {
    ++counter;
    if (result.firstProblem.empty()) {
      result.firstProblem = "run " + std::to_string(result.runs) + ": " + text;
    }
  };
  const std::filesystem::path dataFolderBefore = Application::DataFolder();
  for (int run = 0; run < runs; ++run, ++result.runs) {
    const std::filesystem::path data = folder / ("run-" + std::to_string(run));
    std::filesystem::create_directories(data);
    const std::filesystem::path path = data / PreferenceStore::kFileName;
    {
      PreferenceStore stored(path);
      stored.SetInt("Level", detail::kStoredLevel);
      stored.SetInt("SoftCurrency", detail::kStoredCoins);
      if (!stored.Save()) {
        problem(result.harnessFailures, "the stored progress could not be written");
        continue;
      }
    }
    detail::Quit();
    Application::SetDataFolder(data);
    const int wins = 3;
    const int recoverAfter = static_cast<int>(random() % (wins + 1));  // wins before the store comes back
    int floorLevel = detail::kStoredLevel;
    int floorCoins = detail::kStoredCoins;

    if (which == ProgressCase::BusyStore) {
      int ready[2];
      int release[2];
      if (pipe(ready) != 0 || pipe(release) != 0) {
        problem(result.harnessFailures, "pipe() failed");
        continue;
      }
      const pid_t child = fork();
      if (child == 0) {
        close(ready[0]);
        close(release[1]);
        detail::HoldLocked(path, ready[1], release[0]);
      }
      close(ready[1]);
      close(release[0]);
      char signal = 0;
      const bool locked = child > 0 && read(ready[0], &signal, 1) == 1;
      close(ready[0]);
      auto letGo = [&] {
        if (release[1] >= 0) close(release[1]);
        release[1] = -1;
        if (child > 0) waitpid(child, nullptr, 0);
      };
      if (!locked) {
        letGo();
        problem(result.harnessFailures, "the child could not lock the store");
        continue;
      }
      PreferenceStore::Default();
      detail::WinLevels(recoverAfter);
      letGo();
      detail::WinLevels(wins - recoverAfter);
      detail::Quit();
    } else if (which == ProgressCase::UnreadableStore) {
      FaultyVfs disk("salto-progress-disk", true);
      disk.FailAt(FileOp::Read, 1, true);
      PreferenceStore::Default();
      detail::WinLevels(recoverAfter);
      disk.Disarm();
      detail::WinLevels(wins - recoverAfter);
      detail::Quit();
    } else {
      int reports[2];
      if (pipe(reports) != 0) {
        problem(result.harnessFailures, "pipe() failed");
        continue;
      }
      const pid_t child = fork();
      if (child == 0) {
        close(reports[0]);
        detail::FirstCopy(reports[1]);
      }
      close(reports[1]);
      int saved = 0;
      if (child < 0 || read(reports[0], &saved, sizeof saved) != static_cast<ssize_t>(sizeof saved)) {
        if (child > 0) {
          kill(child, SIGKILL);
          waitpid(child, nullptr, 0);
        }
        close(reports[0]);
        problem(result.harnessFailures, "the first copy saved nothing");
        continue;
      }
      if (PreferenceStore::ClaimDataFolder()) {
        problem(result.notRefused, "the second copy could claim the data folder of the running first one");
      }
      // The second copy, had it gone on anyway: it reads the store and wins levels too.
      PreferenceStore::Default();
      detail::WinLevels(1 + recoverAfter);
      usleep(static_cast<useconds_t>(random() % 3000));
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      for (int n = 0; read(reports[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) saved = std::max(saved, n);
      close(reports[0]);
      detail::Quit();
      floorLevel = std::max(floorLevel, saved);
      floorCoins = std::max(floorCoins, detail::kStoredCoins + 100 * (saved - detail::kStoredLevel));
      if (!PreferenceStore::ClaimDataFolder()) {
        problem(result.staleLocks, "the data folder stayed claimed after the first copy was killed");
      }
      PreferenceStore::ResetDefault();
    }

    PreferenceStore onDisk(path);
    const int level = onDisk.GetInt("Level");
    const int coins = onDisk.GetInt("SoftCurrency");
    if (level < floorLevel || coins < floorCoins) {
      problem(result.wentBack, std::string(ProgressCaseName(which)) + ": level counter " + std::to_string(level) +
                                   ", coins " + std::to_string(coins) + " after " + std::to_string(floorLevel) +
                                   " and " + std::to_string(floorCoins) + " were stored");
    }
  }
  Application::SetDataFolder(dataFolderBefore);
  return result;
}

}  // namespace salto::test
