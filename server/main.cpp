// kobi-scores: the shared leaderboard's server. Without a command it serves the API (and the web
// build with --site) and keeps --verifiers verifier processes running beside it; `verify` is
// one such verifier, which may as well run on another machine against the same PostgreSQL.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "store.h"
#include "verifier.h"

namespace {

// Turns the command line into Args and a database address, then hands both to verify() or serve(),
// whose result is the exit code. In serve() the calling thread runs the HTTP loop, a waiter thread
// turns a signal into api.stop(), and a watcher thread replaces ended children twice a second. The
// children are this same executable started again with `verify`, so they share no memory with the
// server. Shutdown runs in order: the loop returns, done is set, both threads are joined, and only
// then does the Verifiers destructor end the children.
const char kUsage[] =
    "usage: kobi-scores [--data DIR | --database postgresql://...] [--port N] [--listen ADDRESS]\n"
    "                   [--site DIR] [--verifiers N] [--lease SECONDS] [--resources DIR]\n"
    "                   [--submissions-per-minute N] [--reads-per-second N]\n"
    "       kobi-scores verify [--data DIR | --database postgresql://...] [--lease SECONDS]\n"
    "                          [--resources DIR] [--once]\n"
    "The database may also be given in KOBI_SCORES_DATABASE; a PostgreSQL password belongs in\n"
    "PGPASSWORD or ~/.pgpass rather than on the command line.\n";

struct Args {
  bool verify = false, once = false;
  std::string data, database, listen = "127.0.0.1", site, resources = KOBI_SCORES_RESOURCES;
  int port = 8090, verifiers = 1, lease = 30;
  double submissionsPerMinute = 6, readsPerSecond = 50;
};

// The whole text must be a number: "12x", "" and "-1" fail, while "0.5" passes, which suits the
// rates.
bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out >= 0;
}

bool parse(int argc, char** argv, Args& a) {
  int i = 1;
  // The command counts only as the first argument; later on it would be taken for an unknown
  // option.
  if (i < argc && std::strcmp(argv[i], "verify") == 0) {
    a.verify = true;
    ++i;
  }
  for (; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--once") {
      a.once = true;
      continue;
    }
    // Every option but --once takes a value, so one at the end of the line without it is an error.
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    double n = 0;
    // A value out of range fails its own condition and falls through to the last else, so --port
    // 70000 is refused like an unknown option.
    if (opt == "--data") a.data = v;
    else if (opt == "--database") a.database = v;
    else if (opt == "--listen") a.listen = v;
    else if (opt == "--site") a.site = v;
    else if (opt == "--resources") a.resources = v;
    else if (opt == "--port" && number(v, n) && n <= 65535) a.port = int(n);
    else if (opt == "--verifiers" && number(v, n) && n <= 256) a.verifiers = int(n);
    else if (opt == "--lease" && number(v, n) && n >= 1) a.lease = int(n);
    else if (opt == "--submissions-per-minute" && number(v, n)) a.submissionsPerMinute = n;
    else if (opt == "--reads-per-second" && number(v, n)) a.readsPerSecond = n;
    else return false;
  }
  return true;
}

// The database to open: --database, then KOBI_SCORES_DATABASE, then DIR/scores.sqlite.
std::string databaseOf(const Args& a) {
  if (!a.database.empty()) return a.database;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KOBI_SCORES_DATABASE"); env && *env) return env;
  std::string dir = a.data.empty() ? "." : a.data;
  // The result is ignored because the folder usually exists already. A new one is open to its
  // owner only.
  mkdir(dir.c_str(), 0700);
  return dir + "/scores.sqlite";
}

// Written by the signal handlers and read by the worker's loop; volatile makes each check read
// memory again.
volatile bool stopping = false;

int verify(const Args& a, const std::string& where) {
  auto replayer = scores::gameReplayer(a.resources);
  if (!replayer) {
    std::fprintf(stderr, "kobi-scores verify: this build has no replayer\n");
    return 1;
  }
  scores::Store store(where, 1);
  // The process id gives verifiers running side by side on one machine different names.
  scores::Worker worker(store, *replayer, "verifier-" + std::to_string(getpid()), a.lease);
  if (a.once) {
    // With --once, works until step() reports false, then exits without installing the signal
    // handlers.
    while (worker.step()) {
    }
    return 0;
  }
  signal(SIGTERM, [](int) { stopping = true; });
  signal(SIGINT, [](int) { stopping = true; });
  worker.run(stopping);
  return 0;
}

