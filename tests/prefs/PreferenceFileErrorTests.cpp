// Unreadable store files and failing saves: logged, never a crash, nothing lost that
// could be kept.

#include <signal.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file through a connection of its own, as another program would.
void RunSql(const std::filesystem::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << message;
}

// A store file with enough keys to span many pages.
std::string RealStoreBytes(const std::filesystem::path& scratch) {
  {
    PreferenceStore store(scratch);
    for (int i = 0; i < 300; ++i) store.SetString("key " + std::to_string(i), std::string(200, 'a' + i % 26));
    EXPECT_TRUE(store.Save());
  }
  return ReadBytes(scratch);
}

// Reads the big-endian number of `size` bytes at `offset` of an SQLite file header.
std::uint32_t HeaderNumber(const std::string& bytes, std::size_t offset, std::size_t size) {
  std::uint32_t number = 0;
  for (std::size_t i = offset; i < offset + size; ++i) number = number << 8 | static_cast<unsigned char>(bytes.at(i));
  return number;
}

// Overwrites page `page` (counted from 1) of an SQLite file image.
void Overwrite(std::string& bytes, std::uint32_t page, char fill, std::uint32_t seed) {
  const std::size_t pageSize = HeaderNumber(bytes, 16, 2);
  std::mt19937 random(seed);
  for (std::size_t i = (page - 1) * pageSize; i < page * pageSize && i < bytes.size(); ++i) {
    bytes[i] = fill != 0 ? fill : static_cast<char>(random());
  }
}

std::vector<std::filesystem::path> FilesAside(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) found.push_back(entry.path());
  }
  return found;
}

struct BadFile {
  const char* name;
  std::function<std::string(const std::filesystem::path& scratch)> bytes;
};

TEST(PreferenceStoreFiles, UnreadableFileIsLoggedMovedAsideAndReplaced) {
  const std::vector<BadFile> cases = {
      {"plain text", [](const auto&) { return std::string("level=3\ncoins=120\n"); }},
      {"NUL bytes", [](const auto&) { return std::string(4096, '\0'); }},
      {"a few NUL bytes", [](const auto&) { return std::string(100, '\0'); }},
      {"SQLite header then noise",
       [](const auto&) {
         std::string bytes("SQLite format 3", 16);
         std::mt19937 random(11);
         while (bytes.size() < 3 * 4096) bytes.push_back(static_cast<char>(random()));
         return bytes;
       }},
      {"truncated store",
       [](const auto& scratch) {
         const std::string whole = RealStoreBytes(scratch);
         return whole.substr(0, whole.size() / 2);
       }},
      {"store with a page overwritten",
       [](const auto& scratch) {
         std::string bytes = RealStoreBytes(scratch);
         Overwrite(bytes, 5, 0, 12);
         return bytes;
       }},
      {"damaged free page",  // no read touches it, but the next save would write into it
       [](const auto& scratch) {
         RealStoreBytes(scratch);
         {
           PreferenceStore store(scratch);
           store.DeleteAll();
           EXPECT_TRUE(store.Save());
         }
         std::string bytes = ReadBytes(scratch);
         const std::uint32_t firstFreePage = HeaderNumber(bytes, 32, 4);
         EXPECT_GT(firstFreePage, 1u);
         Overwrite(bytes, firstFreePage, '\xff', 0);
         return bytes;
       }},
      {"newer schema version",
       [](const auto& scratch) {
         RealStoreBytes(scratch);
         RunSql(scratch, "PRAGMA user_version = 2");
         return ReadBytes(scratch);
       }},
      {"other program's database",
       [](const auto& scratch) {
         RunSql(scratch, "CREATE TABLE scores (id INTEGER PRIMARY KEY, points INTEGER); "
                         "INSERT INTO scores VALUES (1, 9)");
         return ReadBytes(scratch);
       }},
      {"wrong table layout",
       [](const auto& scratch) {
         RunSql(scratch, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); PRAGMA user_version = 1");
         return ReadBytes(scratch);
       }},
      // Both open and read like a store, and would make every later save fail.
      {"a CHECK that refuses a kind",
       [](const auto& scratch) {
         RealStoreBytes(scratch);
         RunSql(scratch, "PRAGMA writable_schema = ON; "
                         "UPDATE sqlite_master SET sql = replace(sql, 'kind IN (1, 2, 3)', 'kind IN (2, 2, 3)') "
                         "WHERE name = 'prefs'");
         return ReadBytes(scratch);
       }},
      {"a header asking for a newer file format to write",
       [](const auto& scratch) {
         std::string bytes = RealStoreBytes(scratch);
         bytes[18] = 3;  // the file format version needed to write the file; this SQLite writes up to 2
         return bytes;
       }},
      {"a trigger that refuses writes",
       [](const auto& scratch) {
         RealStoreBytes(scratch);
         RunSql(scratch, "CREATE TRIGGER no_saves BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
         return ReadBytes(scratch);
       }},
  };

  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    test::TempDir dir("salto-prefs-bad");
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    const std::string bytes = bad.bytes(dir.Path() / "scratch.sqlite3");
    WriteBytes(path, bytes);

    LogCapture log;
    PreferenceStore store(path);
    EXPECT_TRUE(store.Keys().empty());
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error)) << log.Messages().front().text;
    EXPECT_EQ(log.Messages().front().text.find('\n'), std::string::npos) << "one line: " << log.Messages().front().text;

    const std::vector<std::filesystem::path> aside = FilesAside(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(log.Contains(aside.front().string(), LogLevel::Error));
    EXPECT_TRUE(ReadBytes(aside.front()) == bytes) << "the bad file must be kept as it was";

    // The path now holds a working store.
    store.SetInt("after", 1);
    ASSERT_TRUE(store.Save());
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.GetInt("after"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(FilesAside(dir.Path()).size(), 1u);
  }
}

