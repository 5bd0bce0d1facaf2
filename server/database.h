// One connection to the scores database, SQLite or PostgreSQL, behind the same small interface:
// statements are written once with `?` placeholders and every value crosses as text.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

/// A failed statement or connection. The message never holds a password.
struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The rows a statement returned, every column as text (NULL reads "", a blob its bytes).
struct Rows {
  std::vector<std::vector<std::string>> rows;
  long long changed = 0;  ///< rows inserted, updated or deleted
  bool empty() const { return rows.empty(); }
  const std::string& at(size_t row, size_t column) const { return rows.at(row).at(column); }
};

/// A statement's value: text, or an integer (SQLite compares and indexes integer columns well
/// only against integers; PostgreSQL takes both as text).
struct Value {
  Value(std::string t) : text(std::move(t)) {}
  Value(const char* t) : text(t) {}
  Value(long long n) : text(std::to_string(n)), integer(true), number(n) {}
  /// Bytes for a BLOB (SQLite) or BYTEA (PostgreSQL) column.
  static Value blob(std::string bytes) {
    Value v(std::move(bytes));
    v.binary = true;
    return v;
  }
  std::string text;
  bool integer = false;
  bool binary = false;
  long long number = 0;
};

class Database {
 public:
  enum class Kind { Sqlite, Postgres };
  virtual ~Database() = default;
  virtual Kind kind() const = 0;
  /// Runs one statement; the `?` placeholders take `params` in order. Throws DatabaseError.
  virtual Rows run(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  /// Starts a transaction that takes the write lock at once where the database has one (SQLite).
  virtual void begin() = 0;
  void commit() { run("COMMIT"); }
  void rollback() { run("ROLLBACK"); }
};

/// Opens `where`: a postgresql:// or postgres:// address (the password is best left to PGPASSWORD
/// or ~/.pgpass), or else the path of an SQLite file, made when missing.
std::unique_ptr<Database> openDatabase(const std::string& where);

/// True when `where` names a PostgreSQL database rather than an SQLite file.
bool isPostgresAddress(const std::string& where);

/// `where` fit for a log: a PostgreSQL address with its password (in the user part or in a
/// `password=` option) shown as "***"; an SQLite path as it is.
std::string maskedAddress(const std::string& where);

/// A PostgreSQL address taken apart for libpq: the address without its password, and the password
/// percent-decoded. `error` says what is malformed, never quoting the password.
struct PostgresAddress {
  std::string address, password, error;
  bool hasPassword = false;
};
PostgresAddress splitPostgresAddress(const std::string& where);

/// Runs a function inside a transaction: committed when it returns, rolled back when it throws.
template <typename F>
auto inTransaction(Database& db, F&& f) -> decltype(f()) {
  db.begin();
  try {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      db.commit();
    } else {
      auto result = f();
      db.commit();
      return result;
    }
  } catch (...) {
    try {
      db.rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace scores
