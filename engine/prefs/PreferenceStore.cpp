#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace salto {
namespace {

// One row per key. `kind` says which one value column is set; the CHECKs keep a row
// from ever holding two kinds or a value of the wrong type. No rowid: the key is the
// only identity a row has.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE prefs (
  key TEXT PRIMARY KEY NOT NULL,
  kind INTEGER NOT NULL CHECK (kind IN (1, 2, 3)),
  int_value INTEGER CHECK (int_value IS NULL OR
    (typeof(int_value) = 'integer' AND int_value BETWEEN -2147483648 AND 2147483647)),
  -- A float is kept as its 32-bit IEEE-754 pattern, so every value, NaN and -0.0
  -- included, comes back bit for bit (a REAL column can hold neither).
  float_bits INTEGER CHECK (float_bits IS NULL OR
    (typeof(float_bits) = 'integer' AND float_bits BETWEEN 0 AND 4294967295)),
  text_value TEXT CHECK (text_value IS NULL OR typeof(text_value) = 'text'),
  CHECK ((kind = 1) = (int_value IS NOT NULL) AND
         (kind = 2) = (float_bits IS NOT NULL) AND
         (kind = 3) = (text_value IS NOT NULL))
) WITHOUT ROWID
)sql";

constexpr const char* kSelectAll = "SELECT key, kind, int_value, float_bits, text_value FROM prefs";
// ON CONFLICT(key) only prepares when key is unique, so preparing it also checks the
// layout of a file written elsewhere.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, int_value, float_bits, text_value) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
    "float_bits = excluded.float_bits, text_value = excluded.text_value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// The smallest page size SQLite writes: every store file is at least one page long.
constexpr std::uintmax_t kSmallestPageBytes = 512;

// Files that journal next to the store; they belong to it and move with it.
constexpr const char* kSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The file's content, not access to it, is at fault: such a file is moved aside.
bool IsBadContent(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // SQL that does not fit the file: a missing table or column
    case SQLITE_MISMATCH:
      return true;
    default:
      return false;
  }
}

// The integrity check reports a page it could not read as a finding, not as an error
// code: "unable to get the page. error code=266" (an I/O error) or "failed to get page
// 7". Such a finding says the disk failed, not that the file is damaged, so the file
// must stay where it is for the next open to read again.
bool CheckMetAnAccessFailure(const std::string& check) {
  if (check.find("failed to get page") != std::string::npos) return true;
  constexpr std::string_view kCode = "error code=";
  const std::size_t at = check.find(kCode);
  if (at == std::string::npos) return false;
  const char* digits = check.c_str() + at + kCode.size();
  char* end = nullptr;
  const long code = std::strtol(digits, &end, 10);
  return end != digits && !IsBadContent(static_cast<int>(code));
}

// Messages are one line each: SQLite's reports (the integrity check's above all) may
// hold line breaks, which become "; ".
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) ++i;
    if (i + 1 < text.size()) out += "; ";
  }
  return out;
}

std::string Describe(sqlite3* db, int code) {
  return OneLine(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

int Prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  out.reset(raw);
  return code;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a one-row query (a pragma or a count) and reads its first column.
int QueryInt(sqlite3* db, const char* sql, std::int64_t& value) {
  Statement statement;
  int code = Prepare(db, sql, statement);
  if (code != SQLITE_OK) return code;
  code = sqlite3_step(statement.get());
  if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_ERROR : code;
  value = sqlite3_column_int64(statement.get(), 0);
  return SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);  // after column_text, as SQLite asks
  return text != nullptr ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

int QueryText(sqlite3* db, const char* sql, std::string& value) {
  Statement statement;
  int code = Prepare(db, sql, statement);
  if (code != SQLITE_OK) return code;
  code = sqlite3_step(statement.get());
  if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_ERROR : code;
  value = ColumnText(statement.get(), 0);
  return SQLITE_OK;
}

// SQL without its comments and with every run of white space made one space, so that a
// change to a comment in kCreateTable does not make older files look foreign.
std::string NormalizedSql(std::string_view sql) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql.compare(i, 2, "--") == 0) {
      while (i < sql.size() && sql[i] != '\n') ++i;
      space = true;
      continue;
    }
    if (sql.compare(i, 2, "/*") == 0) {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 1;
      space = true;
      continue;
    }
    const char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The file's schema must be the one this build writes, and nothing else: a table whose
// CHECKs differ, or a trigger, would make every save fail for ever, and the integrity
// check reads neither. `problem` is left empty when the layout is ours.
int CheckLayout(sqlite3* db, std::string& problem) {
  Statement statement;
  int code = Prepare(db, "SELECT type, name, sql FROM sqlite_master", statement);
  if (code != SQLITE_OK) return code;
  bool table = false;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const std::string type = ColumnText(statement.get(), 0);
    const std::string name = ColumnText(statement.get(), 1);
    if (type == "table" && name == "prefs" &&
        NormalizedSql(ColumnText(statement.get(), 2)) == NormalizedSql(kCreateTable)) {
      table = true;
    } else if (problem.empty()) {
      problem = type == "table" && name == "prefs" ? "the table prefs is not the one this build writes"
                                                    : "the " + type + " \"" + name + "\" is not part of a preference store";
    }
  }
  if (code != SQLITE_DONE) return code;
  if (!table && problem.empty()) problem = "no table prefs";
  return SQLITE_OK;
}

