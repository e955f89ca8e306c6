// A disk that fails: each file operation of a save, and of an open, fails in turn, once
// or for ever after, through a fault-injecting SQLite VFS; then a disk that is full, as
// simulated by that VFS and, where this user may mount one, as a real tiny tmpfs.
// Whatever fails, the disk holds the old store or the new one, a failed save is logged
// and leaves the values in memory as set, and the next save writes them.

#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/prefs/FaultyVfs.h"

namespace salto {
namespace {

using test::FaultyVfs;
using test::FileOp;

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path side = path;
  side += suffix;
  return side;
}

std::filesystem::path Journal(const std::filesystem::path& path) { return WithSuffix(path, "-journal"); }

// Two versions of the progress. The note spans several pages, so that one save writes
// and journals more than one page; "old only" is deleted by the new version.
struct Progress {
  int level;
  int coins;
  std::string note;
  bool oldOnly;
};

const Progress kOld{3, 120, std::string(9000, 'o'), true};
const Progress kNew{4, 250, std::string(12000, 'n'), false};

void Apply(PreferenceStore& store, const Progress& progress) {
  store.SetInt("Level", progress.level);
  store.SetInt("SoftCurrency", progress.coins);
  store.SetString("Note", progress.note);
  if (progress.oldOnly) {
    store.SetInt("OldOnly", 1);
  } else {
    store.DeleteKey("OldOnly");
  }
}

bool Holds(const PreferenceStore& store, const Progress& progress) {
  return store.GetInt("Level") == progress.level && store.GetInt("SoftCurrency") == progress.coins &&
         store.GetString("Note") == progress.note && store.HasKey("OldOnly") == progress.oldOnly &&
         store.Keys().size() == (progress.oldOnly ? 4u : 3u);
}

// What a fresh start would find: the store file, its write-ahead log and any journal are
// copied to a folder of their own and opened there (which reads the log, or plays a
// journal back), so the store under test and its open connection are left alone.
// "old", "new", or what is wrong.
std::string OnDisk(const std::filesystem::path& path) {
  test::TempDir copy("salto-prefs-disk");
  const std::filesystem::path copied = copy.Path() / path.filename();
  std::filesystem::copy_file(path, copied);
  for (const char* side : {"-journal", "-wal"}) {
    if (std::filesystem::exists(WithSuffix(path, side))) {
      std::filesystem::copy_file(WithSuffix(path, side), WithSuffix(copied, side));
    }
  }
  LogCapture log;
  PreferenceStore store(copied);
  if (!log.Messages().empty()) return "a start that logs: " + log.Messages().front().text;
  if (Holds(store, kOld)) return "old";
  if (Holds(store, kNew)) return "new";
  return "a mix: Level " + std::to_string(store.GetInt("Level")) + ", " + std::to_string(store.Keys().size()) + " keys";
}

// One way the disk fails: which operation, with which code.
struct FaultKind {
  FileOp op;
  int code;  ///< 0: the operation's usual I/O error
  const char* name;
};

const FaultKind kFaultKinds[] = {
    {FileOp::Open, 0, "open"},
    {FileOp::Delete, 0, "delete (the commit)"},
    {FileOp::Access, 0, "access"},
    {FileOp::Close, 0, "close"},
    {FileOp::Read, 0, "read"},
    {FileOp::Write, 0, "write"},
    {FileOp::Write, SQLITE_FULL, "write on a full disk"},
    {FileOp::Truncate, 0, "truncate"},
    {FileOp::Sync, 0, "sync"},
    {FileOp::FileSize, 0, "file size"},
    {FileOp::Lock, 0, "lock"},
    {FileOp::Unlock, 0, "unlock"},
    {FileOp::CheckReservedLock, 0, "check reserved lock"},
    {FileOp::FileControl, 0, "file control"},
};

// Operations whose failure SQLite must report: a save that met one of them and still
// returned success could have lost the progress on a power cut.
bool MustFailTheSave(FileOp op) {
  return op == FileOp::Open || op == FileOp::Delete || op == FileOp::Write || op == FileOp::Sync;
}

class PreferenceFaultTest : public testing::Test {
 protected:
  PreferenceFaultTest() {
    PreferenceStore store(_oldFile);
    Apply(store, kOld);
    EXPECT_TRUE(store.Save());
  }

