/*
 * Registers an SQLite VFS in front of the default one that counts file operations and makes chosen
 * ones fail. SQLite calls the static callbacks, which find their FaultyVfs through pAppData or the
 * open file's owner, ask Enter() for a verdict and forward to the real VFS when it is 0. FailAt()
 * and FillDisk() exclude each other: setting one turns the other off, while the counts run on. The
 * object must outlive every connection opened through it, since the open files point back to it.
 */
#include "tests/support/prefs/FaultyVfs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace salto::test {

std::string_view FileOpName(FileOp op) {
  switch (op) {
    case FileOp::Open: return "open";
    case FileOp::Delete: return "delete";
    case FileOp::Access: return "access";
    case FileOp::Close: return "close";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Truncate: return "truncate";
    case FileOp::Sync: return "sync";
    case FileOp::FileSize: return "file size";
    case FileOp::Lock: return "lock";
    case FileOp::Unlock: return "unlock";
    case FileOp::CheckReservedLock: return "check reserved lock";
    case FileOp::FileControl: return "file control";
  }
  return "?";
}

// Where SQLite has an extended I/O code for the operation, that one is used, so the error looks
// like one from a real VFS. File control has none and gets the plain code.
int DefaultFailureCode(FileOp op) {
  switch (op) {
    case FileOp::Open: return SQLITE_CANTOPEN;
    case FileOp::Delete: return SQLITE_IOERR_DELETE;
    case FileOp::Access: return SQLITE_IOERR_ACCESS;
    case FileOp::Close: return SQLITE_IOERR_CLOSE;
    case FileOp::Read: return SQLITE_IOERR_READ;
    case FileOp::Write: return SQLITE_IOERR_WRITE;
    case FileOp::Truncate: return SQLITE_IOERR_TRUNCATE;
    case FileOp::Sync: return SQLITE_IOERR_FSYNC;
    case FileOp::FileSize: return SQLITE_IOERR_FSTAT;
    case FileOp::Lock: return SQLITE_IOERR_LOCK;
    case FileOp::Unlock: return SQLITE_IOERR_UNLOCK;
    case FileOp::CheckReservedLock: return SQLITE_IOERR_CHECKRESERVEDLOCK;
    case FileOp::FileControl: return SQLITE_IOERR;
  }
  return SQLITE_IOERR;
}

/// An open file of the wrapper: SQLite's header, then the real VFS's file right after it.
struct FaultyVfs::File {
  // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and Of()
  // casts that same address back to File.
  sqlite3_file base;
  FaultyVfs* owner;
  sqlite3_file* real;
};

