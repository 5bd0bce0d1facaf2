// Routes of the API; every answer is JSON made with jansson, so names reach clients escaped.
#include "api.h"

#include <httplib.h>
#include <jansson.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <ctime>

#include "rate_limit.h"

namespace scores {
namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void reply(httplib::Response& res, int status, json_t* body) {
  Json owned(body, json_decref);
  char* text = json_dumps(owned.get(), JSON_COMPACT);
  res.status = status;
  res.set_content(text ? text : "{}", "application/json");
  res.set_header("Cache-Control", "no-store");
  free(text);
}

void error(httplib::Response& res, int status, const std::string& reason) {
  reply(res, status, json_pack("{s:s}", "error", reason.c_str()));
}

json_t* levelsJson(const std::string& text) {
  json_t* levels = json_loads(text.c_str(), 0, nullptr);
  if (!json_is_object(levels)) {
    json_decref(levels);
    levels = json_object();
  }
  return levels;
}

json_t* entryJson(const Entry& e) {
  // What the run started from as well as how far it went: levels, balance and continues paid.
  return json_pack("{s:I,s:s,s:s,s:I,s:b,s:o,s:I,s:I,s:s}", "rank", json_int_t(e.rank), "name", e.name.c_str(), "key",
                   e.key.c_str(), "distance", json_int_t(e.distance), "verified", 1, "levels",
                   levelsJson(e.levels), "start_coins", json_int_t(e.startCoins), "continues",
                   json_int_t(e.continues), "at", isoTime(e.at).c_str());
}

bool isKey(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A non-negative decimal of at most 9 digits, or `fallback` when absent; -1 when malformed.
long long queryNumber(const httplib::Request& req, const char* name, long long fallback) {
  if (!req.has_param(name)) return fallback;
  std::string v = req.get_param_value(name);
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(v);
}

}  // namespace

std::string isoTime(long long t) {
  time_t tt = time_t(t);
  struct tm tm;
  gmtime_r(&tt, &tm);
  char buf[32];
  strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

struct Api::Impl {
  Impl(Store& s, ApiOptions o)
      : store(s),
        options(std::move(o)),
        perKey(options.submissionsPerMinute, options.submissionBurst),
        perAddress(options.submissionsPerMinute * 4, options.submissionBurst * 4),
        reads(options.readsPerMinute, options.readBurst) {}

  void routes();
  void submit(const httplib::Request& req, httplib::Response& res);
  void runStatus(const httplib::Request& req, httplib::Response& res);
  void board(const httplib::Request& req, httplib::Response& res);
  void player(const httplib::Request& req, httplib::Response& res);
  void rename(const httplib::Request& req, httplib::Response& res);
  bool readAllowed(const httplib::Request& req, httplib::Response& res) {
    if (reads.allow(req.remote_addr, seconds())) return true;
    res.set_header("Retry-After", "1");
    error(res, 429, "too many requests, try again in a moment");
    return false;
  }

  Store& store;
  ApiOptions options;
  RateLimit perKey, perAddress, reads;
  httplib::Server server;
  std::atomic<bool> started{false}, stopping{false}, returned{false};
};

void Api::Impl::routes() {
  server.new_task_queue = [] { return new httplib::ThreadPool(8); };
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_tcp_nodelay(true);  // headers and body go out as two writes: no waiting on the ack between
  server.set_read_timeout(10);
  server.set_write_timeout(10);
  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "kobi-scores: %s %s: %s\n", req.method.c_str(), req.path.c_str(), what.c_str());
    error(res, 503, "the scores service is unavailable, try again later");
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      const char* why = res.status == 413 ? "the submission is too large" : res.status == 404 ? "not found" : "refused";
      error(res, res.status, why);
    }
  });
  if (!options.site.empty()) {
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    server.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    if (!server.set_mount_point("/", options.site))
      std::fprintf(stderr, "kobi-scores: the site folder %s cannot be served\n", options.site.c_str());
    // A site with no kobi.conf of its own (the file wins when there is one) plays on this board:
    // the page learns the address it was served from.
    server.Get("/kobi.conf", [](const httplib::Request& req, httplib::Response& res) {
      const std::string host = req.get_header_value("Host");
      const bool plain = !host.empty() && host.size() <= 255 &&
                         host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") ==
                             std::string::npos;
      if (!plain) return error(res, 404, "not found");
      res.set_header("Cache-Control", "no-store");
      res.set_content("scores_url = http://" + host + "/\n", "text/plain");
    });
  }
  // The API answers pages from any origin: a game served elsewhere (or a page under test) joins the
  // same board. Nothing rides on cookies or the origin; a run is its player's by its signature.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  server.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "86400");
  });
  server.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) { submit(req, res); });
  server.Get(R"(/v1/runs/(\d{1,18}))",
             [this](const httplib::Request& req, httplib::Response& res) { runStatus(req, res); });
  server.Get(R"(/v1/boards/([a-z]+))", [this](const httplib::Request& req, httplib::Response& res) { board(req, res); });
  server.Get(R"(/v1/players/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) { player(req, res); });
  server.Post(R"(/v1/players/([0-9a-f]{64})/name)",
              [this](const httplib::Request& req, httplib::Response& res) { rename(req, res); });
}