  // A folder holding the old store, as the last session left it.
  std::filesystem::path FreshOldStore(test::TempDir& dir) const {
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    std::filesystem::copy_file(_oldFile, path);
    return path;
  }

  test::TempDir _source{"salto-prefs-fault-source"};
  std::filesystem::path _oldFile = _source.Path() / "prefs.sqlite3";
  FaultyVfs _vfs{"salto-faulty"};
};

TEST_F(PreferenceFaultTest, EveryFailingOperationOfASaveKeepsTheOldOrTheNewStore) {
  // How often a save from the old to the new version calls each operation.
  std::map<FileOp, int> callsOfASave;
  {
    test::TempDir dir("salto-prefs-fault");
    PreferenceStore store(FreshOldStore(dir), _vfs.Name());
    Apply(store, kNew);
    _vfs.ResetCounts();
    ASSERT_TRUE(store.Save());
    for (FileOp op : test::kAllFileOps) callsOfASave[op] = _vfs.Count(op);
  }
  ASSERT_GT(callsOfASave[FileOp::Write], 2) << "a save writes its pages to the log";
  // The first commit of a session writes the log's header too, and syncs it.
  ASSERT_EQ(callsOfASave[FileOp::Sync], 2);

  std::map<std::string, int> failedSaves;
  for (const FaultKind& kind : kFaultKinds) {
    for (int nth = 1; nth <= callsOfASave[kind.op]; ++nth) {
      for (bool forever : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + " number " + std::to_string(nth) + (forever ? " and after" : " once"));
        test::TempDir dir("salto-prefs-fault");
        const std::filesystem::path path = FreshOldStore(dir);
        PreferenceStore store(path, _vfs.Name());
        ASSERT_TRUE(Holds(store, kOld));
        Apply(store, kNew);

        LogCapture log;
        _vfs.FailAt(kind.op, nth, forever, kind.code);
        const Status saved = store.Save();
        ASSERT_GT(_vfs.Failures(), 0) << "the fault was never reached";
        EXPECT_TRUE(Holds(store, kNew)) << "the values in memory must stay as set";
        if (saved) {
          EXPECT_FALSE(MustFailTheSave(kind.op)) << "a failed " << kind.name << " was not reported";
          EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().text;
          EXPECT_FALSE(store.HasUnsavedChanges());
          _vfs.Disarm();
          EXPECT_EQ(OnDisk(path), "new");
          continue;
        }
        ++failedSaves[kind.name];
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
        EXPECT_TRUE(store.HasUnsavedChanges());
        const std::string afterFailure = OnDisk(path);
        EXPECT_TRUE(afterFailure == "old" || afterFailure == "new") << afterFailure;

        if (forever) {
          // The disk still fails: the retry fails the same way and changes nothing.
          EXPECT_FALSE(store.Save());
          EXPECT_EQ(log.Count(LogLevel::Error), 2);
          EXPECT_TRUE(Holds(store, kNew));
          const std::string afterRetry = OnDisk(path);
          EXPECT_TRUE(afterRetry == "old" || afterRetry == "new") << afterRetry;
        }
        _vfs.Disarm();
        log.Clear();
        EXPECT_TRUE(store.Save()) << "the next save on a working disk must write the changes";
        EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().text;
        EXPECT_FALSE(store.HasUnsavedChanges());
        EXPECT_EQ(OnDisk(path), "new");
        EXPECT_FALSE(std::filesystem::exists(Journal(path)));
      }
    }
  }
  for (const FaultKind& kind : kFaultKinds) {
    if (MustFailTheSave(kind.op) && callsOfASave[kind.op] > 0) {
      EXPECT_GT(failedSaves[kind.name], 0) << kind.name << ": no save ever failed";
    }
    RecordProperty(std::string("failed saves, ") + kind.name, failedSaves[kind.name]);
  }
}