// Natively the store keeps a write-ahead log with synchronous=FULL: a commit appends its
// pages to the log and syncs that one file once, which is all a power cut needs (the
// store file itself is only written by checkpoints, which sync it before the log is
// reused). A killed process leaves a log whose last, unfinished commit fails its
// checksum and is ignored, so the file always reads as of the last committed save.
// When the last connection closes, SQLite copies the log into the store file and
// deletes it: at rest the store is one self-contained file again.
//
// A new, empty file enters WAL mode before it holds anything: that writes its first
// page, which needs no journal (an empty file has nothing to roll back to, and one
// page is written in one call), so it costs one sync.
//
// The log needs shared memory beside the file (a "-shm" file, mapped). Where the VFS
// gives none, and under Emscripten (whose in-memory file system the browser build
// copies to IndexedDB after each save, so that the store file alone must hold every
// completed save), the store keeps the rollback journal: journal_mode=DELETE with
// synchronous=EXTRA, which syncs the journal before the store is written, the store
// before the journal is deleted, and the folder after that deletion.
int EnterJournalMode(sqlite3* db, bool emptyFile) {
  std::string mode;
  int code = QueryText(db, "PRAGMA journal_mode", mode);
#ifndef __EMSCRIPTEN__
  if (code == SQLITE_OK && emptyFile && mode != "wal") code = QueryText(db, "PRAGMA journal_mode = OFF", mode);
  if (code == SQLITE_OK) code = Exec(db, "PRAGMA synchronous = FULL");
  if (code == SQLITE_OK) code = QueryText(db, "PRAGMA journal_mode = WAL", mode);
  if (code != SQLITE_OK || mode == "wal") return code;
#else
  static_cast<void>(emptyFile);
#endif
  code = QueryText(db, "PRAGMA journal_mode = DELETE", mode);
  if (code == SQLITE_OK) code = Exec(db, "PRAGMA synchronous = EXTRA");
  return code;
}

// The failures of a first read that come from the files beside a store in WAL mode
// (its shared memory, its log), which a read-only file system or a full disk refuses.
bool CannotMakeSideFiles(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_FULL:
      return true;
    default:
      return code == SQLITE_IOERR_SHMOPEN || code == SQLITE_IOERR_SHMSIZE || code == SQLITE_IOERR_SHMMAP;
  }
}

// A path as the path part of a file: URI ('%', '?' and '#' escaped).
std::string UriPath(const std::filesystem::path& path) {
  std::string out;
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// Steps a write statement once and readies it for the next use.
int StepOnce(sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return code;
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // data() of a std::string is never null, so an empty text binds as '' and not NULL.
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Writes one row through the upsert statement; SQLITE_DONE when it went in.
int BindRow(sqlite3_stmt* upsert, const std::string& key, const std::variant<std::int32_t, float, std::string>& value) {
  BindText(upsert, 1, key);
  sqlite3_bind_int(upsert, 2, static_cast<int>(value.index() + 1));  // the kind (see KindOfValue)
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(upsert, 3, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    std::uint32_t pattern;
    std::memcpy(&pattern, f, sizeof pattern);
    sqlite3_bind_int64(upsert, 4, static_cast<std::int64_t>(pattern));
  } else {
    BindText(upsert, 5, std::get<std::string>(value));
  }
  return StepOnce(upsert);
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path result = path;
  result += std::string(suffix);
  return result;
}

// "<path>.corrupt-20250101T120000Z", numbered when a file of that name exists already.
std::filesystem::path AsidePath(const std::filesystem::path& path) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::filesystem::path base = WithSuffix(path, std::string(".corrupt-") + stamp);
  std::filesystem::path candidate = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
    candidate = WithSuffix(base, fmt::format("-{}", n));  // (GCC 12 warns falsely on "-" + to_string)
  }
  return candidate;
}

// The variant's alternatives are in PreferenceKind order, so the kind is index + 1.
PreferenceKind KindOfValue(const std::variant<std::int32_t, float, std::string>& value) {
  return static_cast<PreferenceKind>(value.index() + 1);
}