void Api::Impl::submit(const httplib::Request& req, httplib::Response& res) {
  double t = seconds();
  if (!perAddress.allow(req.remote_addr, t)) {
    res.set_header("Retry-After", "60");
    return error(res, 429, "too many submissions from this address, try again later");
  }
  Parsed parsed = parseSubmission(req.body);
  if (!parsed.submission) return error(res, parsed.refusal.status, parsed.refusal.reason);
  const Submission& s = *parsed.submission;
  // Only a signed submission counts against its key, so nobody can use up another's allowance.
  if (!perKey.allow(s.key, t)) {
    res.set_header("Retry-After", "60");
    return error(res, 429, "too many submissions from this player, try again later");
  }
  auto done = store.submit(s);
  if (done.duplicate)
    return reply(res, 409, json_pack("{s:s,s:I}", "error", "this recording was submitted before", "id",
                                     json_int_t(done.id)));
  std::fprintf(stderr, "kobi-scores: run %lld queued (%lld m claimed)\n", done.id, s.claim.distance);
  reply(res, 202, json_pack("{s:I,s:s}", "id", json_int_t(done.id), "status", "pending"));
}

void Api::Impl::runStatus(const httplib::Request& req, httplib::Response& res) {
  if (!readAllowed(req, res)) return;
  auto s = store.status(std::stoll(req.matches[1].str()));
  if (!s) return error(res, 404, "no such run");
  json_t* body = json_pack("{s:I,s:s,s:s,s:I,s:I,s:s,s:s,s:o}", "id", json_int_t(s->id), "status",
                           s->status.c_str(), "name", s->name.c_str(), "distance", json_int_t(s->distance), "score",
                           json_int_t(s->score), "at", isoTime(s->at).c_str(), "key", s->key.c_str(), "levels",
                           levelsJson(s->levels));
  if (s->status == "rejected") json_object_set_new(body, "reason", json_string(s->reason.c_str()));
  if (s->status == "verified") {
    json_object_set_new(body, "start_coins", json_integer(s->startCoins));
    json_object_set_new(body, "continues", json_integer(s->continues));
  }
  if (s->status == "verified")
    if (auto mine = store.best(Board::All, s->key)) json_object_set_new(body, "rank", json_integer(mine->rank));
  reply(res, 200, body);
}

void Api::Impl::board(const httplib::Request& req, httplib::Response& res) {
  if (!readAllowed(req, res)) return;
  auto which = boardNamed(req.matches[1].str());
  if (!which) return error(res, 404, "no such board (today, week or all)");
  long long offset = queryNumber(req, "offset", 0), limit = queryNumber(req, "limit", 20);
  if (offset < 0 || limit < 1 || limit > 100) return error(res, 400, "offset and limit must be numbers, limit 1 to 100");
  std::string around = req.has_param("around") ? req.get_param_value("around") : "";
  if (!around.empty() && !isKey(around)) return error(res, 400, "around must be a player's key");
  Page page = store.board(*which, offset, limit, around);
  json_t* entries = json_array();
  for (const Entry& e : page.entries) json_array_append_new(entries, entryJson(e));
  reply(res, 200, json_pack("{s:o,s:I}", "entries", entries, "total", json_int_t(page.total)));
}

void Api::Impl::player(const httplib::Request& req, httplib::Response& res) {
  if (!readAllowed(req, res)) return;
  std::string key = req.matches[1].str();
  if (!isKey(key)) return error(res, 400, "not a player's key");
  json_t* boards = json_object();
  std::string name;
  for (const char* b : {"today", "week", "all"}) {
    auto e = store.best(*boardNamed(b), key);
    if (e) name = e->name;
    json_object_set_new(boards, b, e ? entryJson(*e) : json_null());
  }
  reply(res, 200, json_pack("{s:s,s:s,s:o}", "key", key.c_str(), "name", name.c_str(), "best", boards));
}

// A new name shows on the boards at once, not only with the player's next run.
void Api::Impl::rename(const httplib::Request& req, httplib::Response& res) {
  const double t = seconds();
  const std::string key = req.matches[1].str();
  auto tooMany = [&res] {
    res.set_header("Retry-After", "60");
    error(res, 429, "too many changes, try again later");
  };
  if (!perAddress.allow(req.remote_addr, t)) return tooMany();
  ParsedRename parsed = parseRename(key, req.body, store.now());
  if (!parsed.rename) return error(res, parsed.refusal.status, parsed.refusal.reason);
  // Only a signed change counts against its key, so nobody can use up another's allowance.
  if (!perKey.allow(key, t)) return tooMany();
  if (!store.rename(parsed.rename->key, parsed.rename->name)) return error(res, 404, "no such player");
  reply(res, 200, json_pack("{s:s,s:s}", "key", key.c_str(), "name", parsed.rename->name.c_str()));
}

Api::Api(Store& store, ApiOptions options) : impl_(std::make_unique<Impl>(store, std::move(options))) {
  impl_->routes();
}

Api::~Api() = default;

int Api::bind(const std::string& address, int port) {
  int bound = port == 0 ? impl_->server.bind_to_any_port(address) : (impl_->server.bind_to_port(address, port) ? port : -1);
  if (bound < 0) std::fprintf(stderr, "kobi-scores: cannot listen on %s:%d\n", address.c_str(), port);
  return bound;
}

// httplib's stop() does nothing to a server that has not begun listening yet, so a stop that comes
// early waits for the listening to begin (or for serve() to see it and not begin at all).
void Api::serve() {
  impl_->started = true;
  if (!impl_->stopping) impl_->server.listen_after_bind();
  impl_->returned = true;
}

void Api::stop() {
  impl_->stopping = true;
  if (!impl_->started) return;
  while (!impl_->server.is_running() && !impl_->returned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->server.stop();
}

}  // namespace scores