// A fault while the store opens says nothing about its content: the file must be left
// as it is, in its place, and read once the disk works again, not taken for damaged and
// moved aside (which would start the player from nothing).
TEST_F(PreferenceFaultTest, AFaultWhileOpeningNeverSetsAGoodStoreAside) {
  std::map<FileOp, int> callsOfAnOpen;
  {
    test::TempDir dir("salto-prefs-fault");
    const std::filesystem::path path = FreshOldStore(dir);
    _vfs.ResetCounts();
    PreferenceStore store(path, _vfs.Name());
    for (FileOp op : test::kAllFileOps) callsOfAnOpen[op] = _vfs.Count(op);
  }
  ASSERT_GT(callsOfAnOpen[FileOp::Read], 0);

  int failedOpens = 0;
  for (const FaultKind& kind : kFaultKinds) {
    for (int nth = 1; nth <= callsOfAnOpen[kind.op]; ++nth) {
      for (bool forever : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + " number " + std::to_string(nth) + (forever ? " and after" : " once"));
        test::TempDir dir("salto-prefs-fault");
        const std::filesystem::path path = FreshOldStore(dir);
        const std::string before = ReadBytes(path);

        LogCapture log;
        _vfs.FailAt(kind.op, nth, forever, kind.code);
        PreferenceStore store(path, _vfs.Name());
        _vfs.Disarm();
        if (Holds(store, kOld)) {
          EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().text;
        } else {
          ++failedOpens;
          EXPECT_TRUE(store.Keys().empty());
          EXPECT_EQ(log.Count(LogLevel::Error), 1);
          EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
          const std::string name = entry.path().filename().string();
          // The log and its shared memory belong to a store open in WAL mode.
          if (name != "prefs.sqlite3-wal" && name != "prefs.sqlite3-shm") names.push_back(name);
        }
        EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite3"})
            << "nothing moved aside, no journal left; " << (log.Messages().empty() ? "" : log.Messages().front().text);
        EXPECT_TRUE(ReadBytes(path) == before) << "an open must not change the file";

        // The disk works again: the next save reaches the file and keeps what it held.
        store.SetInt("Played", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(store.GetInt("Level"), kOld.level);
        PreferenceStore reopened(path);
        EXPECT_EQ(reopened.GetInt("Level"), kOld.level);
        EXPECT_TRUE(reopened.GetString("Note") == kOld.note);
        EXPECT_EQ(reopened.GetInt("Played"), 1);
      }
    }
  }
  RecordProperty("failed opens", failedOpens);
  EXPECT_GT(failedOpens, 0) << "no fault made an open fail, so nothing was shown";
}

