// Routes of the API; every answer is JSON made with jansson, so names reach clients escaped.
#include "api.h"

#include <jansson.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "compress.h"
#include "daily.h"
#include "rate_limit.h"
#include "recording.h"
#include "run_ids.h"
#include "site.h"

namespace scores {
namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// Reads the steady clock, so a change to the system's date can't make the rate limiters see time
// jump or run backwards. Only differences between two readings mean anything.
double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void reply(HttpResponse& res, int status, json_t* body) {
  Json owned(body, json_decref);
  char* text = json_dumps(owned.get(), JSON_COMPACT);
  res.status = status;
  res.body = text ? text : "{}";
  res.contentType = "application/json";
  res.headers.emplace_back("Cache-Control", "no-store");
  free(text);
}

void error(HttpResponse& res, int status, const std::string& reason) {
  reply(res, status, json_pack("{s:s}", "error", reason.c_str()));
}

// Returns a new reference that is always an object: text that is empty, malformed or an array such
// as [1] becomes {}, so clients can rely on the type.
json_t* levelsJson(const std::string& text) {
  json_t* levels = json_loads(text.c_str(), 0, nullptr);
  if (!json_is_object(levels)) {
    json_decref(levels);
    levels = json_object();
  }
  return levels;
}

json_t* entryJson(const Entry& e, long long publicId) {
  // What the run started from as well as how far it went: levels, balance and continues paid;
  // whether that start was proved from the player's history, and the coins store answers and
  // share rewards gave the player, which no replay checks. The run's id leads to its recording.
  return json_pack("{s:I,s:I,s:s,s:s,s:I,s:b,s:o,s:I,s:I,s:s,s:b,s:I}", "id", json_int_t(publicId), "rank",
                   json_int_t(e.rank), "name", e.name.c_str(),
                   "key", e.key.c_str(), "distance", json_int_t(e.distance), "verified", 1, "levels",
                   levelsJson(e.levels), "start_coins", json_int_t(e.startCoins), "continues",
                   json_int_t(e.continues), "at", isoTime(e.at).c_str(), "proved", e.proved ? 1 : 0,
                   "credited_coins", json_int_t(e.credits));
}

// The daily board's entries also say the run's score, which orders runs as far as each other there.
json_t* dailyScored(Board which, const Entry& e, json_t* entry) {
  if (which == Board::Daily) json_object_set_new(entry, "score", json_integer(json_int_t(e.score)));
  return entry;
}

// Exactly 64 lowercase hex digits, the spelling of 32 bytes; capitals are refused, so a key has a
// single form.
bool isKey(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A non-negative decimal of at most 9 digits, or `fallback` when absent; -1 when malformed.
long long queryNumber(const HttpRequest& req, const char* name, long long fallback) {
  const std::string* p = req.param(name);
  if (!p) return fallback;
  const std::string& v = *p;
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(v);
}

// A whole decimal of 1 to `digits` digits, or -1.
long long pathNumber(const std::string& v, size_t digits) {
  if (v.empty() || v.size() > digits || v.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(v);
}

// `path` with `prefix` cut off, when it begins so and what follows is one plain segment.
bool segmentAfter(const std::string& path, const char* prefix, std::string& rest) {
  size_t n = std::strlen(prefix);
  if (path.compare(0, n, prefix) != 0 || path.size() == n || path.find('/', n) != std::string::npos) return false;
  rest = path.substr(n);
  return true;
}

}  // namespace

std::string isoTime(long long t) {
  time_t tt = time_t(t);
  struct tm tm;
  // The _r form writes into the local tm instead of a shared static one, which matters because
  // requests are answered on several threads.
  gmtime_r(&tt, &tm);
  char buf[32];
  strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

struct Api::Impl {
  Impl(Store& s, ApiOptions o)
      : store(s),
        options(std::move(o)),
        ids(options.runIdKey),
        perKey(options.submissionsPerMinute, options.submissionBurst),
        perAddress(options.submissionsPerMinute * 4, options.submissionBurst * 4),
        reads(options.readsPerMinute, options.readBurst),
        server(limits(options), [this](const HttpRequest& req, HttpResponse& res) { route(req, res); }) {}

  static HttpLimits limits(const ApiOptions& o) {
    HttpLimits l = o.http;
    l.bodyBytes = kMaxBodyBytes;
    return l;
  }
  void route(const HttpRequest& req, HttpResponse& res);
  bool site(const HttpRequest& req, HttpResponse& res);
  void conf(const HttpRequest& req, HttpResponse& res);
  void submit(const HttpRequest& req, HttpResponse& res);
  void runStatus(long long id, const HttpRequest& req, HttpResponse& res);
  void recording(long long id, const HttpRequest& req, HttpResponse& res);
  void board(const std::string& name, const HttpRequest& req, HttpResponse& res);
  void player(const std::string& key, const HttpRequest& req, HttpResponse& res);
  void rename(const std::string& key, const HttpRequest& req, HttpResponse& res);
  void progress(const std::string& key, const HttpRequest& req, HttpResponse& res);
  bool readAllowed(const HttpRequest& req, HttpResponse& res) {
    if (reads.allow(req.client, seconds())) return true;
    res.headers.emplace_back("Retry-After", "1");
    error(res, 429, "too many requests, try again in a moment");
    return false;
  }

  Store& store;
  ApiOptions options;
  RunIds ids;
  RateLimit perKey, perAddress, reads;
  HttpServer server;
  std::string address;  // as bound
  int port = 0;
};

// The API answers pages from any origin: a game served elsewhere (or a page under test) joins the
// same board. Nothing rides on cookies or the origin; a run is its player's by its signature.
void Api::Impl::route(const HttpRequest& req, HttpResponse& res) {
  res.headers.emplace_back("Access-Control-Allow-Origin", "*");
  const std::string& path = req.path;
  const bool get = req.method == "GET" || req.method == "HEAD";
  std::string rest;
  if (path.compare(0, 4, "/v1/") == 0) {
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
      res.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
      res.headers.emplace_back("Access-Control-Max-Age", "86400");
      return;
    }
    if (path == "/v1/runs" && req.method == "POST") return submit(req, res);
    if (get && segmentAfter(path, "/v1/runs/", rest)) {
      long long id = pathNumber(rest, 19);
      if (id >= 0) return runStatus(id, req, res);
    }
    // GET /v1/runs/{id}/recording
    const std::string tail = "/recording";
    if (get && path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
        segmentAfter(path.substr(0, path.size() - tail.size()), "/v1/runs/", rest)) {
      long long id = pathNumber(rest, 19);
      if (id >= 0) return recording(id, req, res);
    }
    if (get && segmentAfter(path, "/v1/boards/", rest)) return board(rest, req, res);
    // POST /v1/players/{64 hex digits}/name and .../progress
    const std::string players = "/v1/players/";
    if (req.method == "POST" && path.size() > players.size() + 64 && path.compare(0, players.size(), players) == 0) {
      const std::string key = path.substr(players.size(), 64), what = path.substr(players.size() + 64);
      if (key.find_first_not_of("0123456789abcdef") == std::string::npos) {
        if (what == "/name") return rename(key, req, res);
        if (what == "/progress") return progress(key, req, res);
      }
    }
    if (get && segmentAfter(path, "/v1/players/", rest)) return player(rest, req, res);
  } else if (get && !options.site.empty()) {
    if (site(req, res)) return;
    if (path == "/kobi.conf") return conf(req, res);
  }
  error(res, 404, "not found");
}

bool Api::Impl::site(const HttpRequest& req, HttpResponse& res) {
  return serveSiteFile(options.site, req, res);
}

// A site with no kobi.conf of its own plays on this board: the page learns where the board is,
// from the configured public address, or else (a board on this machine) from the loopback
// address the page came from. Any other Host is not echoed back: it would be the client's word.
void Api::Impl::conf(const HttpRequest& req, HttpResponse& res) {
  std::string url = options.publicUrl;
  if (url.empty()) {
    const std::string host = req.header("host"), p = ":" + std::to_string(port);
    const bool wildcard = address.empty() || address == "0.0.0.0" || address == "::";
    for (const std::string& mine : {"127.0.0.1" + p, "localhost" + p, "[::1]" + p, wildcard ? "" : address + p})
      if (!mine.empty() && host == mine) url = "http://" + host + "/";
  }
  if (url.empty()) return error(res, 404, "not found");
  if (url.back() != '/') url += '/';
  res.status = 200;
  res.headers.emplace_back("Cache-Control", "no-store");
  res.contentType = "text/plain; charset=utf-8";
  res.body = "scores_url = " + url + "\n";
}

void Api::Impl::submit(const HttpRequest& req, HttpResponse& res) {
  double t = seconds();
  if (!perAddress.allow(req.client, t)) {
    res.headers.emplace_back("Retry-After", "60");
    return error(res, 429, "too many submissions from this address, try again later");
  }
  Parsed parsed = parseSubmission(req.body);
  if (!parsed.submission) return error(res, parsed.refusal.status, parsed.refusal.reason);
  const Submission& s = *parsed.submission;
  // Only a signed submission counts against its key, so nobody can use up another's allowance.
  if (!perKey.allow(s.key, t)) {
    res.headers.emplace_back("Retry-After", "60");
    return error(res, 429, "too many submissions from this player, try again later");
  }
  // A recording the game could not have written (or past what a player's hands make) is refused
  // here, with its reason, so that nothing is stored and no verifier is woken for it.
  host::Recording run;
  std::string why;
  if (!host::parseRecording(s.recording, run, why))
    return error(res, 400, "the recording is not a run: " + why);
  auto done = store.submit(s, run);
  if (done.duplicate) {
    // Its id only to the player who sent it (a client that lost the first answer); a copy of
    // someone else's run learns nothing of theirs.
    json_t* body = json_pack("{s:s}", "error", "this recording was submitted before");
    auto earlier = store.status(done.id);
    if (earlier && earlier->key == s.key) json_object_set_new(body, "id", json_integer(ids.publicId(done.id)));
    return reply(res, 409, body);
  }
  std::fprintf(stderr, "kobi-scores: run %lld queued (%lld m claimed)\n", done.id, s.claim.distance);
  reply(res, 202, json_pack("{s:I,s:s}", "id", json_int_t(ids.publicId(done.id)), "status", "pending"));
}

// What anyone holding the id may see: the state, the reason of a rejection, and for a verified
// run what its board entry shows anyway. Not the key, the name or the claim of a run that is
// not on a board.
void Api::Impl::runStatus(long long publicId, const HttpRequest& req, HttpResponse& res) {
  if (!readAllowed(req, res)) return;
  auto internal = ids.internalId(publicId);
  auto s = internal ? store.status(*internal) : std::nullopt;
  if (!s) return error(res, 404, "no such run");
  json_t* body = json_pack("{s:I,s:s}", "id", json_int_t(publicId), "status", s->status.c_str());
  if (s->status == "rejected") json_object_set_new(body, "reason", json_string(s->reason.c_str()));
  if (s->status == "verified") {
    json_object_set_new(body, "distance", json_integer(s->distance));
    json_object_set_new(body, "at", json_string(isoTime(s->at).c_str()));
    json_object_set_new(body, "levels", levelsJson(s->levels));
    json_object_set_new(body, "start_coins", json_integer(s->startCoins));
    json_object_set_new(body, "continues", json_integer(s->continues));
    json_object_set_new(body, "proved", json_boolean(s->proved));
    // A daily challenge's run is ranked on its day's board, any other on the all-time one.
    auto mine = s->daily >= 0 ? store.best(Board::Daily, s->key, s->daily) : store.best(Board::All, s->key);
    if (mine) json_object_set_new(body, "rank", json_integer(mine->rank));
    if (s->daily >= 0) json_object_set_new(body, "daily", json_string(host::daily::dateOf(s->daily).c_str()));
  }
  reply(res, 200, body);
}

// The recording of a run on a board, for anyone to watch. A verified recording never changes, so
// it may be kept for good; it goes out as the store keeps it (zstd) to clients that take that.
void Api::Impl::recording(long long publicId, const HttpRequest& req, HttpResponse& res) {
  if (!readAllowed(req, res)) return;
  auto internal = ids.internalId(publicId);
  auto found = internal ? store.watchable(*internal) : std::nullopt;
  if (!found) return error(res, 404, "no verified run on a board has this id");
  const bool zstd = acceptsEncoding(req.header("accept-encoding"), "zstd");
  std::string body;
  if (!zstd) {
    auto plain = decompress(found->packed, host::Recording::kMaxBytes);
    if (!plain) return error(res, 500, "the recording cannot be read");
    body = std::move(*plain);
  }
  const std::string tag = "\"" + found->hash.substr(0, 32) + (zstd ? "-zst" : "") + "\"";
  res.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  res.headers.emplace_back("Vary", "Accept-Encoding");
  res.headers.emplace_back("ETag", tag);
  res.contentType = "text/plain; charset=utf-8";
  if (ifNoneMatch(req.header("if-none-match"), tag)) {
    res.status = 304;
    return;
  }
  res.status = 200;
  if (zstd) {
    res.headers.emplace_back("Content-Encoding", "zstd");
    res.body = std::move(found->packed);
  } else {
    res.body = std::move(body);
  }
}

void Api::Impl::board(const std::string& name, const HttpRequest& req, HttpResponse& res) {
  if (!readAllowed(req, res)) return;
  auto which = boardNamed(name);
  if (!which) return error(res, 404, "no such board (today, week, all or daily)");
  // The daily board is today's, or another day's by its date.
  std::optional<long long> period;
  if (const std::string* date = req.param("date")) {
    if (*which != Board::Daily) return error(res, 400, "only the daily board takes a date");
    period = host::daily::dayNamed(*date);
    if (!period) return error(res, 400, "date must be YYYY-MM-DD");
  }
  long long offset = queryNumber(req, "offset", 0), limit = queryNumber(req, "limit", 20);
  if (offset < 0 || limit < 1 || limit > 100) return error(res, 400, "offset and limit must be numbers, limit 1 to 100");
  std::string around = req.param("around") ? *req.param("around") : "";
  if (!around.empty() && !isKey(around)) return error(res, 400, "around must be a player's key");
  Page page = store.board(*which, offset, limit, around, period);
  json_t* entries = json_array();
  for (const Entry& e : page.entries)
    json_array_append_new(entries, dailyScored(*which, e, entryJson(e, ids.publicId(e.run))));
  reply(res, 200, json_pack("{s:o,s:I}", "entries", entries, "total", json_int_t(page.total)));
}

void Api::Impl::player(const std::string& key, const HttpRequest& req, HttpResponse& res) {
  if (!readAllowed(req, res)) return;
  if (!isKey(key)) return error(res, 400, "not a player's key");
  json_t* boards = json_object();
  std::string name;
  for (const char* b : {"today", "week", "all", "daily"}) {
    auto e = store.best(*boardNamed(b), key);
    if (e) name = e->name;
    json_object_set_new(
        boards, b, e ? dailyScored(*boardNamed(b), *e, entryJson(*e, ids.publicId(e->run))) : json_null());
  }
  reply(res, 200, json_pack("{s:s,s:s,s:o}", "key", key.c_str(), "name", name.c_str(), "best", boards));
}

// A new name shows on the boards at once, not only with the player's next run.
void Api::Impl::rename(const std::string& key, const HttpRequest& req, HttpResponse& res) {
  const double t = seconds();
  auto tooMany = [&res] {
    res.headers.emplace_back("Retry-After", "60");
    error(res, 429, "too many changes, try again later");
  };
  if (!perAddress.allow(req.client, t)) return tooMany();
  ParsedRename parsed = parseRename(key, req.body, store.now());
  if (!parsed.rename) return error(res, parsed.refusal.status, parsed.refusal.reason);
  // Only a signed change counts against its key, so nobody can use up another's allowance.
  if (!perKey.allow(key, t)) return tooMany();
  switch (store.rename(parsed.rename->key, parsed.rename->name, parsed.rename->at)) {
    case Store::Renamed::NoSuchPlayer:
      return error(res, 404, "no such player");
    case Store::Renamed::NotNewer:
      return error(res, 409, "this name change is not newer than the last one taken");
    case Store::Renamed::Done:
      break;
  }
  reply(res, 200, json_pack("{s:s,s:s}", "key", key.c_str(), "name", parsed.rename->name.c_str()));
}

// A player's proved progress is theirs alone: read only with their signature, never on a board.
void Api::Impl::progress(const std::string& key, const HttpRequest& req, HttpResponse& res) {
  if (!readAllowed(req, res)) return;
  const Refusal refusal = checkProgressRequest(key, req.body, store.now());
  if (refusal.status != 0) return error(res, refusal.status, refusal.reason);
  auto chain = store.chain(key);
  if (!chain) return error(res, 404, "the server holds no progress of this player yet");
  json_t* state = json_object();
  for (const auto& [name, value] : chain->state) json_object_set_new(state, name.c_str(), json_integer(value));
  reply(res, 200, json_pack("{s:s,s:s,s:I,s:I,s:o}", "key", key.c_str(), "head", chain->head.c_str(), "segments",
                            json_int_t(chain->segments), "credited_coins", json_int_t(chain->credits), "progress",
                            state));
}

Api::Api(Store& store, ApiOptions options) : impl_(std::make_unique<Impl>(store, std::move(options))) {}

Api::~Api() = default;

int Api::bind(const std::string& address, int port) {
  int bound = impl_->server.bind(address, port);
  if (bound > 0) {
    impl_->address = address;
    impl_->port = bound;
  }
  return bound;
}

void Api::serve() { impl_->server.serve(); }

void Api::stop() { impl_->server.stop(); }

}  // namespace scores
