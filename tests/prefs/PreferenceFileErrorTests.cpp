// Unreadable store files and failing saves: logged, never a crash, nothing lost that
// could be kept.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// Another connection holds the file: as a writer the save cannot begin, as a reader it
// cannot commit after its writes. Either way nothing reaches the file, the values stay
// in memory, and the next save writes all of them.
TEST(PreferenceStoreFiles, FailedSaveKeepsItsChangesForTheNextSave) {
  struct Holder {
    const char* name;
    const char* sql;
  };
  const Holder holders[] = {
      {"writer", "BEGIN EXCLUSIVE"},
      {"reader", "BEGIN; SELECT count(*) FROM prefs"},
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
  store.SetInt("level", 4);
  store.DeleteKey("stale");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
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
  EXPECT_EQ(store.GetString("kept"), "yes");

  PreferenceStore reopened(path);
  EXPECT_EQ(reopened.GetInt("level"), 4);
  EXPECT_FALSE(reopened.HasKey("stale"));
  EXPECT_EQ(reopened.GetString("kept"), "yes");
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace salto
