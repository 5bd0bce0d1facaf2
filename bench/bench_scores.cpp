// The scores server's figures, loopback only, bounded in count and time (scripts/bench-scores.sh):
//   --mode record   plays busy runs with the bot (upgrades at the top, continues bought) and
//                   keeps their recordings: --out DIR --runs N --seconds S --level L
//   --mode verify   replays one recording with the game's replayer, --reps times, on one core
//   --mode reads    board pages through the HTTP API at --rate requests a second for
//                   --requests requests, on a board of --entries players: p50, p99, worst
//   --mode big      the same on a board of --entries (10^6) players, a page at a random offset
//                   and the page around a random player, in turn
//   --recording F   (reads, big) every entry carries the recording F as the store keeps it; the
//                   board is read first with empty recordings, then with F's: the ratio of the p99s
//   --mode stored   what the store keeps of the recording --recording: bytes, and bytes a run
//   --mode submit   --runs recordings from --dir posted at once, verified by --verifiers
//   --mode chain    a player's screens and runs as a chain, replayed segment by segment:
//                   --rounds N --seconds S (a run) --menu M (each menu screen) --day D (rounds a day)
//                   kobi-scores verifier processes (--scores BINARY): submissions a second
// The database is --database (an SQLite file or a postgresql:// address).
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "AppDelegate.h"
#include "api.h"
#include "compress.h"
#include "bench_bot.h"
#include "bench_util.h"
#include "bench_world.h"
#include "bot_runs.h"
#include "recorder.h"
#include "store.h"
#include "submission.h"
#include "verifier.h"

extern char** environ;

namespace {

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- Recordings of busy runs ------------------------------------------------------------------

int record(int argc, char** argv) {
  const std::string out = bench::option(argc, argv, "--out", "/tmp/kobi-bench-runs");
  const int runs = bench::intOption(argc, argv, "--runs", 1), seconds = bench::intOption(argc, argv, "--seconds", 300);
  const int level = bench::intOption(argc, argv, "--level", 4);
  std::filesystem::create_directories(out);
  for (int r = 0; r < runs; ++r) {
    World w;
    if (!w.open(bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES), "/tmp")) return 1;
    // Each run under a player's key (kept beside it for the submissions), from the richest start
    // the verifiers believe.
    const scores::KeyPair keys = scores::makeKeyPair();
    w.game->recorder().setPlayer(keys.publicHex);
    w.prepareRun(level, 1000 + uint32_t(r), int(scores::kMaxStartCoins));
    std::ofstream(out + "/run-" + std::to_string(r) + ".key") << keys.publicHex << " " << keys.secretHex << "\n";
    bench::Bot::Plan plan;
    plan.paySaves = 50;
    bench::Bot bot(w.session->touches, plan);
    long frames = 0;
    for (; frames < long(seconds) * 60; ++frames) {
      bot.beforeFrame();
      if (bot.finished()) break;
      w.frame();
    }
    // A run still going is written when the game closes, as when a player quits.
    std::string folder = host::Recorder::folderFor(w.game->settingsPath());
    w.session = nullptr;
    w.settings = nullptr;
    w.game.reset();
    std::string best;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.is_regular_file() && e.file_size() > best.size()) best = readFile(e.path());  // not the chain's folder
    w.close();
    std::ofstream(out + "/run-" + std::to_string(r) + ".txt") << best;
    std::printf("recorded run %d: %.0f s of play, %zu bytes\n", r, double(frames) / 60, best.size());
  }
  return 0;
}

// ---- Verification speed -------------------------------------------------------------------

