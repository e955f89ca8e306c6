#pragma once
// The preference store: int, float and string values under text keys, where the game
// keeps its progress. The whole store lives in memory; Save writes the changes since
// the last save to one SQLite file in one transaction. Main thread only, no locks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Result.h"

namespace salto {

/// The kind of value a key holds. Each key holds exactly one kind. The numbers are the
/// codes written to the file: never renumber them.
enum class PreferenceKind : std::uint8_t { Int = 1, Float = 2, String = 3 };

/// A key-value store backed by one SQLite file. Reads are served from memory and never
/// touch the file. Changes reach the file only through Save, Flush (or the destructor).
/// A bad file is logged, moved aside and replaced by an empty store, never a crash. A
/// file that exists but cannot be read yet (locked by another program, a disk that
/// fails) is never written over: the store keeps trying to read it and writes only once
/// it has, with the changes made meanwhile merged onto it. Neither copyable nor movable.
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

  /// The file that marks the data folder as in use by a running copy of the game (see
  /// ClaimDataFolder).
  static constexpr std::string_view kLockFileName = "instance.lock";

  /// Opens the store file at `path` and loads it whole; a missing file is an empty
  /// store, created by its first save. A file that is not a readable store of this or an
  /// older version is logged (with its path), renamed to "<path>.corrupt-<UTC time>" and
  /// replaced by an empty store. A file that cannot be read at all (missing folder,
  /// locked, a failing disk) is logged once and left alone; the store then starts empty,
  /// saves nothing, and each Save (or RetryRead) tries to read it again (see FileRead).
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
  /// It takes the data folder's lock first (ClaimDataFolder); when another process
  /// holds it, the store is read but opened read-only: nothing it holds is ever saved.
  static PreferenceStore& Default();
  /// Closes the process-wide store, saving its unsaved changes, and lets go of the data
  /// folder's lock; the next Default() opens it again from the data folder in force then
  /// (tests, --data-dir).
  static void ResetDefault();
  /// Takes the lock of Application::DataFolder() for this process: an exclusive flock on
  /// kLockFileName in it, held until ResetDefault or the end of the process (the system
  /// lets go of it when the process dies, so a crash never leaves a stale lock). An
  /// error, with a message for the player, when another process holds it. Default()
  /// calls it too; calling it again for the same folder does nothing. Under Emscripten
  /// (one page, one data folder) it always succeeds.
  static Status ClaimDataFolder();

  /// Called after every commit that reached a store file (any store of the process), for
  /// example to copy the data folder somewhere safe once a save is complete (the browser
  /// build writes it to IndexedDB). Empty: none. Main thread; the listener must not
  /// change a store.
  static void SetSavedListener(std::function<void()> listener);

  /// Brackets a frame of the game loop. Between the two, Flush only notes that a save
  /// is due; EndFrame then saves, once, every store that a Flush asked for. So all the
  /// values written within one frame go to the file in one commit, at the end of that
  /// frame, in the order written. Outside the brackets Flush saves at once.
  static void BeginFrame();
  static void EndFrame();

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
  /// Adds `delta` to the int under `key` (0 when absent or of another kind), with 32-bit
  /// wrap-around. The same as SetInt of the sum, except while the file has not been read
  /// (see FileRead): when it is read at last, the additions made meanwhile are added to
  /// the value it holds instead of replacing it, so a counter never goes backwards.
  void AddInt(std::string_view key, std::int32_t delta);
  /// Stores a float under `key`, replacing a value of any kind. Every float, NaN and -0.0
  /// included, comes back bit for bit.
  void SetFloat(std::string_view key, float value);
  /// Stores a string (any bytes, normally UTF-8; empty is a value) under `key`,
  /// replacing a value of any kind.
  void SetString(std::string_view key, std::string_view value);

  /// Gives an absent `key` a value that is only a default: it reads like any value
  /// (HasKey, Get…, Keys) but is never written to the file, so a key whose value was
  /// never changed costs no save and stays absent from the file (whoever set the default
  /// sets it again at the next start). A later Set… of another value is an ordinary
  /// change. A key that holds a value already is left as it is.
  void SetDefaultInt(std::string_view key, std::int32_t value);
  void SetDefaultFloat(std::string_view key, float value);
  void SetDefaultString(std::string_view key, std::string_view value);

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
  /// after a crash at any moment the file holds either all of them or none, and once it
  /// returns a power cut loses none of them. A failure is logged and returned; the values
  /// in memory stay as set and the next Save tries again with the same changes. Does
  /// nothing when there are no changes. A store whose file has not been read tries to
  /// read it first and fails, saving nothing, while it cannot (logged once, see FileRead).
  Status Save();
  /// Save now, or, inside BeginFrame/EndFrame, at the end of the frame (the stored
  /// values of modules/saves flush through this after each change).
  void Flush();
  /// True when some change has not reached the file yet.
  bool HasUnsavedChanges() const;

  /// True once the file has been read (or found absent, or replaced after it was set
  /// aside): from then on saves write to it. False while a file that exists could not be
  /// read (another program holds it locked beyond kBusyTimeoutMs, a disk or permission
  /// failure): the store then holds only what was set since it started, saves nothing,
  /// and tries to read the file again at each Save and RetryRead. When it reads it at
  /// last, the file's values replace those of every key not changed meanwhile, keys
  /// changed meanwhile keep their new value, except that additions (AddInt) are added to
  /// the file's value; then ReadLate is raised.
  bool FileRead() const { return _connection != nullptr; }
  /// Tries to read a file that could not be read, every 50 ms for up to `patience`;
  /// true when it is read (at once when it was already).
  bool RetryRead(std::chrono::milliseconds patience = std::chrono::milliseconds(0));
  /// True for a store that never writes (Default() while another process holds the
  /// data folder).
  bool IsReadOnly() const { return _readOnly; }
  /// Raised after a store whose file could not be read at first has read it and merged
  /// (any store of the process): values under any key may have changed, and whoever
  /// keeps a copy of one reads it again.
  static Event<>& ReadLate();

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
  Status WriteNewFile();
  void Merge(std::vector<std::pair<std::string, Value>> rows);
  void ReportUnread(const Status& failure);
  void RaiseReadLate();
  /// Stores the value; false when nothing changed (the same value, or a key too long).
  bool Set(std::string_view key, Value value);
  void SetDefault(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;

  std::filesystem::path _path;
  std::string _vfsName;  ///< The SQLite VFS files are opened with; empty: the default.
  std::unique_ptr<Connection> _connection;  ///< Null while the file could not be opened.
  std::map<std::string, Value, std::less<>> _values;
  std::set<std::string, std::less<>> _dirty;     ///< Keys set or deleted since the last save.
  std::set<std::string, std::less<>> _defaults;  ///< Keys whose value is only a default.
  /// While the file is unread: keys whose every change since the start was an AddInt,
  /// with the sum of those additions.
  std::map<std::string, std::int32_t, std::less<>> _additions;
  bool _clearAll = false;        ///< DeleteAll since the last save.
  bool _readOnly = false;        ///< Never writes (another process holds the data folder).
  bool _flushDue = false;        ///< A Flush inside a frame asked for a save at its end.
  bool _unreadReported = false;  ///< The unread file's error was logged; say when it is read.
  bool _opened = false;          ///< The constructor's read is over: a later read is a late one.
  bool _valuesFromFile = false;  ///< The file was read once: the values in memory start from it.
  bool _readLatePending = false; ///< Read late; ReadLate is raised when the save is done.
};

}  // namespace salto