// A crash while a store was first created can leave a zero-byte file: that is a new
// store, not a bad one.
TEST(PreferenceStoreFiles, EmptyFileIsANewStore) {
  test::TempDir dir("salto-prefs-empty");
  const std::filesystem::path path = dir.Write("prefs.sqlite3", "");
  LogCapture log;
  {
    PreferenceStore store(path);
    EXPECT_TRUE(store.Keys().empty());
    store.SetString("name", "Ada");
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore reopened(path);
  EXPECT_EQ(reopened.GetString("name"), "Ada");
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_TRUE(FilesAside(dir.Path()).empty());
}

// A store cut short at any length, as a disk that lost the end of the file leaves it:
// never a crash; either every value (the cut took nothing the store needs) or an empty
// store with one error naming the file, the cut file kept aside byte for byte. Every
// length through the header and the smallest page size, then a stride of 37 bytes, and
// each page boundary.
TEST(PreferenceStoreFiles, AStoreCutAtAnyLengthOpensWholeOrIsSetAside) {
  test::TempDir scratch("salto-prefs-cut-source");
  const std::string whole = [&] {
    {
      PreferenceStore store(scratch.Path() / "prefs.sqlite3");
      store.SetInt("Level", 9);
      store.SetFloat("Speed", 2.5f);
      for (int i = 0; i < 12; ++i) store.SetString("note " + std::to_string(i), std::string(700, 'a' + i));
      EXPECT_TRUE(store.Save());
    }  // closed: the write-ahead log is copied into the file
    return ReadBytes(scratch.Path() / "prefs.sqlite3");
  }();
  const std::size_t pageSize = HeaderNumber(whole, 16, 2);
  ASSERT_GE(whole.size(), 3 * pageSize) << "the store must span several pages";

  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 600; ++n) lengths.push_back(n);  // the header and the smallest page
  for (std::size_t n = 601; n < whole.size(); n += 37) lengths.push_back(n);
  for (std::size_t page = 2; page * pageSize <= whole.size(); ++page) {
    for (std::size_t n : {page * pageSize - 1, page * pageSize, page * pageSize + 1}) {
      if (n <= whole.size()) lengths.push_back(n);
    }
  }

  int wholeOpens = 0;
  for (const std::size_t length : lengths) {
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
    test::TempDir dir("salto-prefs-cut");
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    const std::string cut = whole.substr(0, length);
    WriteBytes(path, cut);

    LogCapture log;
    PreferenceStore store(path);
    if (length == 0) {
      EXPECT_TRUE(store.Keys().empty());
      EXPECT_TRUE(log.Messages().empty()) << "a zero-byte file is a new store";
    } else if (!store.Keys().empty()) {
      ++wholeOpens;
      EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().text;
      EXPECT_EQ(store.Keys().size(), 14u) << "some values, not all, came back";
      EXPECT_EQ(store.GetInt("Level"), 9);
      EXPECT_TRUE(store.GetString("note 11") == std::string(700, 'l'));
    } else {
      ASSERT_EQ(log.Count(LogLevel::Error), 1);
      EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
      const std::vector<std::filesystem::path> aside = FilesAside(dir.Path());
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(ReadBytes(aside.front()) == cut) << "the cut file must be kept as it was";
    }
    store.SetInt("after", 1);
    EXPECT_TRUE(store.Save());
  }
  EXPECT_GE(wholeOpens, 1) << "the file cut at its full length must open whole";
  RecordProperty("cuts that kept every value", wholeOpens);
}

