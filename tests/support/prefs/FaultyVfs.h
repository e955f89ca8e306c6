#pragma once
// An SQLite VFS for tests that passes every call to the default VFS and fails the ones a
// test picks: the Nth write, the Nth sync, every delete from the Nth on, and so on. A
// store opened with its name (PreferenceStore's test constructor) then meets a failing
// disk exactly where the test wants it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_vfs;

namespace salto::test {

/// A file operation that SQLite asks of a VFS. Open, Delete and Access act on paths, the
/// others on an open file (the store or its journal).
enum class FileOp {
  Open,
  Delete,
  Access,
  Close,
  Read,
  Write,
  Truncate,
  Sync,
  FileSize,
  Lock,
  Unlock,
  CheckReservedLock,
  FileControl,
};

/// Every FileOp, for tables of cases.
inline constexpr std::array<FileOp, 13> kAllFileOps = {
    FileOp::Open,     FileOp::Delete, FileOp::Access, FileOp::Close,  FileOp::Read,
    FileOp::Write,    FileOp::Truncate, FileOp::Sync, FileOp::FileSize, FileOp::Lock,
    FileOp::Unlock,   FileOp::CheckReservedLock, FileOp::FileControl,
};

/// The operation's name ("write", "sync", ...), for traces.
std::string_view FileOpName(FileOp op);
/// The SQLite error code a failure of `op` returns unless the test picks another
/// (SQLITE_IOERR_WRITE for a write, SQLITE_CANTOPEN for an open, ...).
int DefaultFailureCode(FileOp op);

/// A VFS registered under its own name for the object's life. Counts every call per
/// operation and fails the calls of the armed fault. Main thread only; at most one
/// instance per name at a time.
class FaultyVfs {
 public:
  /// Registers the VFS as `name`, wrapping the default VFS of the moment. With
  /// `asDefault` it becomes the default VFS, so that every store opened meanwhile (the
  /// game's own included) goes through it: the benchmark counts the game's syncs so.
  explicit FaultyVfs(std::string name, bool asDefault = false);
  /// Unregisters it (the wrapped VFS is the default again); every connection that uses
  /// it must be closed by then.
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  /// The name to open with.
  const std::string& Name() const { return _name; }

  /// From now on, the `nth` call of `op` (counted from 1, from this call on) fails with
  /// `code` (DefaultFailureCode(op) when 0) without reaching the disk; with `forever`,
  /// every call of `op` after it fails as well. Replaces an armed fault.
  void FailAt(FileOp op, int nth, bool forever, int code = 0);
  /// From now on the disk has room for `bytes` more: as on a real file system, a write
  /// that would make a file longer than it is fails with SQLITE_FULL once the growth
  /// exceeds the room left, while a write inside a file's length still succeeds (it
  /// needs no new room). Room is not given back by deletes. Replaces an armed fault.
  void FillDisk(std::int64_t bytes);
  /// The room a FillDisk left, in bytes.
  std::int64_t RoomLeft() const { return _room; }
  /// Stops failing (a full disk included); counting goes on.
  void Disarm();
  /// Sets every count to zero.
  void ResetCounts();

  /// Calls of `op` since the last ResetCounts (failed ones included).
  int Count(FileOp op) const { return _counts[static_cast<std::size_t>(op)]; }
  /// Calls failed since the last FailAt.
  int Failures() const { return _failures; }

 private:
  struct File;
  friend struct FaultyVfsCalls;

  /// Counts a call of `op`; the code it must fail with, or 0 to pass it on.
  int Enter(FileOp op);
  /// On a full disk: SQLITE_FULL when growing a file of `size` bytes by writing
  /// `amount` bytes at `offset` needs more than the room left, else 0 (and the room shrinks).
  int Grow(std::int64_t size, std::int64_t offset, std::int64_t amount);

  std::string _name;
  sqlite3_vfs* _real = nullptr;
  sqlite3_vfs* _vfs = nullptr;
  std::array<int, kAllFileOps.size()> _counts{};
  bool _armed = false;
  FileOp _op = FileOp::Open;
  int _nth = 0;         ///< the armed call, counted from the FailAt
  int _sinceArmed = 0;  ///< calls of the armed op since the FailAt
  bool _forever = false;
  int _code = 0;
  int _failures = 0;
  bool _diskFull = false;  ///< a FillDisk is in force
  std::int64_t _room = 0;
};

}  // namespace salto::test