bool SameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  // Bits, not ==: -0.0 must replace 0.0.
  if (const float* f = std::get_if<float>(&a)) {
    const float other = std::get<float>(b);
    return std::memcmp(f, &other, sizeof(float)) == 0;
  }
  return a == b;
}

struct DefaultHolder {
  // Touches the log first so that its state is built before, and so destroyed after,
  // this holder: the store it holds may log while saving at process exit.
  DefaultHolder() { static_cast<void>(Log::EchoToStderr()); }
  ~DefaultHolder() {
    store.reset();
    ReleaseLock();
  }
  void ReleaseLock() {
    if (lockFd >= 0) close(lockFd);  // closing the only descriptor lets go of the flock
    lockFd = -1;
    locked = false;
    lockedFolder.clear();
  }
  std::unique_ptr<PreferenceStore> store;
  bool locked = false;  ///< The lock of lockedFolder is this process's.
  int lockFd = -1;
  std::filesystem::path lockedFolder;
};

DefaultHolder& Holder() {
  static DefaultHolder holder;
  return holder;
}

// How a claim of the data folder ended.
enum class Claim { Held, HeldElsewhere, Unavailable };

Claim ClaimFolder(const std::filesystem::path& folder, std::string& problem) {
  DefaultHolder& holder = Holder();
  if (holder.locked && holder.lockedFolder == folder) return Claim::Held;
  holder.ReleaseLock();
#ifdef __EMSCRIPTEN__
  // One page runs one copy of the game; there is no other process to keep out.
  static_cast<void>(problem);
  holder.locked = true;
  holder.lockedFolder = folder;
  return Claim::Held;
#else
  const std::filesystem::path lockPath = folder / PreferenceStore::kLockFileName;
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    problem = fmt::format("cannot open {} ({})", lockPath.string(), std::strerror(errno));
    return Claim::Unavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      problem = fmt::format("the game is already running with the data folder {}", folder.string());
      return Claim::HeldElsewhere;
    }
    problem = fmt::format("cannot lock {} ({})", lockPath.string(), std::strerror(error));
    return Claim::Unavailable;
  }
  holder.lockFd = fd;
  holder.locked = true;
  holder.lockedFolder = folder;
  return Claim::Held;
#endif
}

// Frames of the game loop (BeginFrame/EndFrame) and the stores whose Flush waits for
// the end of the current one. This state, the listener and the ReadLate event are
// never destroyed: stores and stored values that live in statics use them until the
// very end of the process, in whatever order those statics go.
bool g_inFrame = false;
std::vector<PreferenceStore*>& FlushesDue() {
  static auto* stores = new std::vector<PreferenceStore*>();
  return *stores;
}

std::function<void()>& SavedListener() {
  static auto* listener = new std::function<void()>();
  return *listener;
}

std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

struct PreferenceStore::Connection {
  sqlite3* db = nullptr;
  Statement upsert;
  Statement erase;
  Statement eraseAll;
  /// The file is new or empty: the first save sets it up (journal mode, table) in the
  /// same transaction as its values.
  bool needsTable = false;
  /// Opened read-only as the file stands (no shared memory could be made beside it):
  /// a save opens the file again to write.
  bool asItStands = false;

  int PrepareWrites() {
    int code = Prepare(db, kUpsert, upsert);
    if (code == SQLITE_OK) code = Prepare(db, kDelete, erase);
    if (code == SQLITE_OK) code = Prepare(db, kDeleteAll, eraseAll);
    return code;
  }

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    upsert.reset();
    erase.reset();
    eraseAll.reset();
    sqlite3_close(db);  // accepts null; every statement is finalized above
  }
};

struct PreferenceStore::OpenResult {
  std::unique_ptr<Connection> connection;  ///< Set on success.
  std::vector<std::pair<std::string, Value>> rows;
  std::vector<std::string> skippedRows;  ///< "key: why", rows that fit no kind.
  bool badContent = false;               ///< On failure: the file is unreadable, not merely inaccessible.
  std::string reason;                    ///< On failure: what went wrong.
};

