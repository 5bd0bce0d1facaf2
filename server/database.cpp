// Which database an address names, and a PostgreSQL address's password kept out of sight.
#include "database.h"

namespace scores {

std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& address);

bool isPostgresAddress(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> openDatabase(const std::string& where) {
  return isPostgresAddress(where) ? openPostgres(where) : openSqlite(where);
}

namespace {

// Where the password stands in an address: the text after "user:" up to the '@' (libpq takes
// the user part to end at the first '@' before any '/'), and each `password=` option's value.
struct Span {
  size_t from, to;  // [from, to) of the password's text
  size_t cutFrom, cutTo;  // what goes when the password is taken out
};

std::vector<Span> passwordSpans(const std::string& where) {
  std::vector<Span> spans;
  const size_t start = where.find("://") + 3;
  const size_t user = where.find_first_of("@/?", start);
  if (user != std::string::npos && where[user] == '@') {
    const size_t colon = where.find(':', start);
    if (colon < user) spans.push_back({colon + 1, user, colon, user});
  }
  const size_t query = where.find('?', start);
  if (query == std::string::npos) return spans;
  for (size_t at = query + 1; at <= where.size();) {
    size_t end = where.find('&', at);
    if (end == std::string::npos) end = where.size();
    if (where.compare(at, 9, "password=") == 0) {
      // The option and one '&' beside it go; "?password=x" alone leaves a bare '?', which libpq takes.
      size_t cutFrom = at, cutTo = end < where.size() ? end + 1 : end;
      if (cutTo == end && cutFrom > query + 1) cutFrom = at - 1;
      spans.push_back({at + 9, end, cutFrom, cutTo});
    }
    at = end + 1;
  }
  return spans;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool percentDecode(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return true;
}

}  // namespace

std::string maskedAddress(const std::string& where) {
  if (!isPostgresAddress(where)) return where;
  std::string out = where;
  auto spans = passwordSpans(where);
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) out.replace(it->from, it->to - it->from, "***");
  return out;
}

PostgresAddress splitPostgresAddress(const std::string& where) {
  PostgresAddress out;
  out.address = where;
  auto spans = passwordSpans(where);
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    std::string decoded;
    if (!percentDecode(where.substr(it->from, it->to - it->from), decoded)) {
      out.error = "the password in the PostgreSQL address " + maskedAddress(where) +
                  " is not percent-encoded correctly (write a '%' as %25)";
      return out;
    }
    if (!out.hasPassword) out.password = decoded;  // the last one given wins, as in libpq
    out.hasPassword = true;
    out.address.erase(it->cutFrom, it->cutTo - it->cutFrom);
  }
  return out;
}

}  // namespace scores