/// The C callbacks SQLite calls; each counts the call and either fails it or passes it on.
struct FaultyVfsCalls {
  static FaultyVfs& Of(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
  static FaultyVfs::File& Of(sqlite3_file* file) { return *reinterpret_cast<FaultyVfs::File*>(file); }
  static sqlite3_file* Real(sqlite3_file* file) { return Of(file).real; }

  static int Close(sqlite3_file* file) {
    // The verdict is taken first but held back until the real file is closed, so an injected error
    // leaks no handle. It then takes precedence over the real result.
    const int failure = Of(file).owner->Enter(FileOp::Close);
    // Like close(2) that reports an error: the file is closed all the same.
    const int code = Real(file)->pMethods->xClose(Real(file));
    return failure != 0 ? failure : code;
  }
  // A nonzero verdict is itself the code SQLite receives. The real file is not touched then, so
  // `buffer` keeps its old content; likewise a failed write, truncate or sync below has no effect
  // on the disk.
  static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (const int failure = Of(file).owner->Enter(FileOp::Read)) return failure;
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
  }
  static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    FaultyVfs& owner = *Of(file).owner;
    if (const int failure = owner.Enter(FileOp::Write)) return failure;
    if (owner._diskFull) {
      sqlite3_int64 size = 0;
      // Asks the real file directly, so this lookup does not show up in the FileSize count or use
      // up an armed failure.
      if (const int code = Real(file)->pMethods->xFileSize(Real(file), &size); code != SQLITE_OK) return code;
      if (const int failure = owner.Grow(size, offset, amount)) return failure;
    }
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
  }
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (const int failure = Of(file).owner->Enter(FileOp::Truncate)) return failure;
    return Real(file)->pMethods->xTruncate(Real(file), size);
  }
  static int Sync(sqlite3_file* file, int flags) {
    if (const int failure = Of(file).owner->Enter(FileOp::Sync)) return failure;
    return Real(file)->pMethods->xSync(Real(file), flags);
  }
  static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (const int failure = Of(file).owner->Enter(FileOp::FileSize)) return failure;
    return Real(file)->pMethods->xFileSize(Real(file), size);
  }
  static int Lock(sqlite3_file* file, int level) {
    if (const int failure = Of(file).owner->Enter(FileOp::Lock)) return failure;
    return Real(file)->pMethods->xLock(Real(file), level);
  }
  static int Unlock(sqlite3_file* file, int level) {
    if (const int failure = Of(file).owner->Enter(FileOp::Unlock)) return failure;
    return Real(file)->pMethods->xUnlock(Real(file), level);
  }
  static int CheckReservedLock(sqlite3_file* file, int* result) {
    if (const int failure = Of(file).owner->Enter(FileOp::CheckReservedLock)) return failure;
    return Real(file)->pMethods->xCheckReservedLock(Real(file), result);
  }
  static int FileControl(sqlite3_file* file, int operation, void* argument) {
    if (operation == SQLITE_FCNTL_VFSNAME) {
      // Asked for by name only (PRAGMA vfs_list style); not a disk operation.
      return Real(file)->pMethods->xFileControl(Real(file), operation, argument);
    }
    if (const int failure = Of(file).owner->Enter(FileOp::FileControl)) return failure;
    return Real(file)->pMethods->xFileControl(Real(file), operation, argument);
  }
  // Sector size and device characteristics are returned as values, not result codes, so there is
  // no error to inject.
  static int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
  static int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
  }
  // The write-ahead log's shared memory is passed through, neither counted nor failed:
  // it is memory beside the file, not the disk.
  static int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    // Relies on the real file's methods being version 2 or later; version 1 has no shared-memory
    // entries.
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
  static int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
  }

  // Version 2 of the file methods: shared memory (for the write-ahead log), no memory
  // mapping (every read goes through Read).
  static const sqlite3_io_methods kMethods;

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    FaultyVfs& self = Of(vfs);
    auto& wrapper = Of(file);
    wrapper.base.pMethods = nullptr;  // SQLite closes only files whose methods are set
    wrapper.owner = &self;
    // The first byte after the header, inside the block SQLite allocated from szOsFile. With
    // 8-byte pointers File takes 24 bytes, so the real file starts at byte 24.
    wrapper.real = reinterpret_cast<sqlite3_file*>(&wrapper + 1);
    // Clears the real file's method pointer, so that the check after a failed xOpen reads a
    // defined value.
    std::memset(wrapper.real, 0, static_cast<std::size_t>(self._real->szOsFile));
    if (const int failure = self.Enter(FileOp::Open)) return failure;
    const int code = self._real->xOpen(self._real, name, wrapper.real, flags, outFlags);
    if (code != SQLITE_OK) {
      // A VFS may set the methods even when its open fails, and the file then needs closing.
      // SQLite will not do it, because the wrapper's own methods are still null.
      if (wrapper.real->pMethods != nullptr) wrapper.real->pMethods->xClose(wrapper.real);
      return code;
    }
    wrapper.base.pMethods = &kMethods;
    return SQLITE_OK;
  }
  static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    FaultyVfs& self = Of(vfs);
    if (const int failure = self.Enter(FileOp::Delete)) return failure;
    return self._real->xDelete(self._real, name, syncDir);
  }
  static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    FaultyVfs& self = Of(vfs);
    if (const int failure = self.Enter(FileOp::Access)) return failure;
    return self._real->xAccess(self._real, name, flags, result);
  }
  // Paths, libraries, randomness and time are not counted or failed. The real VFS is handed its
  // own pointer and not the wrapper's, because its functions expect their own data there.
  static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Of(vfs)._real->xFullPathname(Of(vfs)._real, name, size, out);
  }
  static void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Of(vfs)._real->xDlOpen(Of(vfs)._real, name); }
  static void DlError(sqlite3_vfs* vfs, int size, char* out) { Of(vfs)._real->xDlError(Of(vfs)._real, size, out); }
  // Declares a function that returns a pointer to a function taking and returning nothing, the
  // form SQLite prescribes for xDlSym.
  static void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return Of(vfs)._real->xDlSym(Of(vfs)._real, handle, symbol);
  }
  static void DlClose(sqlite3_vfs* vfs, void* handle) { Of(vfs)._real->xDlClose(Of(vfs)._real, handle); }
  static int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return Of(vfs)._real->xRandomness(Of(vfs)._real, size, out);
  }
  static int Sleep(sqlite3_vfs* vfs, int microseconds) { return Of(vfs)._real->xSleep(Of(vfs)._real, microseconds); }
  static int CurrentTime(sqlite3_vfs* vfs, double* now) { return Of(vfs)._real->xCurrentTime(Of(vfs)._real, now); }
  static int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return Of(vfs)._real->xGetLastError != nullptr ? Of(vfs)._real->xGetLastError(Of(vfs)._real, size, out) : 0;
  }
};

// Filled by position, so the order must follow SQLite's struct. The two nulls at the end are the
// memory-mapping entries of version 3, which SQLite does not look at in a version 2 table.
const sqlite3_io_methods FaultyVfsCalls::kMethods = {
    2,
    &FaultyVfsCalls::Close,
    &FaultyVfsCalls::Read,
    &FaultyVfsCalls::Write,
    &FaultyVfsCalls::Truncate,
    &FaultyVfsCalls::Sync,
    &FaultyVfsCalls::FileSize,
    &FaultyVfsCalls::Lock,
    &FaultyVfsCalls::Unlock,
    &FaultyVfsCalls::CheckReservedLock,
    &FaultyVfsCalls::FileControl,
    &FaultyVfsCalls::SectorSize,
    &FaultyVfsCalls::DeviceCharacteristics,
    &FaultyVfsCalls::ShmMap,
    &FaultyVfsCalls::ShmLock,
    &FaultyVfsCalls::ShmBarrier,
    &FaultyVfsCalls::ShmUnmap,
    nullptr,
    nullptr,
};

