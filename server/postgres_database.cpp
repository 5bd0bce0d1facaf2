// PostgreSQL through libpq: the same statements, `?` turned into $1, $2, ... once per statement.
#include <libpq-fe.h>

#include <map>

#include "database.h"

namespace scores {
namespace {

// Runs each statement over one libpq connection and copies the result into Rows. numbered() turns
// "a = ? AND b = ?" into "a = $1 AND b = $2"; it replaces every question mark, even inside a
// quoted literal, so values belong in the parameters. run() prepares a statement the first time it
// sees its text and finds it again in a map by that same text. Neither the connection nor the map
// is locked, so an object serves one thread at a time.
std::string numbered(const std::string& sql) {
  std::string out;
  int n = 0;
  for (char c : sql) {
    if (c == '?')
      out += "$" + std::to_string(++n);
    else
      out += c;
  }
  return out;
}

constexpr Oid kByteaType = 17;

// A BYTEA column in text form: \x, then two hex digits a byte.
std::string fromHex(const char* text, size_t length) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  if (length < 2 || text[0] != '\\' || text[1] != 'x') return out;
  out.reserve((length - 2) / 2);
  for (size_t i = 2; i + 1 < length; i += 2) out += char(digit(text[i]) * 16 + digit(text[i + 1]));
  return out;
}

class PostgresDatabase : public Database {
 public:
  explicit PostgresDatabase(const std::string& where) {
    // The password goes to libpq on its own, so that no message about a malformed address can
    // quote it.
    PostgresAddress address = splitPostgresAddress(where);
    if (!address.error.empty()) throw DatabaseError("cannot reach the PostgreSQL database: " + address.error);
    const char* keys[] = {"dbname", address.hasPassword ? "password" : nullptr, nullptr};
    const char* values[] = {address.address.c_str(), address.password.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message names the host and the user, never the password.
      std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      throw DatabaseError("cannot reach the PostgreSQL database: " + why);
    }
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // "relation exists, skipping"
  }
  ~PostgresDatabase() override { PQfinish(conn_); }

  Kind kind() const override { return Kind::Postgres; }

  Rows run(const std::string& sql, const std::vector<Value>& params) override {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (auto& p : params) {
      values.push_back(p.text.c_str());
      lengths.push_back(int(p.text.size()));
      formats.push_back(p.binary ? 1 : 0);  // a blob's bytes as they are
    }
    PGresult* res = nullptr;
    if (params.empty()) {
      res = PQexec(conn_, sql.c_str());  // transaction control and the schema: run as they stand
    } else {
      // Each statement is prepared once per connection: planned once, not at every call.
      auto& name = prepared_[sql];
      if (name.empty()) {
        std::string candidate = "s" + std::to_string(prepared_.size());
        PGresult* made = PQprepare(conn_, candidate.c_str(), numbered(sql).c_str(), int(params.size()), nullptr);
        bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        std::string why = ok ? "" : PQresultErrorMessage(made);
        PQclear(made);
        if (!ok) {
          prepared_.erase(sql);
          while (!why.empty() && why.back() == '\n') why.pop_back();
          throw DatabaseError("database: " + why);
        }
        name = candidate;
      }
      res = PQexecPrepared(conn_, name.c_str(), int(values.size()), values.data(), lengths.data(), formats.data(), 0);
    }
    auto status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      std::string why = PQresultErrorMessage(res);
      PQclear(res);
      while (!why.empty() && why.back() == '\n') why.pop_back();
      throw DatabaseError("database: " + why);
    }
    Rows out;
    int rows = PQntuples(res), cols = PQnfields(res);
    out.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
      std::vector<std::string> row(static_cast<size_t>(cols));
      for (int c = 0; c < cols; ++c) {
        const char* text = PQgetvalue(res, r, c);
        const size_t length = size_t(PQgetlength(res, r, c));
        if (PQftype(res, c) == kByteaType)
          row[size_t(c)] = fromHex(text, length);
        else
          row[size_t(c)].assign(text, length);
      }
      out.rows.push_back(std::move(row));
    }
    const char* changed = PQcmdTuples(res);
    out.changed = changed && *changed ? std::stoll(changed) : 0;
    PQclear(res);
    return out;
  }

  void begin() override { run("BEGIN", {}); }

 private:
  PGconn* conn_ = nullptr;
  std::map<std::string, std::string> prepared_;  // statement -> its prepared name
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& address) {
  return std::make_unique<PostgresDatabase>(address);
}

}  // namespace scores