// Files left beside the store by a process that died, or by something else: a journal of
// an interrupted save (played back: the last completed save comes back), and journals,
// WAL and shared-memory files that do not belong to it (ignored). None is an error, and
// none is left to be played back into a later save.
TEST(PreferenceStoreFiles, LeftoverSideFilesNeverCostTheLastCompletedSave) {
  test::TempDir scratch("salto-prefs-side-source");
  const std::filesystem::path source = scratch.Path() / "prefs.sqlite3";
  {
    PreferenceStore store(source);
    store.SetInt("Level", 5);
    store.SetString("Note", std::string(6000, 'o'));
    ASSERT_TRUE(store.Save());
  }
  const std::string good = ReadBytes(source);

  // A real hot journal: a save that wrote the store file but died before it could
  // delete its journal. Made by a second process's connection, which commits up to
  // the point the journal is deleted and is then killed.
  std::string hotStore;
  std::string hotJournal;
  {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(source.c_str(), &db);
      sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN IMMEDIATE; "
                       "UPDATE prefs SET int_value = 6 WHERE key = 'Level'; "
                       "UPDATE prefs SET text_value = 'n' WHERE key = 'Note'; "
                       "INSERT INTO prefs (key, kind, text_value) VALUES ('New', 3, zeroblob(20000));",
                   nullptr, nullptr, nullptr);
      // With a one-page cache the changes spill into the store file before the commit.
      const char ready = 1;
      [[maybe_unused]] const ssize_t written = write(fds[1], &ready, 1);
      pause();
      _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    std::filesystem::path journal = source;
    journal += "-journal";
    hotStore = ReadBytes(source);
    hotJournal = ReadBytes(journal);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    ASSERT_FALSE(hotJournal.empty()) << "the killed save left no journal";
    ASSERT_FALSE(hotStore == good) << "the killed save wrote nothing into the store file";
  }

  std::mt19937 random(7);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Leftover {
    const char* name;
    std::optional<std::string> store;                            // nullopt: no store file
    std::vector<std::pair<std::string, std::string>> sideFiles;  // suffix, bytes
    bool damaged;  // the pair cannot be put right: an empty store, both kept aside
  };
  const Leftover cases[] = {
      {"no file at all", std::nullopt, {}, false},
      {"the journal of an interrupted save", hotStore, {{"-journal", hotJournal}}, false},
      {"an empty journal", good, {{"-journal", ""}}, false},
      {"a journal of noise", good, {{"-journal", noise}}, false},
      {"a journal whose header was zeroed", good, {{"-journal", std::string(512, '\0') + hotJournal.substr(512)}},
       false},
      {"a WAL file of noise", good, {{"-wal", noise}}, false},
      {"an empty WAL file and shared memory", good, {{"-wal", ""}, {"-shm", std::string(32768, '\0')}}, false},
      {"a temporary file of another program", good, {{".tmp", noise}}, false},
      {"a journal without its store", std::nullopt, {{"-journal", hotJournal}}, false},
      {"a journal left beside an empty file", std::string(), {{"-journal", hotJournal}}, false},
      // A journal is synced before the store is written, so no crash cuts one that is
      // needed; a cut one beside a written store can only be damage.
      {"a journal cut short beside a written store", hotStore, {{"-journal", hotJournal.substr(0, 700)}}, true},
  };
  for (const Leftover& leftover : cases) {
    SCOPED_TRACE(leftover.name);
    test::TempDir dir("salto-prefs-side");
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    if (leftover.store) WriteBytes(path, *leftover.store);
    for (const auto& [suffix, bytes] : leftover.sideFiles) WriteBytes(path.string() + suffix, bytes);

    LogCapture log;
    {
      PreferenceStore store(path);
      if (leftover.damaged) {
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
        EXPECT_TRUE(store.Keys().empty());
        const std::vector<std::filesystem::path> aside = FilesAside(dir.Path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadBytes(aside.front()) == *leftover.store) << "the damaged store must be kept as it was";
      } else {
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Messages().empty() ? "" : log.Messages().front().text);
        if (!leftover.store || leftover.store->empty()) {
          EXPECT_TRUE(store.Keys().empty());
        } else {
          EXPECT_EQ(store.GetInt("Level"), 5) << "the last completed save must come back";
          EXPECT_TRUE(store.GetString("Note") == std::string(6000, 'o'));
          EXPECT_FALSE(store.HasKey("New"));
        }
        EXPECT_TRUE(FilesAside(dir.Path()).empty());
      }
      store.SetInt("Level", 7);
      ASSERT_TRUE(store.Save());
      EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal")) << "no journal may outlive a save";
    }
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.GetInt("Level"), 7);
    EXPECT_EQ(log.Count(LogLevel::Error), leftover.damaged ? 1 : 0);
  }
}