int verify(int argc, char** argv) {
  const std::string recording = readFile(bench::option(argc, argv, "--recording", ""));
  const int reps = bench::intOption(argc, argv, "--reps", 5);
  auto replayer = scores::gameReplayer(bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES));
  std::vector<double> ms;
  scores::Outcome o;
  for (int i = 0; i < reps; ++i) {
    const double t0 = bench::now();
    o = replayer->replay(recording);
    ms.push_back((bench::now() - t0) * 1e3);
  }
  if (!o.ok) {
    std::fprintf(stderr, "bench_scores: the recording does not replay: %s\n", o.error.c_str());
    return 1;
  }
  std::printf("Verification, one core: a run of %.0f s (%lld frames, %lld m, %lld continues, %zu bytes): "
              "median %.1f ms, best %.1f ms, worst %.1f ms over %d replays (%.0f times faster than played)\n",
              double(o.frames) / 60, o.frames, o.distance, o.continues, recording.size(), bench::median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), reps,
              double(o.frames) / 60 / (bench::median(ms) / 1e3));
  return 0;
}

// ---- The worst recordings the bounds allow ---------------------------------------------------

double threadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Recordings built to cost the most within the parser's limits, the size bound and an hour of
// frames, from the header of a real run at the top levels; each replayed on one core. The
// figure is the processor time of the worst, against the verifier's budget.
int worst(int argc, char** argv) {
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  const std::string header = [&] {
    std::string r = readFile(bench::option(argc, argv, "--recording", ""));
    return r.substr(0, r.find("\nplay\n") + 6);
  }();
  if (header.size() < 10) {
    std::fprintf(stderr, "bench_scores: --recording names no recording\n");
    return 1;
  }
  const long kHour = long(scores::kMaxFrames);
  struct Built {
    const char* what;
    std::string body;
    long frames = 0;
    size_t inputs = 0;
  };
  auto frames = [](Built& b, long n) {
    b.body += "f " + std::to_string(n) + "\n";
    b.frames += n;
  };
  auto line = [](Built& b, const std::string& l, size_t n = 1) {
    for (size_t i = 0; i < n; ++i) b.body += l;
    b.inputs += n;
  };
  auto closeShop = [&](Built& b) {
    b.body += "s 0.0166666675\n";
    frames(b, 72);
    line(b, "t b 991.5 735.5\n");
    line(b, "t e 991.5 735.5\n");
    frames(b, 30);
  };
  std::vector<Built> built;
  {  // As many shots as fingers may fire: the burst, then one tap a frame until the size bound.
    Built b{"a tap every frame (60 a second) while the size allows, then idle to an hour", "", 0, 0};
    closeShop(b);
    for (int i = 0; i < 60; ++i) {
      line(b, "t b 600 300\n");
      line(b, "t e 600 300\n");
      line(b, "t b 601 300\n");
      line(b, "t e 601 300\n");
      frames(b, 1);
    }
    while (b.body.size() + header.size() < scores::kMaxRecordingBytes - 64 && b.frames < kHour - 1) {
      line(b, "t b 600 300\n");
      line(b, "t e 600 300\n");
      frames(b, 1);
    }
    frames(b, kHour - b.frames);
    built.push_back(b);
  }
  {  // 32 taps in a frame every half second: the most shots alive at once.
    Built b{"32 taps in one frame every half second, an hour", "", 0, 0};
    closeShop(b);
    while (b.body.size() + header.size() < scores::kMaxRecordingBytes - 600 && b.frames + 30 < kHour) {
      for (int i = 0; i < 32; ++i) line(b, (i % 2 ? "t e 600 300\n" : "t b 600 300\n"));
      frames(b, 30);
    }
    frames(b, kHour - b.frames);
    built.push_back(b);
  }
  {  // Moves of a finger held on a button: each one looks over every button on the screen.
    Built b{"1,024 moves a frame of a finger held on a button, to the size bound, then idle to an hour", "", 0, 0};
    b.body += "s 0.0166666675\n";
    frames(b, 60);
    line(b, "t b 991.5 735.5\n");
    while (b.body.size() + header.size() < scores::kMaxRecordingBytes - 9000) {
      line(b, "t d 0 0\n", 1023);
      frames(b, 1);
    }
    frames(b, kHour - b.frames);
    built.push_back(b);
  }
  {  // Replies the game did not ask for, as large as one may be.
    Built b{"bridge replies of 64 KB at the rate allowed, to the size bound, then idle to an hour", "", 0, 0};
    closeShop(b);
    const std::string reply = "r {\"calling_method_name\":\"x\",\"p\":\"" + std::string(60000, 'a') + "\"}\n";
    while (b.body.size() + header.size() + reply.size() < scores::kMaxRecordingBytes - 64) {
      line(b, reply);
      frames(b, 30);
    }
    frames(b, kHour - b.frames);
    built.push_back(b);
  }
  double worstCpu = 0;
  std::string worstWhat;
  for (const Built& b : built) {
    const std::string file =
        header + b.body + "end " + std::to_string(b.frames) + " " + std::to_string(b.inputs) + " 0\n";
    host::Recording r;
    std::string error;
    if (!host::parseRecording(file, r, error)) {
      std::printf("  %s: refused by the parser (%s)\n", b.what, error.c_str());
      continue;
    }
    const double t0 = threadCpu();
    const host::ReplayOutcome out = host::replay(r, {resources});
    const double cpu = threadCpu() - t0;
    std::printf("  %s: %zu bytes, %zu inputs, %ld frames: %.2f s of one core (%s)\n", b.what, file.size(),
                r.events.size(), b.frames, cpu, out.ok ? "replayed" : out.error.c_str());
    if (cpu > worstCpu) {
      worstCpu = cpu;
      worstWhat = b.what;
    }
  }
  std::printf("Worst recording within the bounds: %.2f s of one core (%s); the verifier's budget is %.1f s\n",
              worstCpu, worstWhat.c_str(), scores::kReplayCpuSeconds);
  return 0;
}