PreferenceStore::OpenResult PreferenceStore::Open(const std::filesystem::path& path, const std::string& vfsName) {
  OpenResult result;
  auto connection = std::make_unique<Connection>();
  auto failed = [&result](std::string reason, bool badContent) {
    result.badContent = badContent;
    result.reason = std::move(reason);
    return std::move(result);
  };

  int code = sqlite3_open_v2(path.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             vfsName.empty() ? nullptr : vfsName.c_str());
  sqlite3* db = connection->db;
  if (code != SQLITE_OK) return failed(Describe(db, code), false);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  // The first read also rolls back a transaction that a killed process left behind.
  std::int64_t version = 0;
  code = QueryInt(db, "PRAGMA user_version", version);
  if (code != SQLITE_OK && CannotMakeSideFiles(sqlite3_extended_errcode(db))) {
    // A store in WAL mode is read through shared memory in a file beside it, which a
    // read-only file system or a full disk cannot give. The file is then read as it
    // stands (a store closed cleanly holds every save in itself); the first save opens
    // it again to write.
    connection = std::make_unique<Connection>();
    code = sqlite3_open_v2(("file:" + UriPath(path) + "?immutable=1").c_str(), &connection->db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfsName.empty() ? nullptr : vfsName.c_str());
    db = connection->db;
    if (code != SQLITE_OK) return failed(Describe(db, code), false);
    connection->asItStands = true;
    code = QueryInt(db, "PRAGMA user_version", version);
  }
  if (code != SQLITE_OK) return failed(Describe(db, code), IsBadContent(code));
  // A file the system lets us write that SQLite still opens read-only says, in its
  // header, that a newer file format wrote it: every save would fail for ever. (A file
  // the system write-protects opens read-only too; its values are read, and each save
  // fails and is logged, which is an access matter, not the file's.)
  if (!connection->asItStands && sqlite3_db_readonly(db, "main") == 1 && access(path.c_str(), W_OK) == 0) {
    return failed("its header asks for a newer SQLite file format, which this build can read but not write", true);
  }

  std::string check;
  code = QueryText(db, "PRAGMA quick_check(1)", check);
  if (code != SQLITE_OK) return failed(Describe(db, code), IsBadContent(code));
  if (check != "ok") return failed("integrity check failed: " + OneLine(check), !CheckMetAnAccessFailure(check));

  if (version > kSchemaVersion) {
    return failed("written by a newer version (schema " + std::to_string(version) + ", this build reads up to " +
                      std::to_string(kSchemaVersion) + ")",
                  true);
  }
  if (version < 0) return failed("unknown schema version " + std::to_string(version), true);

  if (version == 0 && !connection->asItStands) {
    // A new (or empty) file: nothing to read. It stays as it is until the first save
    // sets it up, so a start that changes nothing writes nothing. Its content is still
    // checked, so that a save never writes over something that is not a store.
    std::int64_t objects = 0;
    code = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (code != SQLITE_OK) return failed(Describe(db, code), IsBadContent(code));
    if (objects > 0) return failed("not a preference store (other tables, no schema version)", true);
    // SQLite reads a file of a single byte as an empty database and would write a new
    // store over it; a file that is not empty yet shorter than the smallest page SQLite
    // writes is the remains of something else, and is kept.
    std::error_code sizeError;
    const std::uintmax_t bytes = std::filesystem::file_size(path, sizeError);
    if (!sizeError && bytes > 0 && bytes < kSmallestPageBytes) {
      return failed(fmt::format("not a preference store ({} bytes, less than one page)", bytes), true);
    }
    connection->needsTable = true;
    result.connection = std::move(connection);
    return result;
  }

  std::string layoutProblem;
  code = CheckLayout(db, layoutProblem);
  if (code != SQLITE_OK) return failed(Describe(db, code), IsBadContent(code));
  if (!layoutProblem.empty()) return failed("unexpected table layout: " + layoutProblem, true);

  Statement select;
  code = Prepare(db, kSelectAll, select);
  if (code == SQLITE_OK) code = connection->PrepareWrites();
  if (code != SQLITE_OK) return failed("unexpected table layout: " + Describe(db, code), IsBadContent(code));

  while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = select.get();
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
      result.skippedRows.push_back("<key that is not text>: skipped");
      continue;
    }
    std::string key = ColumnText(row, 0);
    const std::int64_t kind = sqlite3_column_int64(row, 1);
    const int intType = sqlite3_column_type(row, 2);
    const int floatType = sqlite3_column_type(row, 3);
    const int textType = sqlite3_column_type(row, 4);
    if (kind == static_cast<int>(PreferenceKind::Int) && intType == SQLITE_INTEGER) {
      const std::int64_t value = sqlite3_column_int64(row, 2);
      if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        result.rows.emplace_back(std::move(key), static_cast<std::int32_t>(value));
        continue;
      }
    } else if (kind == static_cast<int>(PreferenceKind::Float) && floatType == SQLITE_INTEGER) {
      const std::int64_t bits = sqlite3_column_int64(row, 3);
      if (bits >= 0 && bits <= static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) {
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        result.rows.emplace_back(std::move(key), value);
        continue;
      }
    } else if (kind == static_cast<int>(PreferenceKind::String) && textType == SQLITE_TEXT) {
      result.rows.emplace_back(std::move(key), ColumnText(row, 4));
      continue;
    }
    result.skippedRows.push_back(key + ": no value of kind " + std::to_string(kind));
  }
  if (code != SQLITE_DONE) return failed(Describe(db, code), IsBadContent(code));
  select.reset();

  // Only now, with the file known to be a store: entering WAL mode writes its header. A
  // failure here (another program holds the file) says nothing about the content.
  if (!connection->asItStands && sqlite3_db_readonly(db, "main") != 1) {
    code = EnterJournalMode(db, false);
    if (code != SQLITE_OK) return failed(Describe(db, code), false);
    // In WAL mode a rollback journal beside the file is a leftover (a hot one was played
    // back by the first read): it goes, so that nothing can ever play it into the store.
    std::string mode;
    if (QueryText(db, "PRAGMA journal_mode", mode) == SQLITE_OK && mode == "wal") {
      std::error_code ignored;
      std::filesystem::remove(WithSuffix(path, "-journal"), ignored);
    }
  }
  result.connection = std::move(connection);
  return result;
}