// Another connection holds the file: as a writer the save cannot begin. Nothing reaches the file, the values stay in memory,
// and the next save writes all of them. An ordinary reader does not stop a save: the
// write-ahead log lets both go on.
TEST(PreferenceStoreFiles, FailedSaveKeepsItsChangesForTheNextSave) {
  struct Holder {
    const char* name;
    const char* sql;
    bool blocks;
  };
  const Holder holders[] = {
      {"writer", "BEGIN EXCLUSIVE", true},
      {"reader", "BEGIN; SELECT count(*) FROM prefs", false},
  };
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.name);
    test::TempDir dir("salto-prefs-busy");
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    PreferenceStore store(path);
    store.SetInt("level", 1);
    store.SetString("old", "x");
    ASSERT_TRUE(store.Save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, holder.sql, nullptr, nullptr, nullptr), SQLITE_OK);

    store.SetInt("level", 2);
    store.SetString("name", "Ada");
    store.DeleteKey("old");
    if (!holder.blocks) {
      EXPECT_TRUE(store.Save());
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
      PreferenceStore reopened(path);
      EXPECT_EQ(reopened.GetInt("level"), 2);
      continue;
    }
    {
      LogCapture log;
      const Status saved = store.Save();
      EXPECT_FALSE(saved);
      EXPECT_EQ(log.Count(LogLevel::Error), 1);
      EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
    }
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_EQ(store.GetString("name"), "Ada");
    EXPECT_FALSE(store.HasKey("old"));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    {
      PreferenceStore peek(path);
      EXPECT_EQ(peek.GetInt("level"), 1) << "a failed save must leave the file untouched";
      EXPECT_TRUE(peek.HasKey("old"));
    }

    ASSERT_TRUE(store.Save());
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.GetInt("level"), 2);
    EXPECT_EQ(reopened.GetString("name"), "Ada");
    EXPECT_FALSE(reopened.HasKey("old"));
  }
}

