// kobi-scores: the shared leaderboard's server. Without a command it serves the API (and the web
// build with --site) and keeps --verifiers verifier processes running beside it; `verify` is
// one such verifier, which may as well run on another machine against the same PostgreSQL.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "backoff.h"
#include "run_ids.h"
#include "store.h"
#include "verifier.h"

namespace {

// Printed to stdout for --help and to stderr when parse() fails. The text is written by hand, so
// an option added to parse() has to be added here too.
const char kUsage[] =
    "usage: kobi-scores [--data DIR | --database postgresql://...] [--port N] [--listen ADDRESS]\n"
    "                   [--site DIR] [--verifiers N] [--lease SECONDS] [--resources DIR]\n"
    "                   [--submissions-per-minute N] [--reads-per-second N]\n"
    "                   [--public-url URL] [--trusted-proxy ADDRESS[/BITS][,...]] [--run-id-key FILE]\n"
    "                   [--idle-timeout SECONDS] [--header-timeout SECONDS] [--max-connections N]\n"
    "                   [--connections-per-address N] [--replay-seconds SECONDS]\n"
    "       kobi-scores verify [--data DIR | --database postgresql://...] [--lease SECONDS]\n"
    "                          [--resources DIR] [--replay-seconds SECONDS] [--once]\n"
    "The database may also be given in KOBI_SCORES_DATABASE; a PostgreSQL password belongs in\n"
    "PGPASSWORD or ~/.pgpass rather than on the command line. X-Forwarded-For is believed only\n"
    "from a --trusted-proxy. The run id key (default DIR/run-ids.key, made when missing) must be\n"
    "the same file on every API server of one database.\n";

// What the command line asks for. The initial values are the defaults that stay when an option is
// not given, and parse() writes over them only with values that pass its checks.
struct Args {
  bool verify = false, once = false;
  std::string data, database, listen = "127.0.0.1", site, resources = KOBI_SCORES_RESOURCES;
  std::string publicUrl, runIdKey;
  std::vector<std::string> trustedProxies;
  int port = 8090, verifiers = 1, lease = 30;
  double replaySeconds = scores::kReplayCpuSeconds;  // a replay's processor time; a chain's is four times it
  double submissionsPerMinute = 6, readsPerSecond = 50;
  scores::HttpLimits http;
};

// "a,b,c" -> its parts, appended to `out`.
void splitInto(const std::string& list, std::vector<std::string>& out) {
  // `at` may reach list.size() after a trailing comma, where substr still gives an empty string.
  // Empty parts are dropped, so "a,,b," adds just "a" and "b". Appending lets a repeated
  // --trusted-proxy add to the earlier ones.
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    std::string part = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

// The whole text must be one number of zero or more: "30s" fails because `end` stops at the "s",
// "" because nothing is read, and "nan" because it compares false with 0. `out` is written even on
// failure, so use it only after a true result.
bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out >= 0;
}

// `verify` counts only as the first argument. A value that fails its range check falls through the
// whole chain to the final else, so "--port 70000" ends in the usage text just like an unknown
// option. Whole-number options drop the fraction: "--lease 1.9" gives 1.
bool parse(int argc, char** argv, Args& a) {
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "verify") == 0) {
    a.verify = true;
    ++i;
  }
  for (; i < argc; ++i) {
    std::string opt = argv[i];
    // The one option without a value, so it is handled before the check that another argument
    // follows.
    if (opt == "--once") {
      a.once = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    double n = 0;
    if (opt == "--data") a.data = v;
    else if (opt == "--database") a.database = v;
    else if (opt == "--listen") a.listen = v;
    else if (opt == "--site") a.site = v;
    else if (opt == "--resources") a.resources = v;
    else if (opt == "--port" && number(v, n) && n <= 65535) a.port = int(n);
    else if (opt == "--verifiers" && number(v, n) && n <= 256) a.verifiers = int(n);
    else if (opt == "--lease" && number(v, n) && n >= 1) a.lease = int(n);
    else if (opt == "--replay-seconds" && number(v, n) && n >= 0.1 && n <= 600) a.replaySeconds = n;
    else if (opt == "--submissions-per-minute" && number(v, n)) a.submissionsPerMinute = n;
    else if (opt == "--reads-per-second" && number(v, n)) a.readsPerSecond = n;
    else if (opt == "--public-url" && (std::strncmp(v, "http://", 7) == 0 || std::strncmp(v, "https://", 8) == 0))
      a.publicUrl = v;
    else if (opt == "--trusted-proxy") splitInto(v, a.http.trustedProxies);
    else if (opt == "--run-id-key") a.runIdKey = v;
    else if (opt == "--idle-timeout" && number(v, n) && n >= 1 && n <= 3600) a.http.idleSeconds = unsigned(n);
    else if (opt == "--header-timeout" && number(v, n) && n >= 1 && n <= 600) a.http.headerSeconds = unsigned(n);
    else if (opt == "--max-connections" && number(v, n) && n >= 1 && n <= 1e6) a.http.connections = unsigned(n);
    else if (opt == "--connections-per-address" && number(v, n) && n >= 1) a.http.connectionsPerAddress = unsigned(n);
    else return false;
  }
  return true;
}