// A disk that fills up during a save, at any point of it: as on a real file system, only
// writes that make a file longer need room, so SQLite can always roll back. Not one byte
// of the store file changes, no journal is left, the save says why, and once there is
// room again the next save writes the changes.
TEST_F(PreferenceFaultTest, AFullDiskLeavesThePreviousStoreByteIdentical) {
  // The room a save from the old to the new version takes (its journal, and the pages
  // the store grows by).
  std::int64_t roomOfASave = 0;
  {
    test::TempDir dir("salto-prefs-full");
    PreferenceStore store(FreshOldStore(dir), _vfs.Name());
    Apply(store, kNew);
    constexpr std::int64_t kPlenty = std::int64_t{1} << 40;
    _vfs.FillDisk(kPlenty);
    ASSERT_TRUE(store.Save());
    roomOfASave = kPlenty - _vfs.RoomLeft();
    _vfs.Disarm();
  }
  ASSERT_GT(roomOfASave, 4096) << "a save journals at least a page";

  std::vector<std::int64_t> rooms = {0, 1, 511, 512, 513, roomOfASave - 1};
  for (std::int64_t room = 1024; room < roomOfASave; room += 1000) rooms.push_back(room);
  for (const std::int64_t room : rooms) {
    SCOPED_TRACE("room for " + std::to_string(room) + " of the " + std::to_string(roomOfASave) + " bytes a save takes");
    test::TempDir dir("salto-prefs-full");
    const std::filesystem::path path = FreshOldStore(dir);
    const std::string before = ReadBytes(path);
    PreferenceStore store(path, _vfs.Name());
    Apply(store, kNew);

    LogCapture log;
    _vfs.FillDisk(room);
    EXPECT_FALSE(store.Save());
    EXPECT_GT(_vfs.Failures(), 0);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
    EXPECT_TRUE(log.Contains("full", LogLevel::Error)) << log.Messages().front().text;
    EXPECT_TRUE(ReadBytes(path) == before) << "the store file changed";
    EXPECT_FALSE(std::filesystem::exists(Journal(path)));
    EXPECT_TRUE(Holds(store, kNew)) << "the values in memory must stay as set";

    // Still full: the retry fails the same way and changes nothing.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(ReadBytes(path) == before) << "the store file changed on the retry";

    _vfs.Disarm();
    EXPECT_TRUE(store.Save()) << "the save once there is room must write the changes";
    EXPECT_EQ(OnDisk(path), "new");
  }

  // The room measured is exactly enough: the count above is right.
  test::TempDir dir("salto-prefs-full");
  PreferenceStore store(FreshOldStore(dir), _vfs.Name());
  Apply(store, kNew);
  _vfs.FillDisk(roomOfASave);
  EXPECT_TRUE(store.Save());
  _vfs.Disarm();
}

// The same on a real file system that runs out of room: a tmpfs of 256 KiB, mounted in a
// mount namespace of a child process (so nothing outside it sees the mount). Needs the
// right to mount; elsewhere the test is skipped.
TEST(PreferenceStoreFullDisk, ARealFullFileSystemLeavesThePreviousStoreByteIdentical) {
  test::TempDir dir("salto-prefs-tmpfs");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    auto report = [&](const std::string& text, int code) {
      [[maybe_unused]] const ssize_t written = write(pipeFds[1], text.data(), text.size());
      _exit(code);
    };
    if (unshare(CLONE_NEWNS) != 0) report(std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno), 77);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report(std::string("making the mounts private: ") + std::strerror(errno), 77);
    }
    if (mount("salto-full", dir.Path().c_str(), "tmpfs", 0, "size=256k") != 0) {
      report(std::string("mount -t tmpfs: ") + std::strerror(errno), 77);
    }
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    {
      PreferenceStore store(path);
      Apply(store, kOld);
      if (!store.Save()) report("the first save failed", 1);
    }
    const std::string before = ReadBytes(path);
    // Fill the file system but for a few pages: the journal of the next save cannot fit.
    {
      std::ofstream filler(dir.Path() / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) filler.flush();
    }
    std::filesystem::resize_file(dir.Path() / "filler", std::filesystem::file_size(dir.Path() / "filler") - 8192);

    LogCapture log;
    PreferenceStore store(path);
    if (!Holds(store, kOld)) report("the old store did not open", 1);
    Apply(store, kNew);
    store.SetString("Big", std::string(64 * 1024, 'b'));
    if (store.Save()) report("a save on a full disk succeeded", 1);
    if (log.Count(LogLevel::Error) != 1 || !log.Contains(path.string(), LogLevel::Error)) {
      report("the failed save was not logged once with the file's path", 1);
    }
    if (ReadBytes(path) != before) report("the store file changed", 1);
    if (OnDisk(path) != "old") report("a fresh start does not find the old store: " + OnDisk(path), 1);

    std::filesystem::remove(dir.Path() / "filler");
    if (!store.Save()) report("the save after room was made failed", 1);
    PreferenceStore reopened(path);
    if (reopened.GetString("Big").size() != 64 * 1024 || reopened.GetInt("Level") != kNew.level) {
      report("the retried save did not reach the file", 1);
    }
    report("", 0);
  }
  close(pipeFds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << message;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a tmpfs here (" << message << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

}  // namespace
}  // namespace salto