// ---- The honest corpus ---------------------------------------------------------------------

// Bot runs over random seeds, starting progress and inputs, each verified as the server does:
// every one must be. Prints the count and each one that is not.
int corpus(int argc, char** argv) {
  const int runs = bench::intOption(argc, argv, "--runs", 1000), first = bench::intOption(argc, argv, "--from", 1);
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  char tmpl[] = "/tmp/kobi-bench-corpus-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  auto replayer = scores::gameReplayer(resources);
  int verified = 0, unfinished = 0, withContinues = 0, spentInShop = 0;
  std::map<std::string, int> reasons;
  double played = 0;
  const double t0 = bench::now();
  for (int i = 0; i < runs; ++i) {
    const scores::KeyPair keys = scores::makeKeyPair();
    const bench::BotRun run = bench::playBotRun(resources, tmpl, uint32_t(first + i), 900, keys.publicHex);
    if (!run.finished) {
      ++unfinished;
      std::printf("  not finished in 15 minutes: %s\n", run.plan.c_str());
      continue;
    }
    played += double(run.frames) / 60;
    // As the server takes it: the submission's checks, then the verifier's.
    const scores::Claim claim{run.distance, run.score};
    const scores::Parsed parsed = scores::parseSubmission(scores::submissionBody(keys, "Bot", claim, run.recording));
    scores::Verdict v;
    if (!parsed.submission) {
      v.reason = "the submission is refused: " + parsed.refusal.reason;
    } else {
      const scores::Outcome o = replayer->replay(parsed.submission->recording);
      v = scores::judge(o, claim);
      withContinues += o.continues > 0;
      spentInShop += o.coinsSpent > 500 * ((1LL << o.continues) - 1);  // more than the continues cost
    }
    if (v.verified) {
      ++verified;
    } else {
      ++reasons[v.reason];
      std::printf("  REJECTED (%ld frames, %s): %s\n", run.frames, run.plan.c_str(), v.reason.c_str());
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  std::printf("Honest corpus: %d bot runs (seeds %d to %d, %.0f s of play in all), %d verified, %d rejected, "
              "%d not finished (%.1f s); %d paid for continues, %d bought in the shop\n",
              runs, first, first + runs - 1, played, verified, runs - verified - unfinished, unfinished,
              bench::now() - t0, withContinues, spentInShop);
  return verified + unfinished == runs ? 0 : 1;
}

// ---- Board reads ----------------------------------------------------------------------------

// An empty database at `where` (the tables are made again by the store).
void reset(const std::string& where) {
  if (!scores::isPostgresAddress(where)) {
    std::filesystem::remove(where);
    return;
  }
  auto db = scores::openDatabase(where);
  for (const char* t : {"schema_version", "recordings", "spans", "buckets", "entries", "runs", "players"})
    db->run(std::string("DROP TABLE IF EXISTS ") + t);
}

std::string seriesOf(bool pg, long long entries) {
  const std::string n = std::to_string(entries);
  return pg ? "FROM generate_series(1::bigint, " + n + ") AS s(i)"
            : "FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + n +
                  ") SELECT i FROM s)";
}

// Gives every run of the board `recording` as the store keeps it (compressed, in its own table).
void carry(const std::string& where, long long entries, const std::string& recording) {
  auto db = scores::openDatabase(where);
  const bool pg = db->kind() == scores::Database::Kind::Postgres;
  db->run("DELETE FROM recordings");
  // In steps, so that SQLite's write-ahead log stays small (a step's worth, checkpointed).
  constexpr long long kStep = 20000;
  const std::string packed = scores::compress(recording);
  for (long long from = 0; from < entries; from += kStep) {
    db->run("INSERT INTO recordings (run, size, data) SELECT i + ?, ?, ? " + seriesOf(pg, std::min(kStep, entries - from)),
            {scores::Value(from), scores::Value((long long)recording.size()), scores::Value::blob(packed)});
  }
  if (pg) db->run("VACUUM ANALYZE");
}

// Fills the all-time board with `entries` players in one statement per table.
void fill(scores::Store& store, const std::string& where, long long entries) {
  auto db = scores::openDatabase(where);
  const bool pg = db->kind() == scores::Database::Kind::Postgres;
  const std::string series = seriesOf(pg, entries);
  const std::string key = pg ? "lpad(i::text, 64, '0')" : "printf('%064d', i)";
  const std::string now = std::to_string((long long)time(nullptr));
  db->begin();
  db->run("INSERT INTO players (key, name, created_at) SELECT " + key + ", 'Driver ' || i, 0 " + series);
  db->run("INSERT INTO runs (id, hash, player, distance, score, status, levels, submitted_at) SELECT i, " +
          key + ", " + key + ", (i * 7919) % 100000, (i * 7919) % 100000, 'verified', " +
          "'{\"cannon\":4,\"gun\":3,\"car\":2,\"rocket\":1}', " + now + " " + series);
  db->run("INSERT INTO entries (board, period, player, run, distance, at) SELECT 'all', 0, " + key +
          ", i, (i * 7919) % 100000, " + now + " - i " + series);
  db->run("INSERT INTO buckets (board, period, bucket, n) SELECT 'all', 0, distance / 16, COUNT(*) FROM entries "
          "GROUP BY distance / 16");
  db->run("INSERT INTO spans (board, period, span, n) SELECT 'all', 0, distance / 1024, COUNT(*) FROM entries "
          "GROUP BY distance / 1024");
  db->commit();
  if (pg) db->run("VACUUM ANALYZE");  // what autovacuum does to a table this size soon after: index-only scans
  (void)store;
}

struct Figures {
  double storeP50 = 0, storeP99 = 0, p50 = 0, p99 = 0, worst = 0;
  int failed = 0;
};

struct Served {
  scores::Store* store;
  int port;
};

// The store alone on one thread, then `requests` pages through the API at `rate` a second, at
// offsets and players drawn from `seed`. Boards are read in turn, request by request, so that
// whatever else the machine does falls on each alike.
std::vector<Figures> measure(const std::vector<Served>& boards, bool big, long long entries, int requests, int rate,
                             unsigned seed) {
  const size_t nb = boards.size();
  std::vector<Figures> f(nb);
  std::vector<std::vector<double>> direct(nb);
  for (int i = 0; i < 200; ++i)
    for (size_t b = 0; b < nb; ++b) {
      const double t0 = bench::now();
      if (big && i % 2) {
        char key[65];
        std::snprintf(key, sizeof key, "%064lld", 1 + (long long)(i * 4999 + seed * 7919) % entries);
        boards[b].store->board(scores::Board::All, 0, 20, key);
      } else {
        boards[b].store->board(scores::Board::All, big ? (i * 4999 + seed * 7919) % entries : (i % 100) * 10, 20);
      }
      direct[b].push_back((bench::now() - t0) * 1e3);
    }
  for (size_t b = 0; b < nb; ++b) {
    f[b].storeP50 = quantile(direct[b], 0.5);
    f[b].storeP99 = quantile(direct[b], 0.99);
  }

  // Clients on 8 threads, each keeping to its share of the rate: latency from each request's
  // planned start, so a slow answer also counts against the ones queued behind it. A warm-up
  // first opens the server's connections.
  const int threads = 8;
  {
    std::vector<std::thread> warm;
    for (int t = 0; t < threads; ++t)
      for (const auto& board : boards)
        warm.emplace_back([&] {
          httplib::Client client("127.0.0.1", board.port);
          for (int i = 0; i < 50; ++i) client.Get("/v1/boards/all?limit=20");
        });
    for (auto& w : warm) w.join();
  }
  std::vector<std::vector<std::vector<double>>> ms(nb, std::vector<std::vector<double>>(threads));
  std::vector<std::atomic<int>> failed(nb);
  const double start = bench::now() + 0.2;
  std::vector<std::thread> clients;
  for (int t = 0; t < threads; ++t)
    clients.emplace_back([&, t] {
      std::vector<std::unique_ptr<httplib::Client>> client;
      for (const auto& board : boards) {
        client.push_back(std::make_unique<httplib::Client>("127.0.0.1", board.port));
        client.back()->set_keep_alive(true);
        client.back()->set_tcp_nodelay(true);
      }
      std::mt19937 random{seed * 1000 + unsigned(t)};
      for (int i = t; i < requests; i += threads) {
        const size_t b = size_t(i / threads) % nb;
        const double planned = start + double(i) / rate;
        while (bench::now() < planned) std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::string path;
        if (!big || i % 2 == 0) {
          long long offset = big ? (long long)(random() % uint32_t(entries)) : (long long)(random() % 100) * 10;
          path = "/v1/boards/all?limit=20&offset=" + std::to_string(offset);
        } else {
          char key[65];
          std::snprintf(key, sizeof key, "%064lld", 1 + (long long)(random() % uint32_t(entries)));
          path = std::string("/v1/boards/all?limit=20&around=") + key;
        }
        auto res = client[b]->Get(path.c_str());
        if (!res || res->status != 200) ++failed[b];
        ms[b][size_t(t)].push_back((bench::now() - planned) * 1e3);
      }
    });
  for (auto& c : clients) c.join();
  for (size_t b = 0; b < nb; ++b) {
    std::vector<double> all;
    for (auto& v : ms[b]) all.insert(all.end(), v.begin(), v.end());
    f[b].p50 = quantile(all, 0.5);
    f[b].p99 = quantile(all, 0.99);
    f[b].worst = quantile(all, 1);
    f[b].failed = failed[b].load();
  }
  return f;
}

// A second database beside `where` for a second board: a file beside it, or a schema of the same
// PostgreSQL database.
std::string besides(const std::string& where, const std::string& name) {
  if (!scores::isPostgresAddress(where)) return where + "." + name;
  scores::openDatabase(where)->run("CREATE SCHEMA IF NOT EXISTS " + name);
  return where + (where.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name;
}

// Board pages on a board whose entries carry empty recordings and, with --recording, on the same
// board whose entries each carry that recording, read in turn.
int reads(int argc, char** argv, bool big) {
  const std::string where = bench::option(argc, argv, "--database", "/tmp/kobi-bench-scores.sqlite");
  const long long entries = bench::intOption(argc, argv, "--entries", big ? 1000000 : 10000);
  const int requests = bench::intOption(argc, argv, "--requests", 5000), rate = bench::intOption(argc, argv, "--rate", 1000);
  const std::string recordingFile = bench::option(argc, argv, "--recording", "");
  const std::string recording = recordingFile.empty() ? "" : readFile(recordingFile);
  std::vector<std::string> places = {where};
  if (!recording.empty()) places.push_back(besides(where, "kobi_bench_real"));
  std::vector<std::unique_ptr<scores::Store>> stores;
  std::vector<std::unique_ptr<scores::Api>> apis;
  std::vector<std::thread> serving;
  std::vector<Served> boards;
  scores::ApiOptions options;
  options.readsPerMinute = 0;  // the benchmark is one address
  const double f0 = bench::now();
  for (size_t b = 0; b < places.size(); ++b) {
    reset(places[b]);
    stores.push_back(std::make_unique<scores::Store>(places[b], 8));
    fill(*stores.back(), places[b], entries);
    carry(places[b], entries, b == 0 ? "" : recording);
    apis.push_back(std::make_unique<scores::Api>(*stores.back(), options));
    boards.push_back({stores.back().get(), apis.back()->bind("127.0.0.1", 0)});
  }
  const double filled = bench::now() - f0;
  for (auto& api : apis) serving.emplace_back([&api] { api->serve(); });
  const char* db = scores::isPostgresAddress(where) ? "PostgreSQL" : "SQLite";
  std::printf("(filled in %.1f s%s)\n", filled,
              recording.empty() ? ""
                                : (", the second board's runs each with a recording of " + std::to_string(recording.size()) +
                                   " bytes, " + std::to_string(scores::compress(recording).size()) + " stored")
                                      .c_str());
  // The boards are read once at other places first, as a busy server's would have been: what was
  // written last (the recordings) is not what the boards read.
  measure(boards, big, entries, requests, rate * 5, 1);
  const auto f = measure(boards, big, entries, requests, rate, 0);
  for (size_t b = 0; b < boards.size(); ++b)
    std::printf("%s on %s, %lld players, %s: the store alone p50 %.2f ms, p99 %.2f ms; %d requests at %d/s in all, "
                "p50 %.2f ms, p99 %.2f ms, worst %.2f ms, %d failed\n",
                big ? "Big board, a page at a random offset and around a random player" : "Board reads", db, entries,
                b == 0 ? "empty recordings" : "real recordings", f[b].storeP50, f[b].storeP99, requests, rate, f[b].p50,
                f[b].p99, f[b].worst, f[b].failed);
  if (boards.size() == 2)
    std::printf("Real recordings against empty ones, %s: the store alone p99 %.2fx, through the API p99 %.2fx\n", db,
                f[1].storeP99 / f[0].storeP99, f[1].p99 / f[0].p99);
  for (auto& api : apis) api->stop();
  for (auto& t : serving) t.join();
  apis.clear();
  stores.clear();
  for (const auto& place : places) reset(place);  // a big board's recordings take gigabytes
  return 0;
}

// ---- What a run costs to keep ---------------------------------------------------------------

int stored(int argc, char** argv) {
  const std::string where = bench::option(argc, argv, "--database", "/tmp/kobi-bench-stored.sqlite");
  const std::string recording = readFile(bench::option(argc, argv, "--recording", ""));
  reset(where);
  scores::Store store(where, 1);
  scores::KeyPair keys = scores::makeKeyPair();
  auto parsed = scores::parseSubmission(scores::submissionBody(keys, "Bench", {1, 1}, recording));
  if (!parsed.submission) {
    std::fprintf(stderr, "bench_scores: the recording is refused: %s\n", parsed.refusal.reason.c_str());
    return 1;
  }
  const double t0 = bench::now();
  auto done = store.submit(*parsed.submission);
  const double took = bench::now() - t0;
  auto status = store.status(done.id);
  auto db = scores::openDatabase(where);
  auto row = db->run("SELECT length(data) FROM recordings WHERE run = ?", {scores::Value(done.id)});
  if (row.empty()) {
    std::fprintf(stderr, "bench_scores: nothing stored (%s: %s)\n", status->status.c_str(), status->reason.c_str());
    return 1;
  }
  std::printf("Stored: a recording of %zu bytes (%zu in base64 as posted) kept in %s bytes, submitted in %.1f ms\n",
              recording.size(), scores::toBase64(recording).size(), row.at(0, 0).c_str(), took * 1e3);
  return 0;
}

// ---- Submissions with verifier processes ----------------------------------------------------

int submit(int argc, char** argv) {
  const std::string where = bench::option(argc, argv, "--database", "/tmp/kobi-bench-submit.sqlite");
  const std::string dir = bench::option(argc, argv, "--dir", "/tmp/kobi-bench-runs");
  const std::string binary = bench::option(argc, argv, "--scores", "");
  const int verifiers = bench::intOption(argc, argv, "--verifiers", 1);
  std::vector<std::string> recordings;
  std::vector<scores::KeyPair> players;  // whose key each was recorded under
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".txt") continue;
    recordings.push_back(readFile(e.path()));
    std::istringstream key(readFile(std::filesystem::path(e.path()).replace_extension(".key").string()));
    scores::KeyPair k;
    key >> k.publicHex >> k.secretHex;
    players.push_back(k);
  }
  reset(where);
  scores::Store store(where, 4);
  scores::ApiOptions options;
  options.submissionsPerMinute = 0;
  options.readsPerMinute = 0;
  scores::Api api(store, options);
  int port = api.bind("127.0.0.1", 0);
  std::thread serving([&] { api.serve(); });
  const double t0 = bench::now();
  {
    httplib::Client client("127.0.0.1", port);
    for (size_t i = 0; i < recordings.size(); ++i) {
      const std::string& r = recordings[i];
      const scores::KeyPair& keys = players[i];
      // The claim is what the replay finds: this measures the work, not the verdicts.
      auto o = scores::gameReplayer(KOBI_BENCH_RESOURCES)->replay(r);
      (void)o;
      auto res = client.Post("/v1/runs", scores::submissionBody(keys, "Bench", {o.distance, o.score}, r),
                             "application/json");
      if (!res || res->status != 202)
        std::fprintf(stderr, "bench_scores: a submission was refused: %d %s\n", res ? res->status : 0,
                     res ? res->body.c_str() : "");
    }
  }
  // The bot's runs start from progress given to them: each player's is held as proved, so that
  // the verifiers replay the runs (the figure is the replays', not the refusals').
  {
    auto db = scores::openDatabase(where);
    for (size_t i = 0; i < recordings.size(); ++i) {
      host::Recording parsed;
      std::string error;
      if (!host::parseRecording(recordings[i], parsed, error)) continue;
      std::map<std::string, long long> state(parsed.settings.begin(), parsed.settings.end());
      db->run("INSERT INTO chains (player, head, state, segments, credits, updated_at) VALUES (?, ?, ?, 1, 0, 0) "
              "ON CONFLICT (player) DO NOTHING",
              {players[i].publicHex, parsed.previous, scores::stateText(state)});
    }
  }
  const double posted = bench::now();
  std::vector<pid_t> pids;
  setenv("KOBI_SCORES_DATABASE", where.c_str(), 1);
  for (int i = 0; i < verifiers; ++i) {
    std::vector<std::string> args = {binary, "verify", "--resources", KOBI_BENCH_RESOURCES};
    std::vector<char*> argv2;
    for (auto& a : args) argv2.push_back(a.data());
    argv2.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv2.data(), environ) == 0) pids.push_back(pid);
  }
  while (store.waiting() > 0 && bench::now() - posted < 600) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double verified = bench::now();
  for (pid_t p : pids) kill(p, SIGTERM);
  for (pid_t p : pids) waitpid(p, nullptr, 0);
  api.stop();
  serving.join();
  long long ok = store.board(scores::Board::All, 0, 1).total;
  std::printf("Submissions on %s with %d verifier%s: %zu runs (%lld verified) in %.2f s after posting: %.1f runs/s\n",
              scores::isPostgresAddress(where) ? "PostgreSQL" : "SQLite", verifiers, verifiers == 1 ? "" : "s",
              recordings.size(), ok, verified - posted, double(recordings.size()) / (verified - posted));
  (void)t0;
  return 0;
}