// The database to open: --database, then KOBI_SCORES_DATABASE, then DIR/scores.sqlite.
std::string databaseOf(const Args& a) {
  if (!a.database.empty()) return a.database;
  // This is also how a verifier started by Verifiers::start() learns its database, as it gets
  // neither --database nor --data. A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("KOBI_SCORES_DATABASE"); env && *env) return env;
  std::string dir = a.data.empty() ? "." : a.data;
  // The result is ignored because the directory usually exists already. Just the last level is
  // made, open to its owner alone; if it cannot be made, opening the database in it reports the
  // trouble.
  mkdir(dir.c_str(), 0700);
  return dir + "/scores.sqlite";
}

// Set by the signal handlers that verify() installs, read by its loop and by rest(), and never
// cleared. serve() takes its signals through sigwait instead.
volatile bool stopping = false;

// Seconds on a clock that never jumps when the system time is changed. Only differences between
// two values mean anything.
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sleeps `seconds`, or less when asked to stop.
void rest(double seconds) {
  // Sleeping in 50 ms slices lets a long wait, such as a 30 s backoff, end soon after a signal
  // sets `stopping`.
  for (double end = now() + seconds; !stopping && now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

int verify(const Args& a, const std::string& where) {
  auto replayer = scores::gameReplayer(a.resources, scores::ReplayBudget::of(a.replaySeconds));
  if (!replayer) {
    std::fprintf(stderr, "kobi-scores verify: this build has no replayer\n");
    return 1;
  }
  const std::string name = "verifier-" + std::to_string(getpid());
  // Works until step() finds nothing to do, then exits. No handlers are installed and no error is
  // retried here: a signal ends the process at once, and an exception reaches main(), which
  // returns 1.
  if (a.once) {
    scores::Store store(where, 1);
    scores::Worker worker(store, *replayer, name, a.lease);
    while (worker.step()) {
    }
    return 0;
  }
  signal(SIGTERM, [](int) { stopping = true; });
  signal(SIGINT, [](int) { stopping = true; });
  // A database that fails (full disk, gone away, unreadable) is tried again ever more slowly,
  // and the same error is told once a minute, not at every try.
  scores::Backoff backoff(0.5, 30);
  std::unique_ptr<scores::Store> store;
  std::unique_ptr<scores::Worker> worker;
  while (!stopping) {
    std::string tell;
    try {
      // Opening happens inside the try, so a database that is down at startup goes through the
      // same backoff as one that fails later. Once open, the store is kept for later rounds.
      if (!store) {
        store = std::make_unique<scores::Store>(where, 1);
        worker = std::make_unique<scores::Worker>(*store, *replayer, name, a.lease);
      }
      bool worked = worker->step();
      backoff.succeeded(tell);
      if (!tell.empty()) std::fprintf(stderr, "kobi-scores: %s: %s\n", name.c_str(), tell.c_str());
      // After a step that did work the next follows at once, so a queue is emptied without pauses.
      // Only an idle verifier waits between looks.
      if (!worked) rest(0.2);
    } catch (const std::exception& e) {
      double wait = backoff.failed(e.what(), now(), tell);
      if (!tell.empty())
        std::fprintf(stderr, "kobi-scores: %s: %s (trying again in %.1f s)\n", name.c_str(), tell.c_str(), wait);
      rest(wait);
    }
  }
  return 0;
}

// The verifier processes beside the API server, started again when one dies.
class Verifiers {
 public:
  Verifiers(int count, const std::string& where, int lease, const std::string& resources, double replaySeconds)
      : where_(where), lease_(std::to_string(lease)), resources_(resources), replay_(std::to_string(replaySeconds)) {
    for (int i = 0; i < count; ++i) slots_.push_back(Slot{start(), now(), 0, scores::Backoff(1, 60)});
  }
  // All are signalled before any is waited for, so they wind down side by side. Each finishes its
  // current step first, and the wait has no time limit.
  ~Verifiers() {
    for (Slot& s : slots_)
      if (s.pid > 0) kill(s.pid, SIGTERM);
    for (Slot& s : slots_)
      if (s.pid > 0) waitpid(s.pid, nullptr, 0);
  }
  /// Restarts the verifiers that have ended; one that keeps ending soon after its start waits
  /// ever longer before the next.
  void watch() {
    for (Slot& s : slots_) {
      int status = 0;
      // WNOHANG keeps this from blocking on a verifier that still runs. Collecting the status also
      // frees the ended process's entry in the process table.
      if (s.pid > 0 && waitpid(s.pid, &status, WNOHANG) == s.pid) {
        std::string why = std::string(WIFSIGNALED(status) ? "signal " : "status ") +
                          std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::string tell;
        double wait = 0;
        // Under 10 s counts as a failed start and goes through the backoff. A verifier that ran
        // for an hour leaves `wait` at 0, so the check below replaces it in this same pass.
        if (now() - s.started < 10) {
          wait = s.backoff.failed("a verifier ended (" + why + ")", now(), tell);
        } else {
          s.backoff.succeeded(tell);
          tell = "verifier " + std::to_string(s.pid) + " ended (" + why + ")";
        }
        if (!tell.empty()) std::fprintf(stderr, "kobi-scores: %s, starting another\n", tell.c_str());
        s.pid = 0;
        s.restartAt = now() + wait;
      }
      if (s.pid == 0 && now() >= s.restartAt) {
        s.pid = start();
        s.started = now();
      }
    }
  }

 private:
  pid_t start() {
    pid_t pid = fork();
    if (pid == 0) {
      // Covers a server that dies without running the destructor. The setting survives the exec,
      // and Linux ties it to the thread that forked: the main thread for the first verifiers, the
      // watcher for restarted ones. Both must therefore live until shutdown.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      sigset_t none;  // the server blocks these for its signal thread; a verifier takes them itself
      sigemptyset(&none);
      // A blocked mask survives exec. Left in place, the destructor's SIGTERM would stay pending
      // and its waitpid would never return.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // The address goes through the environment: it may hold a password, and argv is public.
      setenv("KOBI_SCORES_DATABASE", where_.c_str(), 1);
      execl("/proc/self/exe", "kobi-scores", "verify", "--lease", lease_.c_str(), "--resources", resources_.c_str(),
            "--replay-seconds", replay_.c_str(), (char*)nullptr);
      // Reached only when the exec fails. _exit skips the exit handlers and buffered output copied
      // from the server, and watch() then reports "status 127".
      _exit(127);
    }
    return pid;
  }
  struct Slot {
    // Above 0 while the verifier runs or waits to be collected; 0 while the slot waits for
    // `restartAt`.
    pid_t pid;
    double started, restartAt;
    scores::Backoff backoff;
  };
  std::string where_, lease_, resources_, replay_;
  std::vector<Slot> slots_;
};

int serve(const Args& a, const std::string& where) {
  signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is an error on its socket, not the end of the server
  scores::Store store(where, 8);
  scores::ApiOptions options;
  options.site = a.site;
  options.publicUrl = a.publicUrl;
  options.http = a.http;
  std::string why;
  auto key = scores::RunIds::loadKey(
      a.runIdKey.empty() ? (a.data.empty() ? std::string(".") : a.data) + "/run-ids.key" : a.runIdKey, why);
  if (!key) {
    std::fprintf(stderr, "kobi-scores: %s\n", why.c_str());
    return 1;
  }
  options.runIdKey = *key;
  // Every connection is a descriptor: allow as many as the system lets this process have.
  rlimit files{};
  // Raises the soft limit to the hard one, which needs no privilege. If that fails, the server
  // goes on with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  options.submissionsPerMinute = a.submissionsPerMinute;
  // With the default of 50 reads per second this is 3000 per minute, with a burst of 200, or four
  // seconds' worth.
  options.readsPerMinute = a.readsPerSecond * 60;
  options.readBurst = a.readsPerSecond * 4;
  scores::Api api(store, options);
  // Binding comes before any verifier is started, so a port already in use ends the program with
  // no child processes to clean up.
  int port = api.bind(a.listen, a.port);
  if (port < 0) return 1;
  int count = a.verifiers;
  // Without this check each verifier would exit with status 1 at once and be restarted over and
  // over.
  if (count > 0 && !scores::gameReplayer(a.resources)) {
    std::fprintf(stderr, "kobi-scores: this build has no replayer; runs wait for a verifier that has one\n");
    count = 0;
  }
  // Signals are taken by one thread that stops the server; the others never see them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // New threads inherit the mask, so it must be set before the waiter and watcher are created and
  // before api.serve(). sigwait also needs the signals blocked, or their default action would end
  // the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  Verifiers verifiers(count, where, a.lease, a.resources, a.replaySeconds);
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&set, &sig);
    // `done` tells a real request to stop from the SIGTERM that serve() sends below merely to wake
    // this thread.
    if (!done) api.stop();
  });
  std::thread watcher([&] {
    while (!done) {
      verifiers.watch();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  std::fprintf(stderr, "kobi-scores: listening on http://%s:%d/ (%s, %d verifier%s)\n", a.listen.c_str(), port,
               scores::isPostgresAddress(where) ? "PostgreSQL" : where.c_str(), count, count == 1 ? "" : "s");
  api.serve();
  // The order matters. `done` is set first so that the watcher leaves its loop, within about half
  // a second, and the waiter does not call stop() again. The watcher is joined before `verifiers`
  // is destroyed, or it could restart a verifier during shutdown.
  done = true;
  watcher.join();
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  std::fprintf(stderr, "kobi-scores: stopped\n");
  return 0;
}

}  // namespace

// Exit status: 0 for help or a normal stop, 2 for a bad command line, 1 for any failure after
// that, including exceptions thrown while opening the database.
int main(int argc, char** argv) {
  Args args;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!scores::initCrypto()) return 1;
  try {
    std::string where = databaseOf(args);
    return args.verify ? verify(args, where) : serve(args, where);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kobi-scores: %s\n", e.what());
    return 1;
  }
}