PreferenceStore::PreferenceStore(std::filesystem::path path) : PreferenceStore(std::move(path), std::string()) {}

PreferenceStore::PreferenceStore(std::filesystem::path path, std::string vfsName)
    : _path(std::move(path)), _vfsName(std::move(vfsName)) {
  if (Status attached = Attach(); !attached) ReportUnread(attached);
  _opened = true;
}

PreferenceStore::~PreferenceStore() {
  std::erase(FlushesDue(), this);
  if (HasUnsavedChanges()) static_cast<void>(Save());  // a failure is logged by Save
}

void PreferenceStore::ReportUnread(const Status& failure) {
  if (_unreadReported) return;
  _unreadReported = true;
  LogError("preference store {}: cannot open it ({}); progress is not being saved until it can be",
           _path.string(), failure.GetError().message);
}

Status PreferenceStore::Attach() {
  // Two rounds at most: a bad file is moved aside, then a fresh one is made.
  for (int round = 0; round < 2; ++round) {
    OpenResult opened = Open(_path, _vfsName);
    if (opened.connection != nullptr) {
      for (const std::string& skipped : opened.skippedRows) {
        LogWarning("preference store {}: ignored a row ({})", _path.string(), skipped);
      }
      Merge(std::move(opened.rows));
      _valuesFromFile = true;
      _connection = std::move(opened.connection);
      if (_opened) {
        if (_unreadReported) {
          LogWarning("preference store {}: read it at last; the changes made meanwhile are merged onto it, and "
                     "progress is saved again",
                     _path.string());
        }
        _unreadReported = false;
        _readLatePending = true;  // raised once the save that read it is done (RaiseReadLate)
      }
      return {};
    }
    if (!opened.badContent) return Error{_path.string(), {}, opened.reason};
    if (Status moved = MoveAside(opened.reason); !moved) return moved;
  }
  return Error{_path.string(), {}, "the file is still unreadable after it was replaced"};
}

void PreferenceStore::Merge(std::vector<std::pair<std::string, Value>> rows) {
  // A DeleteAll made since the start empties the file whatever it holds.
  if (!_clearAll) {
    for (auto& [key, value] : rows) {
      if (const auto added = _additions.find(key); added != _additions.end()) {
        // Only additions since the start: they go onto the stored number. (Onto a value
        // of another kind they cannot; the number they made stays.)
        if (const auto* stored = std::get_if<std::int32_t>(&value)) _values[key] = WrapAdd(*stored, added->second);
        continue;
      }
      if (_dirty.contains(key)) continue;  // set or deleted since the start: that change wins
      _defaults.erase(key);
      _values.insert_or_assign(std::move(key), std::move(value));
    }
  }
  _additions.clear();
}

Status PreferenceStore::MoveAside(const std::string& reason) {
  _connection.reset();  // the file must be closed before it is renamed
  const std::filesystem::path aside = AsidePath(_path);
  std::error_code ec;
  // Journals first: a journal left beside a fresh store would be played back into it.
  std::vector<std::string_view> moved;
  for (std::string_view suffix : kSideFileSuffixes) {
    const std::filesystem::path side = WithSuffix(_path, suffix);
    if (!std::filesystem::exists(side, ec)) continue;
    std::filesystem::rename(side, WithSuffix(aside, suffix), ec);
    if (ec) break;
    moved.push_back(suffix);
  }
  if (!ec && std::filesystem::exists(_path, ec)) std::filesystem::rename(_path, aside, ec);
  if (ec) {
    std::error_code ignored;
    for (std::string_view suffix : moved) {
      std::filesystem::rename(WithSuffix(aside, suffix), WithSuffix(_path, suffix), ignored);
    }
    return Error{_path.string(), {}, "unreadable (" + reason + ") and cannot be moved aside (" + ec.message() + ")"};
  }
  LogError("preference store {} is unreadable ({}); moved it to {} and starting empty", _path.string(), reason,
           aside.string());
  return {};
}