// ---- A player's chain ------------------------------------------------------------------------

// A player's play as the chain records it: per round the main page and the upgrade store idle
// for --menu seconds each, then a bot's run of up to --seconds; --rounds rounds. Each segment is
// then replayed one after another on one core (what a verifier does with a submission's chain):
// segments a second, and the bytes a busy day of --day rounds makes.
int chain(int argc, char** argv) {
  const int rounds = bench::intOption(argc, argv, "--rounds", 3), seconds = bench::intOption(argc, argv, "--seconds", 180);
  const int menu = bench::intOption(argc, argv, "--menu", 30), day = bench::intOption(argc, argv, "--day", 40);
  World w;
  if (!w.open(bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES), "/tmp")) return 1;
  const scores::KeyPair keys = scores::makeKeyPair();
  w.game->recorder().setPlayer(keys.publicHex);
  engine::Director* d = engine::Director::get();
  for (int r = 0; r < rounds; ++r) {
    for (const char* screen : {"Main_page", "Store"}) {
      d->runWithScene(AppDelegate::scene_for(screen));
      for (int f = 0; f < menu * 60; ++f) w.frame();
    }
    w.prepareRun(1, 3000 + uint32_t(r), 20000);
    bench::Bot::Plan plan;
    plan.paySaves = 1;
    bench::Bot bot(w.session->touches, plan);
    for (long f = 0; f < long(seconds) * 60 && !bot.finished(); ++f) {
      bot.beforeFrame();
      w.frame();
    }
    for (int f = 0; f < 60; ++f) w.frame();  // the after-game screen
  }
  d->runWithScene(AppDelegate::scene_for("Main_page"));  // the last screen's segment ends
  const std::string folder = host::Recorder::chainFolderOf(host::Recorder::folderFor(w.game->settingsPath()));
  std::vector<std::string> segments;
  size_t bytes = 0;
  long long frames = 0;
  for (const std::string& name : host::Recorder::chainFiles(folder)) {
    segments.push_back(readFile(folder + "/" + name));
    bytes += segments.back().size();
  }
  w.close();
  const double t0 = bench::now();
  int replayed = 0;
  for (const std::string& s : segments) {
    host::Recording r;
    std::string error;
    if (!host::parseRecording(s, r, error)) continue;
    const host::ReplayOutcome o = host::replay(r, {KOBI_BENCH_RESOURCES});
    frames += (long long)o.frames;
    replayed += o.ok && o.matchesRecording.value_or(true) ? 1 : 0;
  }
  const double took = bench::now() - t0;
  std::printf("Chain of %d rounds (main page and store %d s each, runs up to %d s): %zu segments, %d replayed as "
              "played, %lld frames, in %.2f s on one core: %.1f segments/s, %.0f frames/s\n",
              rounds, menu, seconds, segments.size(), replayed, frames, took, double(segments.size()) / took,
              double(frames) / took);
  std::printf("History: %zu bytes for %d rounds; a busy day of %d rounds: about %.1f MB (%.0f KB a round)\n", bytes,
              rounds, day, double(bytes) / rounds * day / 1e6, double(bytes) / rounds / 1e3);
  return replayed == int(segments.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!scores::initCrypto()) return 1;
  const std::string mode = bench::option(argc, argv, "--mode", "");
  if (mode == "record") return record(argc, argv);
  if (mode == "verify") return verify(argc, argv);
  if (mode == "corpus") return corpus(argc, argv);
  if (mode == "worst") return worst(argc, argv);
  if (mode == "reads") return reads(argc, argv, false);
  if (mode == "big") return reads(argc, argv, true);
  if (mode == "submit") return submit(argc, argv);
  if (mode == "stored") return stored(argc, argv);
  if (mode == "chain") return chain(argc, argv);
  std::fprintf(stderr, "usage: bench_scores --mode record|verify|reads|big|stored|submit|chain [options]\n");
  return 2;
}
