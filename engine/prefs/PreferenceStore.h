#pragma once
// The preference store: int, float and string values under text keys, where the game
// keeps its progress. The whole store lives in memory; Save writes the changes since
// the last save to one SQLite file in one transaction. Main thread only, no locks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

namespace salto {

/// The kind of value a key holds. Each key holds exactly one kind. The numbers are the
/// codes written to the file: never renumber them.
enum class PreferenceKind : std::uint8_t { Int = 1, Float = 2, String = 3 };

/// A key-value store backed by one SQLite file. Reads are served from memory and never
/// touch the file. Changes reach the file only through Save (or the destructor). A bad
/// file is logged, moved aside and replaced by an empty store, never a crash.
/// Neither copyable nor movable.
class PreferenceStore {
 public:
  /// The file name of the process-wide store inside the data folder.
  static constexpr std::string_view kFileName = "prefs.sqlite3";
  /// The schema version this build writes (PRAGMA user_version). A file with a higher
  /// version was written by a newer build and is treated as unreadable.
  static constexpr int kSchemaVersion = 1;
  /// Longest key and longest string value, in bytes. A longer one is logged and
  /// ignored, so that one oversized value cannot make every later Save fail.
  static constexpr std::size_t kMaxTextBytes = std::size_t{16} << 20;
  /// How long a Save waits, in milliseconds, for another connection that holds the
  /// file locked before it fails (and keeps its changes for the next Save).
  static constexpr int kBusyTimeoutMs = 250;

  /// Opens the store file at `path`, creating it if absent, and loads it whole. A file
  /// that is not a readable store of this or an older version is logged (with its path),
  /// renamed to "<path>.corrupt-<UTC time>" and replaced by an empty store. A file that
  /// cannot be opened at all (missing folder, locked) is logged and left alone; the
  /// store then starts empty and each Save tries to open it again.
  explicit PreferenceStore(std::filesystem::path path);
  /// For tests only: as above, but every file operation goes through the SQLite VFS
  /// registered under `vfsName` (sqlite3_vfs_register), for example one that injects
  /// faults; an empty name is the default VFS. An unknown name makes each open fail, as
  /// for a file out of reach. The game never calls this.
  PreferenceStore(std::filesystem::path path, std::string vfsName);
  /// Saves unsaved changes (as Save, failures logged), then closes the file, so values
  /// set before quitting are kept.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// The process-wide store at Application::DataFolder()/kFileName, opened on first
  /// use and owned by this class until ResetDefault or process exit (which save it).
  static PreferenceStore& Default();
  /// Closes the process-wide store, saving its unsaved changes; the next Default()
  /// opens it again from the data folder in force then (tests, --data-dir).
  static void ResetDefault();

  /// The int stored under `key`; `defaultValue` when the key is absent or holds
  /// another kind (no conversion between kinds is made).
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  /// The float stored under `key`, bit for bit as set; `defaultValue` when the key is
  /// absent or holds another kind.
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// The string stored under `key` (possibly empty); `defaultValue` when the key is
  /// absent or holds another kind.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Stores an int under `key`, replacing a value of any kind. In memory at once, in
  /// the file after the next Save.
  void SetInt(std::string_view key, std::int32_t value);
  /// Stores a float under `key`, replacing a value of any kind. Every float, NaN and -0.0
  /// included, comes back bit for bit.
  void SetFloat(std::string_view key, float value);
  /// Stores a string (any bytes, normally UTF-8; empty is a value) under `key`,
  /// replacing a value of any kind.
  void SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any kind; an empty string counts.
  bool HasKey(std::string_view key) const;
  /// The kind `key` holds, or nullopt when it is absent.
  std::optional<PreferenceKind> KindOf(std::string_view key) const;
  /// Every key present, in byte order (for the debug console and tests).
  std::vector<std::string> Keys() const;

  /// Removes `key` if present; the file forgets it at the next Save.
  void DeleteKey(std::string_view key);
  /// Removes every key; the file is emptied at the next Save.
  void DeleteAll();

  /// Writes every key set or deleted since the last successful Save in one transaction:
  /// after a crash at any moment the file holds either all of them or none. A failure
  /// is logged and returned; the values in memory stay as set and the next Save tries
  /// again with the same changes. Does nothing when there are no changes.
  Status Save();
  /// True when some change has not reached the file yet.
  bool HasUnsavedChanges() const;

  /// The store file's path.
  const std::filesystem::path& Path() const { return _path; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;
  struct Connection;
  struct OpenResult;

  static OpenResult Open(const std::filesystem::path& path, const std::string& vfsName);
  Status Attach();
  Status MoveAside(const std::string& reason);
  Status WriteChanges();
  void Set(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;

  std::filesystem::path _path;
  std::string _vfsName;  ///< The SQLite VFS files are opened with; empty: the default.
  std::unique_ptr<Connection> _connection;  ///< Null while the file could not be opened.
  std::map<std::string, Value, std::less<>> _values;
  std::set<std::string, std::less<>> _dirty;  ///< Keys set or deleted since the last save.
  bool _clearAll = false;                     ///< DeleteAll since the last save.
};

}  // namespace salto