Status PreferenceStore::Save() {
  _flushDue = false;
  if (!HasUnsavedChanges()) return {};
  if (_readOnly) {
    return Error{_path.string(), {}, "another copy of the game is running with this data folder: nothing is saved"};
  }
  if (_connection != nullptr && _connection->asItStands) _connection.reset();  // opened to read only
  if (_connection == nullptr) {
    // Said once, not at every save: the first failure said that nothing is saved.
    if (Status attached = Attach(); !attached) {
      ReportUnread(attached);
      return attached;
    }
  }
  Status written = WriteChanges();
  if (written) {
    _dirty.clear();
    _clearAll = false;
    if (const std::function<void()>& listener = SavedListener()) listener();
  }
  RaiseReadLate();
  return written;
}

void PreferenceStore::RaiseReadLate() {
  if (!_readLatePending) return;
  _readLatePending = false;
  ReadLate().Raise();  // listeners may write and flush: the save is over
}

void PreferenceStore::Flush() {
  if (!g_inFrame) {
    static_cast<void>(Save());  // a failure is logged by Save
    return;
  }
  if (_flushDue) return;
  _flushDue = true;
  FlushesDue().push_back(this);
}

void PreferenceStore::BeginFrame() { g_inFrame = true; }

void PreferenceStore::EndFrame() {
  g_inFrame = false;
  // A store may be destroyed by another's save listener: take them one at a time.
  std::vector<PreferenceStore*>& due = FlushesDue();
  while (!due.empty()) {
    PreferenceStore* store = due.front();
    due.erase(due.begin());
    if (store->_flushDue) static_cast<void>(store->Save());
  }
}