// The verifier processes beside the API server, started again when one dies.
class Verifiers {
 public:
  Verifiers(int count, const std::string& where, int lease, const std::string& resources)
      : where_(where), lease_(std::to_string(lease)), resources_(resources) {
    for (int i = 0; i < count; ++i) pids_.push_back(start());
  }
  // Signals all the children before waiting for the first, so they wind down at the same time. The
  // p > 0 test is vital: a failed fork() leaves -1, and kill(-1, ...) would signal every process
  // this user may reach.
  ~Verifiers() {
    for (pid_t p : pids_)
      if (p > 0) kill(p, SIGTERM);
    for (pid_t p : pids_)
      if (p > 0) waitpid(p, nullptr, 0);
  }
  /// Restarts the verifiers that have ended.
  void watch() {
    for (pid_t& p : pids_) {
      int status = 0;
      // WNOHANG makes waitpid return 0 for a child still running, so the watcher never blocks
      // here; a match also reaps the ended child.
      if (p > 0 && waitpid(p, &status, WNOHANG) == p) {
        std::fprintf(stderr, "kobi-scores: verifier %d ended (%s %d), starting another\n", int(p),
                     WIFSIGNALED(status) ? "signal" : "status", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        p = start();
      }
    }
  }

 private:
  pid_t start() {
    pid_t pid = fork();
    if (pid == 0) {
      // Has the kernel send SIGTERM when the thread that forked this child ends, so a killed
      // server leaves no verifiers behind. The setting survives the execl.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      sigset_t none;  // the server blocks these for its signal thread; a verifier takes them itself
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // The address goes through the environment: it may hold a password, and argv is public.
      setenv("KOBI_SCORES_DATABASE", where_.c_str(), 1);
      execl("/proc/self/exe", "kobi-scores", "verify", "--lease", lease_.c_str(), "--resources", resources_.c_str(),
            (char*)nullptr);
      // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
      // server; watch() then reports status 127.
      _exit(127);
    }
    return pid;
  }
  std::string where_, lease_, resources_;
  std::vector<pid_t> pids_;
};

int serve(const Args& a, const std::string& where) {
  scores::Store store(where, 8);
  scores::ApiOptions options;
  options.site = a.site;
  options.submissionsPerMinute = a.submissionsPerMinute;
  // The option is per second and the limiter's rate per minute: 50 becomes 3000 a minute, with a
  // burst of 200, four seconds' worth.
  options.readsPerMinute = a.readsPerSecond * 60;
  options.readBurst = a.readsPerSecond * 4;
  scores::Api api(store, options);
  int port = api.bind(a.listen, a.port);
  // Returns before any verifier is forked, so a port in use leaves no processes to clean up.
  if (port < 0) return 1;
  int count = a.verifiers;
  if (count > 0 && !scores::gameReplayer(a.resources)) {
    std::fprintf(stderr, "kobi-scores: this build has no replayer; runs wait for a verifier that has one\n");
    count = 0;
  }
  // Signals are taken by one thread that stops the server; the others never see them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Must come before the threads are made: they inherit this mask, and sigwait needs the signals
  // blocked to collect them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  Verifiers verifiers(count, where, a.lease, a.resources);
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&set, &sig);
    // When done is set, the signal is only the wake-up sent below and the server has already
    // stopped.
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
  done = true;
  // Joined before verifiers is destroyed, or watch() could start a new child while the others are
  // being ended.
  watcher.join();
  // Frees the waiter from sigwait if the server ended without a signal. SIGTERM is blocked there,
  // so it is collected and does not kill the process.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  std::fprintf(stderr, "kobi-scores: stopped\n");
  return 0;
}

}  // namespace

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
  // Exit codes: 2 for a wrong command line, 1 for a failure to start or run, 0 for a normal end.
  if (!scores::initCrypto()) return 1;
  try {
    std::string where = databaseOf(args);
    return args.verify ? verify(args, where) : serve(args, where);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kobi-scores: %s\n", e.what());
    return 1;
  }
}