FaultyVfs::FaultyVfs(std::string name, bool asDefault) : _name(std::move(name)) {
  // The built-in VFSes are registered during initialization, so the lookup of the default needs
  // this first.
  sqlite3_initialize();
  // Must happen before the wrapper is registered; as the default it would otherwise find itself
  // and forward its calls to itself without end.
  _real = sqlite3_vfs_find(nullptr);
  if (_real == nullptr) throw std::runtime_error("SQLite has no default VFS");
  _vfs = new sqlite3_vfs{};
  // Version 1 keeps SQLite away from the later members, which stay null from the value
  // initialization.
  _vfs->iVersion = 1;
  // Room for both files in one allocation: a real size of 120 and a 24-byte header make 144.
  _vfs->szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
  _vfs->mxPathname = _real->mxPathname;
  // Points into _name's own buffer, so that string must not change while the VFS is registered.
  _vfs->zName = _name.c_str();
  _vfs->pAppData = this;
  _vfs->xOpen = &FaultyVfsCalls::Open;
  _vfs->xDelete = &FaultyVfsCalls::Delete;
  _vfs->xAccess = &FaultyVfsCalls::Access;
  _vfs->xFullPathname = &FaultyVfsCalls::FullPathname;
  _vfs->xDlOpen = &FaultyVfsCalls::DlOpen;
  _vfs->xDlError = &FaultyVfsCalls::DlError;
  _vfs->xDlSym = &FaultyVfsCalls::DlSym;
  _vfs->xDlClose = &FaultyVfsCalls::DlClose;
  _vfs->xRandomness = &FaultyVfsCalls::Randomness;
  _vfs->xSleep = &FaultyVfsCalls::Sleep;
  _vfs->xCurrentTime = &FaultyVfsCalls::CurrentTime;
  _vfs->xGetLastError = &FaultyVfsCalls::GetLastError;
  if (sqlite3_vfs_register(_vfs, asDefault ? 1 : 0) != SQLITE_OK) {
    throw std::runtime_error("cannot register the VFS " + _name);
  }
}

FaultyVfs::~FaultyVfs() {
  // Has to be asked before unregistering, after which the default is another VFS or none.
  const bool wasDefault = sqlite3_vfs_find(nullptr) == _vfs;
  sqlite3_vfs_unregister(_vfs);
  if (wasDefault) sqlite3_vfs_register(_real, 1);  // the wrapped VFS is the default again
  delete _vfs;
}

// `nth` counts from 1 and from this call on, whatever happened before. FailAt(FileOp::Write, 3,
// false, 0) lets two writes through, fails the third and passes the fourth; with `forever` the
// fourth and later ones fail as well.
void FaultyVfs::FailAt(FileOp op, int nth, bool forever, int code) {
  _armed = true;
  _op = op;
  _nth = nth;
  _sinceArmed = 0;
  _forever = forever;
  // 0 stands for the operation's usual code; returned as it is, it would mean success.
  _code = code != 0 ? code : DefaultFailureCode(op);
  _failures = 0;
  _diskFull = false;
}

// The room is one budget for all files together and is spent on growth only. With 0 bytes,
// overwriting existing content still works but extending a file fails.
void FaultyVfs::FillDisk(std::int64_t bytes) {
  _armed = false;
  _diskFull = true;
  _room = bytes;
  _failures = 0;
}

// The failure count and the call counts stay, so a test can still read them afterwards.
void FaultyVfs::Disarm() {
  _armed = false;
  _diskFull = false;
}

// Growth is what the write adds past the present end. With size 4096, 4096 bytes at offset 4096
// cost 4096; at offset 0 they cost nothing. A gap before the offset is charged too. A refused
// write leaves the room as it was, so a smaller one may still fit.
int FaultyVfs::Grow(std::int64_t size, std::int64_t offset, std::int64_t amount) {
  const std::int64_t growth = offset + amount > size ? offset + amount - size : 0;
  if (growth > _room) {
    ++_failures;
    return SQLITE_FULL;
  }
  _room -= growth;
  return 0;
}

// Leaves _sinceArmed alone, so clearing the totals does not shift a failure that is already armed.
void FaultyVfs::ResetCounts() { _counts.fill(0); }

// Counts the call before judging it, so failed calls are in the totals. Only calls of the armed
// operation advance _sinceArmed; others in between do not bring the failure nearer.
int FaultyVfs::Enter(FileOp op) {
  ++_counts[static_cast<std::size_t>(op)];
  if (!_armed || op != _op) return 0;
  ++_sinceArmed;
  if (_sinceArmed == _nth || (_forever && _sinceArmed > _nth)) {
    ++_failures;
    return _code;
  }
  return 0;
}

}  // namespace salto::test