bool PreferenceStore::RetryRead(std::chrono::milliseconds patience) {
#ifdef __EMSCRIPTEN__
  patience = std::chrono::milliseconds(0);  // a page must never block: one try, and each save tries again
#endif
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (_connection != nullptr) return true;
    if (Attach()) {
      RaiseReadLate();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Status PreferenceStore::WriteChanges() {
  sqlite3* db = _connection->db;
  auto failed = [this, db](int code, std::string_view what) -> Status {
    const std::string reason = std::string(what) + ": " + Describe(db, code);
    // A busy COMMIT leaves its transaction open; undo it so the next save starts clean.
    if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
    if (_connection->needsTable) {
      // The table went with the transaction: its statements are prepared anew next time.
      _connection->upsert.reset();
      _connection->erase.reset();
      _connection->eraseAll.reset();
    }
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
      // The file went bad under us: replace it and write every value at the next save.
      static_cast<void>(MoveAside(reason));
      for (const auto& entry : _values) {
        if (!_defaults.contains(entry.first)) _dirty.insert(entry.first);
      }
    }
    LogError("preference store {}: save failed ({}); the changes stay in memory for the next save", _path.string(),
             reason);
    return Error{_path.string(), {}, reason};
  };

  int code = SQLITE_OK;
#ifndef __EMSCRIPTEN__
  if (_connection->needsTable) return WriteNewFile();
#endif
  if (_connection->needsTable) {
    // A rollback journal beside a file without a store cannot hold anything of it (a hot
    // one was played back by the first read): it goes, so that it can never be played
    // into the store made now.
    std::error_code ignored;
    std::filesystem::remove(WithSuffix(_path, "-journal"), ignored);
    code = EnterJournalMode(db, true);
    if (code != SQLITE_OK) return failed(code, "cannot set up the new file");
  }
  code = Exec(db, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return failed(code, "cannot start the transaction");
  if (_connection->needsTable) {
    // Look again under the write lock, in case another program wrote the file since it
    // was opened: then it is read (and merged) before anything is written to it.
    std::int64_t version = 0;
    std::int64_t objects = 0;
    code = QueryInt(db, "PRAGMA user_version", version);
    if (code == SQLITE_OK) code = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (code != SQLITE_OK) return failed(code, "cannot read the new file");
    if (version != 0 || objects != 0) {
      Exec(db, "ROLLBACK");
      _connection.reset();
      return Error{_path.string(), {}, "another program wrote the file since it was opened; it is read first"};
    }
    code = Exec(db, kCreateTable);
    if (code == SQLITE_OK) code = Exec(db, "PRAGMA user_version = 1");
    if (code == SQLITE_OK) code = _connection->PrepareWrites();
    if (code != SQLITE_OK) return failed(code, "cannot create the table");
  }
  if (_clearAll) {
    code = StepOnce(_connection->eraseAll.get());
    if (code != SQLITE_DONE) return failed(code, "cannot delete all keys");
  }
  sqlite3_stmt* upsert = _connection->upsert.get();
  sqlite3_stmt* erase = _connection->erase.get();
  for (const std::string& key : _dirty) {
    const auto it = _values.find(key);
    if (it == _values.end()) {
      BindText(erase, 1, key);
      code = StepOnce(erase);
    } else {
      code = BindRow(upsert, key, it->second);
    }
    if (code != SQLITE_DONE) return failed(code, "cannot write a key");
  }
  code = Exec(db, "COMMIT");
  if (code != SQLITE_OK) return failed(code, "cannot commit");
  _connection->needsTable = false;
  return {};
}

#ifndef __EMSCRIPTEN__
// The first save of a new or empty file writes the whole store beside it, without a
// journal and without syncs, then syncs it once (as it enters WAL mode) and renames it
// over the file, and syncs the folder: a kill or a power cut at any moment leaves the
// old, empty file or the new store, never a part of one, and the first save of an
// installation costs two syncs.
Status PreferenceStore::WriteNewFile() {
  const std::filesystem::path temporary = WithSuffix(_path, ".new");
  auto failed = [this](const std::string& what) -> Status {
    LogError("preference store {}: save failed ({}); the changes stay in memory for the next save", _path.string(),
             what);
    return Error{_path.string(), {}, what};
  };
  // Another program may have made a store of the file since it was opened: then it is
  // read (and merged) before anything is written.
  {
    std::int64_t version = 0;
    std::int64_t objects = 0;
    int code = QueryInt(_connection->db, "PRAGMA user_version", version);
    if (code == SQLITE_OK) code = QueryInt(_connection->db, "SELECT count(*) FROM sqlite_master", objects);
    if (code != SQLITE_OK) return failed("cannot read the new file: " + Describe(_connection->db, code));
    if (version != 0 || objects != 0) {
      _connection.reset();
      return Error{_path.string(), {}, "another program wrote the file since it was opened; it is read first"};
    }
  }
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(WithSuffix(temporary, suffix), ignored);

  auto built = std::make_unique<Connection>();
  sqlite3*& db = built->db;
  int code = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             _vfsName.empty() ? nullptr : _vfsName.c_str());
  if (code == SQLITE_OK) code = Exec(db, "PRAGMA journal_mode = OFF");
  if (code == SQLITE_OK) code = Exec(db, "PRAGMA synchronous = OFF");
  if (code == SQLITE_OK) code = Exec(db, "BEGIN IMMEDIATE");
  if (code == SQLITE_OK) code = Exec(db, kCreateTable);
  if (code == SQLITE_OK) code = Exec(db, "PRAGMA user_version = 1");
  if (code == SQLITE_OK) code = built->PrepareWrites();
  for (auto it = _values.begin(); code == SQLITE_OK && it != _values.end(); ++it) {
    if (_defaults.contains(it->first)) continue;
    code = BindRow(built->upsert.get(), it->first, it->second);
    if (code == SQLITE_DONE) code = SQLITE_OK;
  }
  if (code == SQLITE_OK) code = Exec(db, "COMMIT");
  // The one sync: entering WAL mode writes the header page with synchronous=FULL.
  if (code == SQLITE_OK) code = EnterJournalMode(db, true);
  std::string mode;
  if (code == SQLITE_OK) code = QueryText(db, "PRAGMA journal_mode", mode);
  if (code == SQLITE_OK && mode != "wal") {
    // Without a log (no shared memory here) a commit in rollback-journal mode syncs it.
    code = Exec(db, "BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT");
  }
  if (code != SQLITE_OK) {
    const std::string reason = "cannot write " + temporary.string() + ": " + Describe(db, code);
    built.reset();
    std::filesystem::remove(temporary, ignored);
    return failed(reason);
  }
  built.reset();  // closed: the file is whole

  _connection.reset();  // the empty file is replaced under the store's connection: close it first
  std::error_code renamed;
  std::filesystem::rename(temporary, _path, renamed);
  if (renamed) {
    std::filesystem::remove(temporary, ignored);
    return failed("cannot replace the file by " + temporary.string() + ": " + renamed.message());
  }
  // The rename lasts through a power cut once the folder is synced.
  const std::filesystem::path folder = _path.has_parent_path() ? _path.parent_path() : std::filesystem::path(".");
  if (const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!synced) return failed("cannot sync the folder " + folder.string() + ": " + std::strerror(errno));
  }
  OpenResult opened = Open(_path, _vfsName);
  if (opened.connection == nullptr) return failed("cannot open the new file: " + opened.reason);
  _connection = std::move(opened.connection);
  return {};
}
#endif

Status PreferenceStore::ClaimDataFolder() {
  std::string problem;
  switch (ClaimFolder(Application::DataFolder(), problem)) {
    case Claim::Held:
      return {};
    case Claim::HeldElsewhere:
      return Error{Application::DataFolder().string(), {}, problem};
    case Claim::Unavailable:
      LogWarning("{}; a second copy of the game on this data folder would not be stopped", problem);
      return {};
  }
  return {};
}

