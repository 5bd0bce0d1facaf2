// The embedded database: one SQLite file in write-ahead mode, shared by the API server and the
// verifier processes on one machine (writers wait their turn for up to a few seconds).
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "database.h"

namespace scores {
namespace {

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string why = cause();
      sqlite3_close(db_);
      throw DatabaseError("cannot open the database " + path + ": " + why);
    }
    // SQLite opens a file it may not write for reading only, and would fail at the first write.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      sqlite3_close(db_);
      throw DatabaseError("cannot open the database " + path + ": the file is read-only (the server writes to it)");
    }
    try {
      sqlite3_busy_timeout(db_, kBusyMs);
      enterWal();
      run("PRAGMA synchronous=NORMAL", {});
      run("PRAGMA foreign_keys=ON", {});
      run("PRAGMA cache_size=-65536", {});  // 64 MiB a connection: a big board's indexes stay in memory
      run("PRAGMA mmap_size=1073741824", {});
    } catch (const DatabaseError&) {
      std::string why = cause();
      closeAll();  // no destructor runs for a constructor that throws
      throw DatabaseError("cannot open the database " + path + ": " + why + folderNote());
    }
  }
  ~SqliteDatabase() override { closeAll(); }

  Kind kind() const override { return Kind::Sqlite; }

  Rows run(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt))
      throw DatabaseError("statement takes " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                          " values, given " + std::to_string(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
      if (params[i].binary)
        sqlite3_bind_blob(stmt, int(i) + 1, params[i].text.data(), int(params[i].text.size()), SQLITE_TRANSIENT);
      else if (params[i].integer)
        sqlite3_bind_int64(stmt, int(i) + 1, params[i].number);
      else
        sqlite3_bind_text(stmt, int(i) + 1, params[i].text.data(), int(params[i].text.size()), SQLITE_TRANSIENT);
    }
    Rows out;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        std::string why = cause();
        sqlite3_reset(stmt);
        throw DatabaseError("database: " + why);
      }
      std::vector<std::string> row(static_cast<size_t>(sqlite3_column_count(stmt)));
      for (size_t c = 0; c < row.size(); ++c) {
        const void* bytes = sqlite3_column_type(stmt, int(c)) == SQLITE_BLOB ? sqlite3_column_blob(stmt, int(c))
                                                                               : sqlite3_column_text(stmt, int(c));
        if (bytes) row[c].assign(static_cast<const char*>(bytes), size_t(sqlite3_column_bytes(stmt, int(c))));
      }
      out.rows.push_back(std::move(row));
    }
    out.changed = sqlite3_changes(db_);
    sqlite3_reset(stmt);
    return out;
  }

  // Takes the write lock at once. A transaction that began by reading could fail on its first
  // write if another writer had got in between.
  void begin() override { run("BEGIN IMMEDIATE", {}); }

 private:
  static constexpr int kBusyMs = 10000;

  // Switching a new file to write-ahead mode needs its exclusive lock, and SQLite answers "busy"
  // at once, without the busy handler, when another connection opening the file holds it (the
  // wait could deadlock there). Servers starting together try again until the same bound.
  void enterWal() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
    for (;;) {
      try {
        run("PRAGMA journal_mode=WAL", {});
        return;
      } catch (const DatabaseError&) {
        if ((sqlite3_errcode(db_) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // SQLite's message and, when a system call failed, the system's reason ("unable to open
  // database file" alone says neither which file nor why).
  std::string cause() const {
    if (!db_) return "out of memory";
    std::string why = sqlite3_errmsg(db_);
    const int code = sqlite3_extended_errcode(db_);
    if (code == SQLITE_READONLY || (code & 0xff) == SQLITE_READONLY) return why + " (the file is read-only)";
    if (int err = sqlite3_system_errno(db_); err != 0 && ((code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_IOERR))
      why += std::string(" (") + std::strerror(err) + ")";
    return why;
  }
  // The write-ahead log lives beside the file: a folder the server may not write stops it too.
  std::string folderNote() const {
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    if (access(folder.c_str(), W_OK) != 0)
      return "; the folder " + folder + " is read-only, and the database keeps its -wal and -shm files there";
    return "";
  }

  // The statements first: a connection with one still prepared is not closed (and its file and
  // memory would stay).
  void closeAll() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    cache_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  sqlite3_stmt* prepare(const std::string& sql) {
    // Matched by exact text, so values belong in parameters: written into the text, each new value
    // would add a statement.
    for (auto& [text, stmt] : cache_)
      if (text == sql) return stmt;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
      throw DatabaseError(std::string("database: ") + sqlite3_errmsg(db_));
    cache_.emplace_back(sql, stmt);
    return stmt;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;  // a few dozen statements at most
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace scores