// The folder is missing at start: the store works in memory, saves fail and are
// logged, and once the file can be reached its keys are merged under the changes.
TEST(PreferenceStoreFiles, StoreOutOfReachAtStartSavesOnceReachable) {
  test::TempDir dir("salto-prefs-reach");
  const std::filesystem::path folder = dir.Path() / "later";
  const std::filesystem::path path = folder / "prefs.sqlite3";

  LogCapture log;
  PreferenceStore store(path);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error));
  EXPECT_TRUE(log.Contains("progress is not being saved", LogLevel::Error));
  EXPECT_FALSE(store.FileRead());
  store.SetInt("level", 4);
  store.DeleteKey("stale");
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "an unreachable store says so once, not at every save";
  EXPECT_EQ(store.GetInt("level"), 4);

  std::filesystem::create_directories(folder);
  {
    PreferenceStore writtenMeanwhile(path);
    writtenMeanwhile.SetInt("level", 1);
    writtenMeanwhile.SetInt("stale", 1);
    writtenMeanwhile.SetString("kept", "yes");
    ASSERT_TRUE(writtenMeanwhile.Save());
  }
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(store.FileRead());
  EXPECT_EQ(store.GetString("kept"), "yes");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "and once more when it is read";
  EXPECT_TRUE(log.Contains("read it at last", LogLevel::Warning));

  PreferenceStore reopened(path);
  EXPECT_EQ(reopened.GetInt("level"), 4);
  EXPECT_FALSE(reopened.HasKey("stale"));
  EXPECT_EQ(reopened.GetString("kept"), "yes");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// What a start finds in a store the system will not let it write: every value, the file
// in its place and unchanged, and a save that fails and says so. Returns "" when all
// holds, else what did not; runs in the process or in a child of its own.
std::string CheckWriteProtectedStore(const std::filesystem::path& folder, const std::string& before) {
  const std::filesystem::path path = folder / "prefs.sqlite3";
  LogCapture log;
  PreferenceStore store(path);
  if (log.Count(LogLevel::Error) != 0) return "the open logged: " + log.Messages().front().text;
  if (store.GetInt("Level") != 6 || store.GetString("Name") != "Ada") return "the values were not read";
  store.SetInt("Level", 7);
  if (store.Save()) return "a save into a write-protected store succeeded";
  if (log.Count(LogLevel::Error) != 1 || !log.Contains(path.string(), LogLevel::Error)) {
    return "the failed save was not logged once with the file's path";
  }
  if (store.GetInt("Level") != 7) return "the value in memory was lost";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  if (names != std::vector<std::string>{"prefs.sqlite3"}) return "files beside the store: " + names.back();
  if (ReadBytes(path) != before) return "the store file changed";
  return "";
}

// A store the system write-protects (a file without write permission, a file system
// mounted read-only) opens read-only in SQLite, like a file from a newer format does,
// but it is not bad: it must never be taken for one and set aside. A process that may
// write anyway (root) skips the first way; the second needs the right to mount.
TEST(PreferenceStoreFiles, AWriteProtectedStoreIsReadAndNeverSetAside) {
  test::TempDir dir("salto-prefs-protected");
  const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
  {
    PreferenceStore store(path);
    store.SetInt("Level", 6);
    store.SetString("Name", "Ada");
    ASSERT_TRUE(store.Save());
  }
  const std::string before = ReadBytes(path);

  {
    SCOPED_TRACE("a file without write permission");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    if (access(path.c_str(), W_OK) == 0) {
      std::printf("[ NOTE     ] this process writes files without write permission (root): that way is not shown\n");
    } else {
      EXPECT_EQ(CheckWriteProtectedStore(dir.Path(), before), "");
    }
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }

  SCOPED_TRACE("a file system mounted read-only");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto report = [&](const std::string& text, int code) {
      [[maybe_unused]] const ssize_t written = write(fds[1], text.data(), text.size());
      _exit(code);
    };
    // A mount namespace of the child's own: nothing outside it sees the mount.
    if (unshare(CLONE_NEWNS) != 0) report(std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno), 77);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(dir.Path().c_str(), dir.Path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      report(std::string("a read-only bind mount: ") + std::strerror(errno), 77);
    }
    const std::string problem = CheckWriteProtectedStore(dir.Path(), before);
    report(problem, problem.empty() ? 0 : 1);
  }
  close(fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << message;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount read-only here (" << message << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

}  // namespace
}  // namespace salto