PreferenceStore& PreferenceStore::Default() {
  DefaultHolder& holder = Holder();
  if (holder.store == nullptr) {
    std::string problem;
    const Claim claim = ClaimFolder(Application::DataFolder(), problem);
    if (claim == Claim::Unavailable) {
      LogWarning("{}; a second copy of the game on this data folder would not be stopped", problem);
    }
    holder.store = std::make_unique<PreferenceStore>(Application::DataFolder() / kFileName);
    if (claim == Claim::HeldElsewhere) {
      holder.store->_readOnly = true;
      LogError("preference store {}: {}; this copy saves nothing", holder.store->Path().string(), problem);
    }
  }
  return *holder.store;
}

void PreferenceStore::ResetDefault() {
  DefaultHolder& holder = Holder();
  holder.store.reset();
  holder.ReleaseLock();
}

void PreferenceStore::SetSavedListener(std::function<void()> listener) { SavedListener() = std::move(listener); }

Event<>& PreferenceStore::ReadLate() {
  static auto* event = new Event<>();
  return *event;
}

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
  const auto it = _values.find(key);
  return it != _values.end() ? &it->second : nullptr;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const Value* value = Find(key);
  const auto* i = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr;
  return i != nullptr ? *i : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* value = Find(key);
  const auto* f = value != nullptr ? std::get_if<float>(value) : nullptr;
  return f != nullptr ? *f : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* value = Find(key);
  const auto* s = value != nullptr ? std::get_if<std::string>(value) : nullptr;
  return s != nullptr ? *s : std::string(defaultValue);
}

bool PreferenceStore::Set(std::string_view key, Value value) {
  if (key.size() > kMaxTextBytes) {
    LogError("preference store {}: a key of {} bytes is too long; ignored", _path.string(), key.size());
    return false;
  }
  const auto it = _values.find(key);
  if (it != _values.end()) {
    if (SameValue(it->second, value)) return false;
    it->second = std::move(value);
  } else {
    _values.emplace(std::string(key), std::move(value));
  }
  _defaults.erase(std::string(key));
  _additions.erase(std::string(key));
  _dirty.emplace(key);
  return true;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { static_cast<void>(Set(key, value)); }

void PreferenceStore::AddInt(std::string_view key, std::int32_t delta) {
  // While the file is unread, a key whose every change is an addition keeps their sum.
  std::optional<std::int32_t> added;
  if (!_valuesFromFile) {
    if (const auto it = _additions.find(key); it != _additions.end()) {
      added = it->second;
    } else if (!_dirty.contains(key)) {
      added = 0;
    }
  }
  if (!Set(key, WrapAdd(GetInt(key, 0), delta))) return;
  if (added) _additions.emplace(std::string(key), WrapAdd(*added, delta));
}

void PreferenceStore::SetFloat(std::string_view key, float value) { static_cast<void>(Set(key, value)); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (value.size() > kMaxTextBytes) {
    LogError("preference store {}: a string of {} bytes under '{}' is too long; ignored", _path.string(),
             value.size(), key.substr(0, 200));
    return;
  }
  static_cast<void>(Set(key, std::string(value)));
}

void PreferenceStore::SetDefault(std::string_view key, Value value) {
  if (key.size() > kMaxTextBytes || _values.contains(key)) return;
  _values.emplace(std::string(key), std::move(value));
  _defaults.emplace(key);
}

void PreferenceStore::SetDefaultInt(std::string_view key, std::int32_t value) { SetDefault(key, value); }

void PreferenceStore::SetDefaultFloat(std::string_view key, float value) { SetDefault(key, value); }

void PreferenceStore::SetDefaultString(std::string_view key, std::string_view value) {
  if (value.size() <= kMaxTextBytes) SetDefault(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<PreferenceKind> PreferenceStore::KindOf(std::string_view key) const {
  const Value* value = Find(key);
  if (value == nullptr) return std::nullopt;
  return KindOfValue(*value);
}

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_values.size());
  for (const auto& entry : _values) keys.push_back(entry.first);
  return keys;
}

void PreferenceStore::DeleteKey(std::string_view key) {
  _additions.erase(std::string(key));
  const bool wasDefault = _defaults.erase(std::string(key)) > 0;
  const auto it = _values.find(key);
  if (it != _values.end()) {
    _values.erase(it);
    if (!wasDefault || _connection == nullptr) _dirty.emplace(key);
  } else if (_connection == nullptr) {
    _dirty.emplace(key);  // the unread file may hold it
  }
}

void PreferenceStore::DeleteAll() {
  _values.clear();
  _dirty.clear();
  _defaults.clear();
  _additions.clear();
  _clearAll = true;
}

bool PreferenceStore::HasUnsavedChanges() const { return _clearAll || !_dirty.empty(); }

}  // namespace salto
