#pragma once
// The kill loop: a child process saves the progress over and over from a running number
// n (level counter n, coins 10·n, a text made from n, all in one save) and reports on a
// pipe when each save of n begins (as -n) and once it has returned (as n); the parent kills it with SIGKILL at a random
// moment, opens the store as the next start would, and checks that it holds one whole
// save, the last reported one or the one after it. The CI test runs a few hundred
// kills, the benchmark ten thousand. Header only, so that the benchmark needs no test
// library; POSIX only.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace salto::test {

/// How a kill loop runs.
struct KillLoopSettings {
  int kills = 300;             ///< children started and killed
  std::uint32_t seed = 1;      ///< of the kill times
  int maxDelayMicros = 15000;  ///< a kill comes at most this long after its chosen moment
};

/// What a kill loop found.
struct KillLoopResult {
  int kills = 0;               ///< children killed (the loop stops early on a harness failure)
  int lost = 0;                ///< starts that found less than the last reported save
  int unreadable = 0;          ///< starts that logged an error, set the file aside or found a mix of saves
  int killedInSave = 0;        ///< kills that came while a save was running
  int lastN = 0;               ///< the n on disk after the last kill
  std::string firstProblem;    ///< the first lost or unreadable start, described; a harness failure
  bool harnessFailed = false;  ///< fork, pipe or a child that did not behave: the figures mean little

  /// Lost or unreadable starts: the figure that must stay 0.
  int Problems() const { return lost + unreadable; }
};

/// The text saved with n: long enough that one save spans several pages of the file.
inline std::string KillLoopText(int n) {
  std::string text;
  const std::string piece = "run " + std::to_string(n) + "; ";
  while (text.size() < 6000) text += piece;
  return text;
}

namespace detail {

/// The child: continues from the n on disk, saving n + 1, n + 2, ... for ever.
[[noreturn]] inline void KillLoopChild(const std::filesystem::path& path, int reportFd) {
  PreferenceStore store(path);
  int n = store.GetInt("Level", 0);
  for (;;) {
    ++n;
    store.SetInt("Level", n);
    store.SetInt("SoftCurrency", n * 10);
    store.SetString("CurrentApplicationVersion", KillLoopText(n));
    const int begins = -n;
    if (write(reportFd, &begins, sizeof begins) != static_cast<ssize_t>(sizeof begins)) _exit(4);
    if (!store.Save()) _exit(3);
    if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

}  // namespace detail

/// Runs the kill loop on `folder`/prefs.sqlite3 (the folder must exist; the store file
/// is created there). Half of the kills come at a random moment after the start of the
/// child, so that some land in its open and in the roll-back of a journal the last child
/// left; the others after the child's first completed save, so that kills land in saves
/// however slow the machine is.
inline KillLoopResult RunKillLoop(const std::filesystem::path& folder, const KillLoopSettings& settings) {
  KillLoopResult result;
  const std::filesystem::path path = folder / PreferenceStore::kFileName;
  std::mt19937 random(settings.seed);
  std::uniform_int_distribution<int> delayMicros(0, settings.maxDelayMicros);
  auto problem = [&result](int& counter, std::string text) {
    ++counter;
    if (result.firstProblem.empty()) result.firstProblem = "kill " + std::to_string(result.kills) + ": " + text;
  };
  auto harnessFailure = [&result](std::string text) {
    result.harnessFailed = true;
    if (result.firstProblem.empty()) result.firstProblem = text;
    return result;
  };

  int onDisk = 0;
  while (result.kills < settings.kills) {
    int fds[2];
    if (pipe(fds) != 0) return harnessFailure("pipe() failed");
    const pid_t child = fork();
    if (child < 0) return harnessFailure("fork() failed");
    if (child == 0) {
      close(fds[0]);
      detail::KillLoopChild(path, fds[1]);
    }
    close(fds[1]);

    int reported = onDisk;
    bool inSave = false;
    if (random() % 2 == 0) {
      pollfd ready{fds[0], POLLIN, 0};
      int n = 0;
      while (n <= 0) {
        if (poll(&ready, 1, 10000) != 1 || read(fds[0], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
          kill(child, SIGKILL);
          waitpid(child, nullptr, 0);
          close(fds[0]);
          return harnessFailure("a child reported no save within 10 s");
        }
      }
      reported = n;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ++result.kills;
    if (!WIFSIGNALED(status)) {
      close(fds[0]);
      return harnessFailure("a child stopped by itself with exit code " + std::to_string(WEXITSTATUS(status)));
    }
    // The pipe holds every save the child began and saw returned; it is closed now, so
    // read ends at EOF. A last report that is a beginning: the kill hit that save.
    for (int n = 0; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) {
      inSave = n < 0;
      reported = std::max(reported, n);
    }
    close(fds[0]);
    if (inSave) ++result.killedInSave;

    LogCapture log;
    PreferenceStore store(path);
    const int level = store.GetInt("Level", 0);
    if (log.Count(LogLevel::Error) > 0) {
      problem(result.unreadable, log.Messages().front().text);
    } else if (level != 0 && (store.GetInt("SoftCurrency") != level * 10 ||
                              store.GetString("CurrentApplicationVersion") != KillLoopText(level))) {
      problem(result.unreadable, "a mix of two saves around n = " + std::to_string(level));
    } else if (level == 0 && !store.Keys().empty()) {
      problem(result.unreadable, "part of the first save");
    } else if (level < reported) {
      problem(result.lost, "found n = " + std::to_string(level) + " after n = " + std::to_string(reported) +
                               " was reported saved");
    } else if (level > reported + 1) {
      problem(result.unreadable, "found n = " + std::to_string(level) + ", more than one save past the reported n = " +
                                     std::to_string(reported));
    }
    onDisk = level;
    result.lastN = level;
  }
  return result;
}

}  // namespace salto::test
